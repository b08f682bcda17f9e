/*
 * Joins the UI thread to a worker that lives on a thread of its own. Outgoing frames go into the
 * outbox and target changes into target_, each followed by a queued call to the worker. Incoming
 * datagrams enter at onDatagram(), wait in pending_ and pass a sender check and a frame check
 * before the dispatcher gets them; its answer sets the flags that watchdogTick() ages. pending_
 * and dispatching_ have no lock, so onDatagram() must run on the owner's thread.
 */
#include "link/fan_link.h"

#include "link/link_worker.h"
#include "link/thread_handover.h"

#include <QMetaObject>

#include <string_view>

namespace talso::link {

FanLink::FanLink(LinkConfig config, QObject* parent) : QObject(parent), config_(std::move(config)) {
    thread_.setObjectName(QStringLiteral("fan_link"));
    setTarget(config_.apHost);
    worker_ = new LinkWorker(*this);
    worker_->moveToThread(&thread_);
    // Deferred deletions still run after finished(), so the worker is destroyed on the thread it
    // lives on.
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
}

FanLink::~FanLink() {
    if (thread_.isRunning()) {
        thread_.quit();
        thread_.wait();
        takeOver(this);
    } else {
        // A thread that never ran emits no finished(), so the deleteLater connection would not
        // free the worker.
        delete worker_;
    }
}

void FanLink::start() {
    if (thread_.isRunning()) {
        return;
    }
    thread_.start();
    handOver(this);
    QMetaObject::invokeMethod(worker_, &LinkWorker::begin, Qt::QueuedConnection);
}

void FanLink::setDispatcher(Dispatcher dispatcher) {
    dispatcher_ = std::move(dispatcher);
}

void FanLink::queueFrame(protocol::Frame frame) {
    // Stored before armSend is queued, so the frame is already there when the worker runs it.
    outbox_.put(std::move(frame));
    handOver(this);
    QMetaObject::invokeMethod(worker_, &LinkWorker::armSend, Qt::QueuedConnection);
}

void FanLink::switchHost(const QString& address) {
    setTarget(address);
    handOver(this);
    QMetaObject::invokeMethod(worker_, &LinkWorker::applyTarget, Qt::QueuedConnection);
}

EndpointTarget FanLink::target() const {
    std::lock_guard lock(targetMutex_);
    return target_;
}

void FanLink::setTarget(const QString& host) {
    // Only numeric IPv4 addresses: a name would need a blocking look-up on the caller's thread.
    QHostAddress address;
    const bool valid =
        address.setAddress(host) && address.protocol() == QAbstractSocket::IPv4Protocol;
    std::lock_guard lock(targetMutex_);
    target_.host = host;
    target_.address = valid ? address : QHostAddress();
    target_.active = valid;
}

void FanLink::closeTarget() {
    std::lock_guard lock(targetMutex_);
    target_.active = false;
}

void FanLink::setSelectedConnection(SelectedConnection connection) {
    ui_.setSelectedConnection(std::move(connection));
}

void FanLink::setVisiblePage(Page page) {
    ui_.setVisiblePage(page);
}

WatchdogOutcome FanLink::watchdogTick() {
    return link::watchdogTick(status_, ui_.visiblePage());
}

bool FanLink::senderAllowed(const QHostAddress& sender) const {
    const EndpointTarget current = target();
    if (!current.active) {
        return false;
    }
    // Fans answer from their own addresses, so comparing a sender with a broadcast target would
    // drop every reply.
    if (status_.searchActive != 0 || current.host == config_.broadcastHost) {
        return true;
    }
    bool senderIsIPv4 = false;
    // Comparing as numbers lets an IPv4-mapped IPv6 sender match its plain IPv4 target.
    const quint32 senderIPv4 = sender.toIPv4Address(&senderIsIPv4);
    return senderIsIPv4 && senderIPv4 == current.address.toIPv4Address();
}

void FanLink::onDatagram(protocol::Frame datagram, const QHostAddress& sender) {
    pending_.emplace_back(std::move(datagram), sender);
    // During a dispatch this only queues; the loop already running in dispatchPending() picks the
    // entry up afterwards.
    if (!dispatching_) {
        dispatchPending();
    }
}

void FanLink::dispatchPending() {
    dispatching_ = true;
    while (!pending_.empty()) {
        auto [datagram, sender] = std::move(pending_.front());
        pending_.pop_front();
        // Tested now rather than on arrival, so that each frame sees what the previous
        // frame's dispatch changed (a new target, a new selection).
        if (!senderAllowed(sender)) {
            continue;
        }
        const SelectedConnection selected = ui_.selected();
        // The view points into the local copy above, which must outlive the isAccepted() call.
        std::optional<std::string_view> selectedId;
        if (selected.deviceId) {
            selectedId = *selected.deviceId;
        }
        if (!protocol::isAccepted(datagram, selected.itemIndex, selectedId,
                                  status_.searchActive != 0)) {
            continue;
        }
        // Stored before the dispatcher runs, so lastReceivedFrame() already returns this frame
        // inside it.
        lastReceivedFrame_ = std::move(datagram);
        if (dispatcher_) {
            status_.noteReply(dispatcher_(lastReceivedFrame_));
        }
    }
    dispatching_ = false;
}

} // namespace talso::link
