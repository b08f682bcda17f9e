#include "link/link_worker.h"

#include "link/fan_link.h"
#include "link/poll_plan.h"
#include "link/thread_handover.h"

#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QTimer>
#include <QUdpSocket>

namespace talso::link {

LinkWorker::LinkWorker(FanLink& link) : link_(link) {}

LinkWorker::~LinkWorker() {
    HandOver(&link_);
}

void LinkWorker::Begin() {
    TakeOver(&link_);
    socket_ = new QUdpSocket(this);
    // No proxy carries these datagrams; asking the system for one only costs a look-up.
    socket_->setProxy(QNetworkProxy::NoProxy);
    connect(socket_, &QUdpSocket::readyRead, this, &LinkWorker::receiveReplies);

    sendTimer_ = new QTimer(this);
    sendTimer_->setSingleShot(true);
    sendTimer_->setInterval(link_.config_.sendInterval);
    connect(sendTimer_, &QTimer::timeout, this, &LinkWorker::sendFromOutbox);

    pollTimer_ = new QTimer(this);
    pollTimer_->setSingleShot(true);
    connect(pollTimer_, &QTimer::timeout, this, &LinkWorker::pollFan);

    ApplyTarget();
    if (link_.outbox_.SendPending()) {
        ArmSend();
    }
    pollTimer_->start(0);
}

void LinkWorker::ArmSend() {
    TakeOver(&link_);
    if (sendTimer_ != nullptr && !sendTimer_->isActive()) {
        sendTimer_->start();
    }
}

void LinkWorker::ApplyTarget() {
    TakeOver(&link_);
    if (socket_ == nullptr) {
        return;
    }
    if (!link_.Target().active) {
        Close();
    } else if (socket_->state() != QAbstractSocket::BoundState) {
        Open();
    }
}

bool LinkWorker::Open() {
    Close();
    // Qt enables broadcast sending on every UDP socket it opens.
    if (socket_->bind(QHostAddress::AnyIPv4, 0)) {
        link_.localPort_ = socket_->localPort();
        return true;
    }
    link_.CloseTarget();
    return false;
}

void LinkWorker::Close() {
    socket_->abort();
    link_.localPort_ = 0;
}

void LinkWorker::Reopen() {
    if (link_.Target().active) {
        Open();
    }
}

bool LinkWorker::SendToTarget(const protocol::Frame& frame) {
    const EndpointTarget target = link_.Target();
    if (!target.active || socket_->state() != QAbstractSocket::BoundState) {
        return false;
    }
    const qint64 written = socket_->writeDatagram(reinterpret_cast<const char*>(frame.data()),
                                                  static_cast<qint64>(frame.size()), target.address,
                                                  link_.config_.port);
    if (written != static_cast<qint64>(frame.size())) {
        Reopen();
        return false;
    }
    return true;
}

void LinkWorker::sendFromOutbox() {
    // A frame taken while the endpoint is closed is dropped, like one whose send failed.
    if (auto frame = link_.outbox_.Take()) {
        SendToTarget(*frame);
    }
}

void LinkWorker::receiveReplies() {
    while (socket_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_->receiveDatagram();
        // Checked again on the owner thread; dropping strangers here keeps a flood of them
        // from reaching the UI thread at all.
        if (!datagram.isValid() || !link_.SenderAllowed(datagram.senderAddress())) {
            continue;
        }
        const QByteArray bytes = datagram.data();
        protocol::Frame frame(bytes.begin(), bytes.end());
        HandOver(&link_);
        QMetaObject::invokeMethod(
            &link_,
            [link = &link_, frame = std::move(frame), sender = datagram.senderAddress()]() mutable {
                TakeOver(link);
                link->OnDatagram(std::move(frame), sender);
            },
            Qt::QueuedConnection);
    }
}

void LinkWorker::pollFan() {
    const EndpointTarget target = link_.Target();
    PollInputs inputs;
    inputs.endpointActive = target.active;
    inputs.remoteHost = target.host;
    inputs.searchActive = link_.status_.SearchActive;
    inputs.linkState = link_.status_.LinkState;
    inputs.selected = link_.ui_.Selected();
    inputs.visiblePage = link_.ui_.VisiblePage();

    const PollPlan plan = PlanPollCycle(inputs, link_.config_);
    if (plan.switchHostTo) {
        link_.SetTarget(*plan.switchHostTo);
        ApplyTarget();
    }
    if (plan.request) {
        SendToTarget(*plan.request);
    }
    pollTimer_->start(plan.period);
}

} // namespace talso::link
