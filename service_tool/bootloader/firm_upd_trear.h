#pragma once

#include "bootloader/firmware_image.h"

#include <QString>
#include <QThread>

#include <atomic>

namespace kiv {

class TSTM32;

// Writes a checked firmware image through the bootloader client on a thread of its own and
// tells its progress and verdict through queued signals.
class TFirmUpdTrear : public QThread {
    Q_OBJECT
public:
    TFirmUpdTrear(TSTM32& bootloader, FirmwareImage image, QObject* parent = nullptr);
    ~TFirmUpdTrear() override;

    // The verdict: false until the image is written and verified. Read it after finished().
    std::atomic<bool> Chip_WriteFromFile{false};

signals:
    void memoLine(const QString& line);
    // After each block written or read back.
    void progress(int percent, qint64 bytesDone, qint64 bytesTotal);
    void verdictReady(bool ok);

protected:
    void run() override;

private:
    TSTM32& bootloader_;
    FirmwareImage image_;
};

} // namespace kiv
