/*
 * Turns a finished record into one line of JSON and appends it to a report file that several
 * sessions can share. UnitReport::open must succeed before append is used; it accepts regular
 * files only and hands its descriptor to file_. append formats the record first and takes the
 * mutex only for the write.
 */
#include "cli/unit_report.h"

#include "controller/file_save.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace kiv::cli {

namespace {

// A default QJsonValue is null, so an unknown text stays distinct from an empty one and its key is
// still present.
QJsonValue orNull(const QString& text) {
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

} // namespace

QByteArray reportLine(const UnitRecord& record) {
    // QJsonObject keeps its keys sorted, so the order of these assignments does not show in the
    // output.
    QJsonObject line;
    line[QStringLiteral("time")] = record.started.toUTC().toString(Qt::ISODateWithMs);
    line[QStringLiteral("bridge")] = record.bridge;
    line[QStringLiteral("command")] = record.command;
    line[QStringLiteral("chip_id")] =
        record.chipId
            ? QJsonValue(QStringLiteral("0x%1").arg(*record.chipId, 4, 16, QLatin1Char('0')))
            : QJsonValue();
    // The high four bits are the major number and the low four the minor, both printed in decimal:
    // 0x14 gives "1.4" and 0x1A gives "1.10".
    line[QStringLiteral("bootloader")] =
        record.bootloaderVersion ? QJsonValue(QStringLiteral("%1.%2")
                                                  .arg(*record.bootloaderVersion >> 4)
                                                  .arg(*record.bootloaderVersion & 0x0F))
                                 : QJsonValue();
    line[QStringLiteral("firmware_before")] = orNull(record.firmwareBefore);
    // An invalid flash outranks any version noted in the record, and the verdict below gets its
    // addition from the same flag.
    line[QStringLiteral("firmware_after")] = record.flashInvalid
                                                 ? QJsonValue(QStringLiteral("no valid firmware"))
                                                 : orNull(record.firmwareAfter);
    line[QStringLiteral("image_sha256")] = orNull(QString::fromLatin1(record.imageSha256));
    // QJsonValue has no constructor for std::size_t, and without the cast the call would be
    // ambiguous.
    line[QStringLiteral("bytes_written")] = static_cast<qint64>(record.bytesWritten);
    line[QStringLiteral("padding_bytes")] = static_cast<qint64>(record.paddingBytes);
    line[QStringLiteral("seconds")] = record.seconds;
    line[QStringLiteral("verdict")] = record.flashInvalid
                                          ? QStringLiteral("%1: must be flashed again")
                                                .arg(QString::fromLatin1(verdictName(record.exit)))
                                          : QString::fromLatin1(verdictName(record.exit));
    line[QStringLiteral("exit_code")] = code(record.exit);
    // Compact output has no line breaks and those inside strings are escaped, so the added newline
    // is the only one.
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

bool UnitReport::open(const QString& path, QString& problem) {
    const std::filesystem::path name(QFile::encodeName(path).toStdString());
    // A pipe, a device or a folder would hang the station or swallow its records.
    if (const auto kind = notARegularFile(name)) {
        problem = QStringLiteral("%1: cannot be written (%2)").arg(path, *kind);
        return false;
    }
    // Not blocking, and checked again once open: a pipe put there meanwhile must not hang.
    const int fd =
        ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        problem = QStringLiteral("%1: cannot be written (%2)")
                      .arg(path, fd < 0 ? QString::fromLocal8Bit(std::strerror(errno))
                                        : QStringLiteral("it is not a regular file"));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    // Unbuffered passes each line straight to the system, so append learns of a failed write at
    // once. On success file_ owns the descriptor and closes it; on failure it is closed here.
    if (!file_.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                    QFileDevice::AutoCloseHandle)) {
        problem = QStringLiteral("%1: cannot be written (%2)").arg(path, file_.errorString());
        ::close(fd);
        return false;
    }
    return true;
}

bool UnitReport::append(const UnitRecord& record) {
    const QByteArray line = reportLine(record);
    const std::lock_guard lock(mutex_);
    // One write of the whole line: an appending write is not split by another one.
    return file_.write(line) == line.size();
}

} // namespace kiv::cli
