#pragma once

#include "bootloader/firm_upd_trear.h"
#include "session/device.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <memory>

class QWidget;

namespace kiv::ui {

class ProgramModePage;

// UpdateFirmware: checks the whole image file, erases the flash, has the writer thread write
// and verify it, then restarts the controller into it. The window stays disabled and the
// connection timer stopped until the writer's verdict has been read; a 250 ms poll of the
// writer adds the progress dots and ends the update.
class FirmwareUpdate : public QObject {
    Q_OBJECT
public:
    static constexpr int PollIntervalMs = 250;

    FirmwareUpdate(Device& device, ProgramModePage& page, QTimer& timer1, QWidget& window);
    ~FirmwareUpdate() override;

    // Returns once the writer runs, or at once when the update ended before writing.
    void UpdateFirmware(const QString& path);
    // True from the start of the writer until its verdict has been read.
    bool running() const { return running_; }
    // Until the writer thread has finished; the verdict still waits for the poll.
    void waitForWriter() const {
        if (writer_)
            writer_->wait();
    }
    bool hasWriter() const { return writer_ != nullptr; }
    // The poll: a dot while the writer runs; the verdict and the restart once it has finished.
    void WriterPollTimer();

    QTimer WriterPoll;

private:
    void writerProgress(int percent, qint64 done, qint64 total);
    void restartController();
    void end();

    Device& device_;
    std::unique_ptr<TFirmUpdTrear> writer_;
    ProgramModePage& page_;
    QTimer& timer1_;
    QWidget& window_;
    bool running_ = false;
    QStringList writerLines_;
    std::chrono::microseconds writerStart_{0};
};

} // namespace kiv::ui
