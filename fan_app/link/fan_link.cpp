#include "link/fan_link.h"

#include "link/link_worker.h"
#include "link/thread_handover.h"

#include <QMetaObject>

#include <string_view>

namespace talso::link {

FanLink::FanLink(LinkConfig config, QObject* parent) : QObject(parent), config_(std::move(config)) {
    thread_.setObjectName(QStringLiteral("fan_link"));
    SetTarget(config_.apHost);
    worker_ = new LinkWorker(*this);
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
}

FanLink::~FanLink() {
    if (thread_.isRunning()) {
        thread_.quit();
        thread_.wait();
        TakeOver(this);
    } else {
        delete worker_;
    }
}

void FanLink::Start() {
    if (thread_.isRunning()) {
        return;
    }
    thread_.start();
    HandOver(this);
    QMetaObject::invokeMethod(worker_, &LinkWorker::Begin, Qt::QueuedConnection);
}

void FanLink::SetDispatcher(Dispatcher dispatcher) {
    dispatcher_ = std::move(dispatcher);
}

void FanLink::QueueFrame(protocol::Frame frame) {
    outbox_.Put(std::move(frame));
    HandOver(this);
    QMetaObject::invokeMethod(worker_, &LinkWorker::ArmSend, Qt::QueuedConnection);
}

void FanLink::SwitchHost(const QString& address) {
    SetTarget(address);
    HandOver(this);
    QMetaObject::invokeMethod(worker_, &LinkWorker::ApplyTarget, Qt::QueuedConnection);
}

EndpointTarget FanLink::Target() const {
    std::lock_guard lock(targetMutex_);
    return target_;
}

void FanLink::SetTarget(const QString& host) {
    // Only numeric IPv4 addresses: a name would need a blocking look-up on the caller's thread.
    QHostAddress address;
    const bool valid =
        address.setAddress(host) && address.protocol() == QAbstractSocket::IPv4Protocol;
    std::lock_guard lock(targetMutex_);
    target_.host = host;
    target_.address = valid ? address : QHostAddress();
    target_.active = valid;
}

void FanLink::CloseTarget() {
    std::lock_guard lock(targetMutex_);
    target_.active = false;
}

void FanLink::SetSelectedConnection(SelectedConnection connection) {
    ui_.SetSelectedConnection(std::move(connection));
}

void FanLink::SetVisiblePage(Page page) {
    ui_.SetVisiblePage(page);
}

WatchdogOutcome FanLink::WatchdogTick() {
    return link::WatchdogTick(status_, ui_.VisiblePage());
}

bool FanLink::SenderAllowed(const QHostAddress& sender) const {
    const EndpointTarget target = Target();
    if (!target.active) {
        return false;
    }
    if (status_.SearchActive != 0 || target.host == config_.broadcastHost) {
        return true;
    }
    bool senderIsIPv4 = false;
    const quint32 senderIPv4 = sender.toIPv4Address(&senderIsIPv4);
    return senderIsIPv4 && senderIPv4 == target.address.toIPv4Address();
}

void FanLink::OnDatagram(protocol::Frame datagram, const QHostAddress& sender) {
    pending_.emplace_back(std::move(datagram), sender);
    if (!dispatching_) {
        DispatchPending();
    }
}

void FanLink::DispatchPending() {
    dispatching_ = true;
    while (!pending_.empty()) {
        auto [datagram, sender] = std::move(pending_.front());
        pending_.pop_front();
        // Tested now rather than on arrival, so that each frame sees what the previous
        // frame's dispatch changed (a new target, a new selection).
        if (!SenderAllowed(sender)) {
            continue;
        }
        const SelectedConnection selected = ui_.Selected();
        std::optional<std::string_view> selectedId;
        if (selected.deviceId) {
            selectedId = *selected.deviceId;
        }
        if (!protocol::IsAccepted(datagram, selected.itemIndex, selectedId,
                                  status_.SearchActive != 0)) {
            continue;
        }
        lastReceivedFrame_ = std::move(datagram);
        if (dispatcher_) {
            status_.NoteReply(dispatcher_(lastReceivedFrame_));
        }
    }
    dispatching_ = false;
}

} // namespace talso::link
