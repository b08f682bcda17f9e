#include "cli/unit_report.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace kiv::cli {

namespace {

QJsonValue orNull(const QString& text) {
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

} // namespace

QByteArray reportLine(const UnitRecord& record) {
    QJsonObject line;
    line[QStringLiteral("time")] = record.started.toUTC().toString(Qt::ISODateWithMs);
    line[QStringLiteral("bridge")] = record.bridge;
    line[QStringLiteral("command")] = record.command;
    line[QStringLiteral("chip_id")] =
        record.chipId
            ? QJsonValue(QStringLiteral("0x%1").arg(*record.chipId, 4, 16, QLatin1Char('0')))
            : QJsonValue();
    line[QStringLiteral("bootloader")] =
        record.bootloaderVersion ? QJsonValue(QStringLiteral("%1.%2")
                                                  .arg(*record.bootloaderVersion >> 4)
                                                  .arg(*record.bootloaderVersion & 0x0F))
                                 : QJsonValue();
    line[QStringLiteral("firmware_before")] = orNull(record.firmwareBefore);
    line[QStringLiteral("firmware_after")] = orNull(record.firmwareAfter);
    line[QStringLiteral("image_sha256")] = orNull(QString::fromLatin1(record.imageSha256));
    line[QStringLiteral("bytes_written")] = static_cast<qint64>(record.bytesWritten);
    line[QStringLiteral("seconds")] = record.seconds;
    line[QStringLiteral("verdict")] = verdictName(record.exit);
    line[QStringLiteral("exit_code")] = code(record.exit);
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

bool UnitReport::open(const QString& path, QString& problem) {
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        problem = QStringLiteral("%1: cannot be written (%2)").arg(path, file_.errorString());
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
