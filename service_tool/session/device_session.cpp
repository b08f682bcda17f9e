/*
 * Passes work between the window's thread and the session thread that owns the device. Each public
 * request becomes a function in one queue, which the worker carries out in order on its own
 * thread; reports come back through a second queue and run on the thread of this object. A queue
 * is touched only under its lock, and Qt's event queue carries just the wake-up. The constructor
 * starts the thread, and the destructor waits for its end before it deletes the worker.
 */
#include "session/device_session.h"

#include "session/session_worker.h"
#include "session/thread_handover.h"

namespace kiv {

namespace {
// Qt can carry an argument through a queued signal connection only if its type is registered, so
// this runs before any signal is sent.
void registerTypes() {
    qRegisterMetaType<MemoPage>();
    qRegisterMetaType<ProgramButton>();
    qRegisterMetaType<ControllerSettings>();
    qRegisterMetaType<DeviceState>();
    qRegisterMetaType<DeviceAction>();
}
} // namespace

DeviceSession::DeviceSession(std::unique_ptr<BridgeBackend> backend, QObject* parent)
    : DeviceSession(std::move(backend), Options{}, parent) {}

DeviceSession::DeviceSession(std::unique_ptr<BridgeBackend> backend, Options options,
                             QObject* parent)
    : QObject(parent), backend_(std::move(backend)) {
    registerTypes();
    thread_.setObjectName(QStringLiteral("kiv_session"));
    // Created without a parent here, as Qt refuses to move an object that has one to another
    // thread. begin is posted, so that it runs on the session thread.
    worker_ = new SessionWorker(*this, options.tickInterval);
    worker_->moveToThread(&thread_);
    thread_.start();
    post([](SessionWorker& worker) { worker.begin(); });
}

DeviceSession::~DeviceSession() {
    // The timer and the device go on the session thread, after a step in progress has ended.
    post([](SessionWorker& worker) {
        worker.end();
        handOver(&worker);
    });
    thread_.quit();
    thread_.wait();
    // A queued call that found no work may have touched the queues after the last hand-over;
    // the thread has ended, and taking their locks lets ThreadSanitizer see that it has.
    { std::scoped_lock lock(callsMutex_, reportsMutex_); }
    takeOver(worker_);
    delete worker_;
}

void DeviceSession::post(std::function<void(SessionWorker&)> call) {
    {
        std::lock_guard lock(callsMutex_);
        calls_.push_back(std::move(call));
    }
    QMetaObject::invokeMethod(worker_, &SessionWorker::carryOutCalls, Qt::QueuedConnection);
}

// Takes the whole queue under the lock and runs it outside, so a slow step does not block post. If
// three calls were queued before the thread woke, the first wake-up carries out all three and the
// other two find the queue empty.
void DeviceSession::carryOutCalls() {
    std::deque<std::function<void(SessionWorker&)>> calls;
    {
        std::lock_guard lock(callsMutex_);
        calls.swap(calls_);
    }
    for (const auto& call : calls)
        call(*worker_);
}

void DeviceSession::deliver(std::function<void()> report) {
    {
        std::lock_guard lock(reportsMutex_);
        reports_.push_back(std::move(report));
    }
    QMetaObject::invokeMethod(this, &DeviceSession::deliverReports, Qt::QueuedConnection);
}

void DeviceSession::deliverReports() {
    std::deque<std::function<void()>> reports;
    {
        std::lock_guard lock(reportsMutex_);
        reports.swap(reports_);
    }
    for (const auto& report : reports)
        report();
}

void DeviceSession::request(DeviceAction action) {
    post([action](SessionWorker& worker) {
        worker.machine().request(action);
        worker.restartTimer();
    });
}

void DeviceSession::setAutoSwitch(bool on) {
    post([on](SessionWorker& worker) { worker.machine().setAutoSwitch(on); });
}

void DeviceSession::setFirmwareFile(const QString& path) {
    // The bytes of the name as the file system has them, even when they are no valid UTF-8.
    const QByteArray name = path.toLocal8Bit();
    post([name](SessionWorker& worker) {
        worker.machine().setFirmwareFile(name.toStdString());
        worker.restartTimer();
    });
}

void DeviceSession::setSettings(const ControllerSettings& settings) {
    post([settings](SessionWorker& worker) { worker.machine().setSettings(settings); });
}

void DeviceSession::resetFilterTime() {
    post([](SessionWorker& worker) { worker.machine().resetFilterTime(); });
}

void DeviceSession::loadConfiguration(const ControllerSettings& record) {
    post([record](SessionWorker& worker) { worker.machine().loadConfiguration(record); });
}

void DeviceSession::setVisiblePage(MemoPage page) {
    post([page](SessionWorker& worker) { worker.setVisiblePage(page); });
}

void DeviceSession::tick() {
    post([](SessionWorker& worker) { worker.tick(); });
}

void DeviceSession::run(const std::function<void(Device&)>& job) {
    // The job is captured by reference, which holds only because run does not return before the
    // job is done. Calls posted earlier are carried out first. Called from the session thread
    // itself, the blocking wait below would never end.
    post([this, &job](SessionWorker& worker) {
        job(worker.device());
        handOver(this);
    });
    QMetaObject::invokeMethod(worker_, &SessionWorker::carryOutCalls, Qt::BlockingQueuedConnection);
    takeOver(this);
}

} // namespace kiv
