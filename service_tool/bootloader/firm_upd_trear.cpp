/*
 * Runs one image write on its own thread and turns the client's callbacks into Qt signals.
 */
#include "bootloader/firm_upd_trear.h"

#include "bootloader/stm32.h"

namespace kiv {

TFirmUpdTrear::TFirmUpdTrear(TSTM32& bootloader, FirmwareImage image, QObject* parent)
    : QThread(parent), bootloader_(bootloader), image_(std::move(image)) {}

// The thread uses this object's members, so destruction blocks until run() has returned.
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
    const bool verdict = ok(bootloader_.Chip_Write_Image(image_, events));
    // Stored before the signal, so a slot on verdictReady already reads the final value.
    Chip_WriteFromFile = verdict;
    emit verdictReady(verdict);
}

} // namespace kiv
