#pragma once

#include "cli/exit_codes.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

namespace kiv::cli {

// What the station keeps about one controller and one command.
struct UnitRecord {
    QDateTime started; // UTC
    QString bridge;
    QString command;
    std::optional<std::uint16_t> chipId;
    std::optional<std::uint8_t> bootloaderVersion;
    QString firmwareBefore; // "1.4"; empty when unknown or not programmed
    QString firmwareAfter;
    // Of the bytes objcopy -O binary --gap-fill 0xff makes of the file; empty when none was
    // written.
    QByteArray imageSha256;
    std::size_t bytesWritten = 0; // the chip took them, padding included, before any failure
    std::size_t paddingBytes = 0; // 0xFF the chip needed after the file's data for whole words
    // Erased and then not written and verified whole: it must be flashed again.
    bool flashInvalid = false;
    double seconds = 0;
    Exit exit = Exit::Ok;
};

// The record as one JSON object on one line.
QByteArray reportLine(const UnitRecord& record);

// A file that gets one line per controller and command, appended; lines of sessions that
// run at once never interleave.
class UnitReport {
public:
    // Opens `path` for appending; false, with the reason, when it cannot be written.
    bool open(const QString& path, QString& problem);
    // False when the line did not reach the file whole.
    bool append(const UnitRecord& record);

private:
    std::mutex mutex_;
    QFile file_;
};

} // namespace kiv::cli
