/*
 * Carries a firmware update across two threads: UpdateFirmware prepares the chip and starts the
 * writer, and WriterPollTimer notices its end on the window's thread. The writer's signals fill
 * writerLines_ and the progress widgets in the meantime. An update that fails before the port is
 * open goes straight to end(); later failures and the normal finish go through restartController,
 * which calls end() itself.
 */
#include "ui/firmware_update.h"

#include "ui/device_discovery.h"
#include "ui/program_mode_page.h"
#include "ui/status_memo.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

namespace kiv::ui {

namespace {
// Assumes the rest runs at the average speed so far: 10 s for 1000 of 4000 gives 10 * 3000 / 1000
// = 30, shown as "0:30 left". Without progress there is no speed to divide by, so the text is
// empty.
QString timeLeftText(std::chrono::microseconds elapsed, qint64 done, qint64 total) {
    if (done <= 0 || done > total)
        return QString();
    const auto left =
        std::chrono::duration_cast<std::chrono::seconds>(elapsed * (total - done) / done);
    return QStringLiteral("%1:%2 left")
        .arg(left.count() / 60)
        .arg(left.count() % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

FirmwareUpdate::FirmwareUpdate(Device& device, ProgramModePage& page, QTimer& timer1,
                               QWidget& window)
    : device_(device), page_(page), timer1_(timer1), window_(window) {
    WriterPoll.setObjectName(QStringLiteral("TimerWriterPoll"));
    WriterPoll.setInterval(PollIntervalMs);
    connect(&WriterPoll, &QTimer::timeout, this, &FirmwareUpdate::WriterPollTimer);
}

FirmwareUpdate::~FirmwareUpdate() {
    // The writer may not outlive the window that reads its signals.
    if (writer_)
        writer_->wait();
}

void FirmwareUpdate::UpdateFirmware(const QString& path) {
    TSTM32& c = device_.bootloader;
    QPlainTextEdit* memo = page_.Memo1;
    // Must stay stopped while the update owns the port; end() starts it again on each way out.
    timer1_.stop();
    for (QPushButton* button : {page_.Button1, page_.Button3, page_.Button2})
        button->setEnabled(false);
    if (!openPort(device_, memo, FRAMING_8E1)) {
        end();
        return;
    }
    // The whole file is read and checked first, so a damaged file leaves the old firmware.
    FirmwareImage image;
    std::string error;
    if (!c.Chip_Read_Image(path.toStdString(), image, error)) {
        addLine(memo, QString::fromStdString(error));
        addLine(memo, QStringLiteral("Update firmware error"));
        // Nothing has been erased yet, so disconnecting the chip lets it go back to the firmware
        // it had.
        restartController();
        return;
    }
    if (!ok(c.Chip_Erase(true))) {
        addLine(memo, QStringLiteral("Chip erase fail"));
        restartController();
        return;
    }
    addLine(memo, QStringLiteral("Chip erase OK"));
    addLine(memo, QStringLiteral("Update firmware"));
    addLine(memo, QString());
    writerLines_.clear();
    page_.ProgressBarFirmware->setValue(0);
    page_.LabelFirmwareProgress->setText(QStringLiteral("0 %"));
    page_.ProgressBarFirmware->show();
    page_.LabelFirmwareProgress->show();
    writerStart_ = device_.clock().now();
    running_ = true;
    // The image is handed over to the writer, and the bootloader object is shared with it, so this
    // thread leaves the bootloader alone until the writer has finished.
    writer_ = std::make_unique<TFirmUpdTrear>(c, std::move(image));
    // Connected before start() so that no early line is lost. The lines are held back because the
    // poll keeps adding dots to the memo's last line, and a line arriving between them would break
    // the row.
    connect(writer_.get(), &TFirmUpdTrear::memoLine, this,
            [this](const QString& line) { writerLines_ << line; });
    connect(writer_.get(), &TFirmUpdTrear::progress, this, &FirmwareUpdate::writerProgress);
    writer_->start();
    appendToLastLine(memo, QStringLiteral("."));
    WriterPoll.start();
}

void FirmwareUpdate::writerProgress(int percent, qint64 done, qint64 total) {
    page_.ProgressBarFirmware->setValue(percent);
    const QString left = timeLeftText(device_.clock().now() - writerStart_, done, total);
    page_.LabelFirmwareProgress->setText(left.isEmpty()
                                             ? QStringLiteral("%1 %").arg(percent)
                                             : QStringLiteral("%1 %\n%2").arg(percent).arg(left));
}

void FirmwareUpdate::WriterPollTimer() {
    if (!running_)
        return;
    if (writer_ && writer_->isRunning()) {
        appendToLastLine(page_.Memo1, QStringLiteral("."));
        return;
    }
    WriterPoll.stop();
    // The writer's last lines and progress are still queued for this thread.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // Joins the thread before its object is destroyed below; the verdict is copied out for the
    // same reason. The queued lines have been delivered by now, so the memo gets them ahead of the
    // verdict.
    writer_->wait();
    const bool verdict = writer_->Chip_WriteFromFile;
    writer_.reset();
    for (const QString& line : std::as_const(writerLines_))
        addLine(page_.Memo1, line);
    addLine(page_.Memo1, verdict ? QStringLiteral("Update firmware finish")
                                 : QStringLiteral("Update firmware error"));
    running_ = false;
    restartController();
}

// The disconnect needs the open port, so the release comes after it. Kiv_State goes to closed
// because the restarted controller has to be found anew.
void FirmwareUpdate::restartController() {
    device_.bootloader.Chip_Disconnect();
    addLine(page_.Memo1, QStringLiteral("Chip disconnect"));
    device_.port.Release();
    device_.Kiv_State = KIV_CLOSE;
    end();
}

void FirmwareUpdate::end() {
    window_.setEnabled(true);
    timer1_.start();
}

} // namespace kiv::ui
