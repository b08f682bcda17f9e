/*
 * Runs the connection machine one step per tick and turns the reports it makes into signals of the
 * session. A report goes as a closure through session_.deliver, which is where the emitting
 * happens. begin has to run before the first tick, because it makes the device and the machine
 * that tick uses, and end takes them away again. The timer is optional, so the code that touches
 * it checks for null.
 */
#include "session/session_worker.h"

#include "session/device_session.h"

#include <QTimer>

namespace kiv {

SessionWorker::SessionWorker(DeviceSession& session, std::chrono::milliseconds tickInterval)
    : session_(session), tickInterval_(tickInterval) {}

SessionWorker::~SessionWorker() = default;

// The timer and the device are made here and not in the constructor, because a QTimer has to be
// started on the thread it lives in.
void SessionWorker::begin() {
    BridgeBackend& backend = session_.backend();
    device_ =
        std::make_unique<Device>(backend.usbXpress(), backend.manufacturing(), backend.clock());
    // The device gets a pointer to the session's own flag, so the session must outlive the device.
    device_->stopping = &session_.stopping_;
    machine_ = std::make_unique<ConnectionMachine>(*device_, *this);
    // With an interval of zero no timer exists, and steps come only from direct calls to tick.
    if (tickInterval_.count() > 0) {
        timer_ = new QTimer(this);
        timer_->setInterval(tickInterval_);
        connect(timer_, &QTimer::timeout, this, &SessionWorker::tick);
        timer_->start();
    }
}

void SessionWorker::carryOutCalls() {
    session_.carryOutCalls();
}

// The order matters: without the timer no tick can find the machine gone, and the machine goes
// before the device it was built on.
void SessionWorker::end() {
    delete timer_;
    timer_ = nullptr;
    machine_.reset();
    device_.reset();
}

void SessionWorker::tick() {
    // Stopped during the step, so a whole interval passes between the end of one step and the
    // next.
    if (timer_)
        timer_->stop();
    machine_->tick();
    reportNotices();
    const DeviceState state = machine_->state();
    const DeviceAction action = machine_->action();
    // The values were copied above, so the closure never reaches into the machine. It sets both
    // fields before emitting, so a slot that reads the session sees the new state.
    session_.deliver([&session = session_, state, action] {
        session.state_ = state;
        session.action_ = action;
        emit session.stateChanged(state, action);
        emit session.tickFinished();
    });
    if (timer_)
        timer_->start();
}

void SessionWorker::restartTimer() {
    if (timer_)
        timer_->start();
}

void SessionWorker::reportNotices() {
    // Why a device that is there could not be used (permissions), on the page in view.
    for (const std::string& line : session_.backend().takeNotices())
        addLine(visiblePage_, QString::fromStdString(line));
}

void SessionWorker::addLine(MemoPage page, const QString& line) {
    // Captures copies and a reference to the session, not this worker, so the arguments stay valid
    // after the call returns.
    session_.deliver([&session = session_, page, line] { emit session.memoLine(page, line); });
}

void SessionWorker::appendToLastLine(MemoPage page, const QString& text) {
    session_.deliver([&session = session_, page, text] { emit session.memoAppended(page, text); });
}

void SessionWorker::clearMemo(MemoPage page) {
    session_.deliver([&session = session_, page] { emit session.memoCleared(page); });
}

void SessionWorker::enableButton(ProgramButton button, bool enabled) {
    session_.deliver(
        [&session = session_, button, enabled] { emit session.buttonEnabled(button, enabled); });
}

void SessionWorker::progress(std::size_t done, std::size_t total,
                             std::chrono::microseconds elapsed) {
    session_.deliver([&session = session_, done, total, elapsed] {
        emit session.progress(static_cast<qint64>(done), static_cast<qint64>(total),
                              elapsed.count());
    });
}

void SessionWorker::showProgress(bool shown) {
    session_.deliver([&session = session_, shown] { emit session.progressShown(shown); });
}

void SessionWorker::values(const ControllerSettings& record) {
    session_.deliver([&session = session_, record] { emit session.values(record); });
}

void SessionWorker::controllerOnline(bool online) {
    session_.deliver([&session = session_, online] { emit session.controllerOnline(online); });
}

void SessionWorker::busy(bool on) {
    session_.deliver([&session = session_, on] { emit session.busy(on); });
}

} // namespace kiv
