#pragma once

#include <QString>

#include <filesystem>
#include <optional>
#include <string_view>

namespace kiv {

// Why `path` may not take a save, or nothing when it may: only a new file or a regular file
// the user may write is replaced. A symbolic link stands for the file it points to.
std::optional<QString> saveRefusal(const std::filesystem::path& path);

// "it is a folder, not a file", "it is a device, not a regular file", ... for what `path` is
// when it exists and is no regular file (links followed); nothing otherwise.
std::optional<QString> notARegularFile(const std::filesystem::path& path);

// The one way the service tool saves a file: `bytes` go to a new file beside the target,
// each write checked and synced, which then replaces the target whole, with its permissions;
// a failure leaves the old file as it was. A symbolic link stays and the file it points to
// gets the bytes. Names keep their bytes, valid UTF-8 or not. Empty on success, else why not.
QString saveWhole(const std::filesystem::path& path, std::string_view bytes);

} // namespace kiv
