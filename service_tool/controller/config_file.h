#pragma once

#include "controller/kiv_prop.h"

#include <QString>

#include <filesystem>

namespace kiv {

enum class TConfigFileStatus {
    Ok,
    CannotOpen,  // the file could not be opened for reading
    NotAFile,    // a folder, a pipe or a device: no file to read a record from
    CannotRead,  // opened, but reading it failed
    TooShort,    // fewer than 132 bytes: no whole record
    CannotWrite, // the new file could not be created, written or put in place
};

struct TConfigFileResult {
    TConfigFileStatus Status = TConfigFileStatus::Ok;
    QString Error; // the platform's text for the failure, empty on success

    bool ok() const { return Status == TConfigFileStatus::Ok; }
};

// Writes `prop` as a new file that replaces `path` only once it is complete, so a failure
// leaves any earlier file as it was. The name keeps its bytes, valid UTF-8 or not.
TConfigFileResult Save_Config_File(const std::filesystem::path& path, const TKiv_Prop& prop);
TConfigFileResult Save_Config_File(const QString& path, const TKiv_Prop& prop);

// Reads the first record of `path` into `prop`; bytes after it are ignored. `prop` is changed
// only on success. Only a regular file is read: a pipe would never end, a folder has no bytes.
TConfigFileResult Load_Config_File(const std::filesystem::path& path, TKiv_Prop& prop);
TConfigFileResult Load_Config_File(const QString& path, TKiv_Prop& prop);

} // namespace kiv
