#pragma once

#include "controller/controller_settings.h"

#include <QString>

#include <filesystem>

namespace kiv {

enum class ConfigFileStatus {
    Ok,
    CannotOpen,  // the file could not be opened for reading
    NotAFile,    // a folder, a pipe or a device: no file to read a record from
    CannotRead,  // opened, but reading it failed
    TooShort,    // fewer than 132 bytes: no whole record
    CannotWrite, // the new file could not be created, written or put in place
};

struct ConfigFileResult {
    ConfigFileStatus status = ConfigFileStatus::Ok;
    QString error; // the platform's text for the failure, empty on success

    bool ok() const { return status == ConfigFileStatus::Ok; }
};

// Writes `prop` through saveWhole: a new file that replaces `path` only once it is complete,
// never a folder, device, pipe, socket or read-only file; a link is written through.
ConfigFileResult saveConfigFile(const std::filesystem::path& path, const ControllerSettings& prop);
ConfigFileResult saveConfigFile(const QString& path, const ControllerSettings& prop);

// Reads the first record of `path` into `prop`; bytes after it are ignored. `prop` is changed
// only on success. Only a regular file is read: a pipe would never end, a folder has no bytes.
ConfigFileResult loadConfigFile(const std::filesystem::path& path, ControllerSettings& prop);
ConfigFileResult loadConfigFile(const QString& path, ControllerSettings& prop);

} // namespace kiv
