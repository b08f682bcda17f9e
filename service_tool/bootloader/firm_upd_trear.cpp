#include "bootloader/firm_upd_trear.h"

#include "bootloader/stm32.h"

namespace kiv {

TFirmUpdTrear::TFirmUpdTrear(TSTM32& USTM32, FirmwareImage image, QObject* parent)
    : QThread(parent), USTM32(USTM32), image_(std::move(image)) {}

TFirmUpdTrear::~TFirmUpdTrear() {
    wait();
}

void TFirmUpdTrear::run() {
    WriteEvents events;
    events.memo = [this](const std::string& line) { emit memoLine(QString::fromStdString(line)); };
    events.progress = [this](std::size_t done, std::size_t total) {
        const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
        emit progress(percent, static_cast<qint64>(done), static_cast<qint64>(total));
    };
    const bool ok = USTM32.Chip_Write_Image(image_, events);
    Chip_WriteFromFile = ok;
    emit verdictReady(ok);
}

} // namespace kiv
