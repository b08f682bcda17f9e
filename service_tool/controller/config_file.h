#pragma once

#include "controller/kiv_prop.h"

#include <QString>

namespace kiv {

enum class TConfigFileStatus {
    Ok,
    CannotOpen,  // the file could not be opened for reading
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
// leaves any earlier file as it was.
TConfigFileResult Save_Config_File(const QString& path, const TKiv_Prop& prop);

// Reads the first record of `path` into `prop`; bytes after it are ignored. `prop` is changed
// only on success.
TConfigFileResult Load_Config_File(const QString& path, TKiv_Prop& prop);

} // namespace kiv
