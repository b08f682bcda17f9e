#pragma once

#include "session/connection_machine.h"
#include "session/device.h"
#include "session/session_report.h"

#include <QObject>

#include <chrono>
#include <memory>

class QTimer;

namespace kiv {

class DeviceSession;

// Lives on the session thread and owns the device and its connection. It runs a step when its
// timer fires or the window asks, and hands every report to the session's thread.
class SessionWorker : public QObject, public SessionReport {
    Q_OBJECT
public:
    SessionWorker(DeviceSession& session, std::chrono::milliseconds tickInterval);
    ~SessionWorker() override;

    // Session-thread entry points, posted by DeviceSession.
    void begin();
    // Everything posted so far, in order.
    void carryOutCalls();
    // The timer and the device go, on this thread.
    void end();
    void tick();
    // A request restarts the timer, so the step that carries it out comes a whole interval on.
    void restartTimer();

    Device& device() { return *device_; }
    ConnectionMachine& machine() { return *machine_; }
    void setVisiblePage(MemoPage page) { visiblePage_ = page; }

    void addLine(MemoPage page, const QString& line) override;
    void appendToLastLine(MemoPage page, const QString& text) override;
    void clearMemo(MemoPage page) override;
    void enableButton(ProgramButton button, bool enabled) override;
    void progress(std::size_t done, std::size_t total, std::chrono::microseconds elapsed) override;
    void showProgress(bool shown) override;
    void progressEnded(bool complete) override;
    void values(const ControllerSettings& record) override;
    void controllerOnline(bool online) override;
    void busy(bool on) override;

private:
    void reportNotices();

    DeviceSession& session_;
    std::chrono::milliseconds tickInterval_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<ConnectionMachine> machine_;
    QTimer* timer_ = nullptr;
    MemoPage visiblePage_ = MemoPage::Program;
};

} // namespace kiv
