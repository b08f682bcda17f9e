/*
 * Moves datagrams between one fan and the link object, from the event loop of the thread the
 * worker lives on. begin() creates the socket and both timers. After that the send timer takes a
 * frame from the outbox, the poll timer lets planPollCycle() decide what to ask, and readyRead
 * brings replies, which are posted to the link's own thread. applyTarget() binds or closes the
 * socket to match whether the target is active. The worker uses the link's state directly, so
 * hand-overs are marked with takeOver() and handOver() on the link's address.
 */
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
    handOver(&link_);
}

void LinkWorker::begin() {
    takeOver(&link_);
    socket_ = new QUdpSocket(this);
    // No proxy carries these datagrams; asking the system for one only costs a look-up.
    socket_->setProxy(QNetworkProxy::NoProxy);
    connect(socket_, &QUdpSocket::readyRead, this, &LinkWorker::receiveReplies);

    sendTimer_ = new QTimer(this);
    sendTimer_->setSingleShot(true);
    sendTimer_->setInterval(link_.config_.sendInterval);
    connect(sendTimer_, &QTimer::timeout, this, &LinkWorker::sendFromOutbox);

    pollTimer_ = new QTimer(this);
    // Single shot, because pollFan() picks a new period in each cycle and restarts the timer
    // itself; a return before that restart would end the polling.
    pollTimer_->setSingleShot(true);
    connect(pollTimer_, &QTimer::timeout, this, &LinkWorker::pollFan);

    applyTarget();
    // armSend() does nothing before begin() for lack of a timer, so frames already waiting are
    // armed here.
    if (link_.outbox_.sendPending()) {
        armSend();
    }
    pollTimer_->start(0);
}

void LinkWorker::armSend() {
    takeOver(&link_);
    // A running timer is left alone: restarting it for each new frame would push the send back
    // again and again.
    if (sendTimer_ != nullptr && !sendTimer_->isActive()) {
        sendTimer_->start();
    }
}

void LinkWorker::applyTarget() {
    takeOver(&link_);
    if (socket_ == nullptr) {
        return;
    }
    // A socket that is already bound is kept when only the host changes, since each datagram names
    // its own destination.
    if (!link_.target().active) {
        close();
    } else if (socket_->state() != QAbstractSocket::BoundState) {
        open();
    }
}

bool LinkWorker::open() {
    close();
    // Qt enables broadcast sending on every UDP socket it opens.
    if (socket_->bind(QHostAddress::AnyIPv4, 0)) {
        // Binding to port 0 lets the system choose, so the real port is known only now.
        link_.localPort_ = socket_->localPort();
        return true;
    }
    link_.closeTarget();
    return false;
}

void LinkWorker::close() {
    socket_->abort();
    link_.localPort_ = 0;
}

void LinkWorker::reopen() {
    if (link_.target().active) {
        open();
    }
}

bool LinkWorker::sendToTarget(const protocol::Frame& frame) {
    const EndpointTarget target = link_.target();
    if (!target.active || socket_->state() != QAbstractSocket::BoundState) {
        return false;
    }
    const qint64 written = socket_->writeDatagram(reinterpret_cast<const char*>(frame.data()),
                                                  static_cast<qint64>(frame.size()), target.address,
                                                  link_.config_.port);
    // writeDatagram() returns -1 on failure, which cannot equal the size. The socket is bound
    // afresh for later frames; this one is not sent again.
    if (written != static_cast<qint64>(frame.size())) {
        reopen();
        return false;
    }
    return true;
}

void LinkWorker::sendFromOutbox() {
    // A frame taken while the endpoint is closed is dropped, like one whose send failed.
    if (auto frame = link_.outbox_.take()) {
        sendToTarget(*frame);
    }
}

void LinkWorker::receiveReplies() {
    // The queue must be drained, as Qt does not emit readyRead again while a datagram is left
    // unread.
    while (socket_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_->receiveDatagram();
        // Checked again on the owner thread; dropping strangers here keeps a flood of them
        // from reaching the UI thread at all.
        if (!datagram.isValid() || !link_.senderAllowed(datagram.senderAddress())) {
            continue;
        }
        const QByteArray bytes = datagram.data();
        protocol::Frame frame(bytes.begin(), bytes.end());
        handOver(&link_);
        QMetaObject::invokeMethod(
            &link_,
            [link = &link_, frame = std::move(frame), sender = datagram.senderAddress()]() mutable {
                takeOver(link);
                link->onDatagram(std::move(frame), sender);
            },
            Qt::QueuedConnection);
    }
}

void LinkWorker::pollFan() {
    const EndpointTarget target = link_.target();
    PollInputs inputs;
    inputs.endpointActive = target.active;
    inputs.remoteHost = target.host;
    inputs.searchActive = link_.status_.searchActive;
    inputs.linkState = link_.status_.linkState;
    inputs.selected = link_.ui_.selected();
    inputs.visiblePage = link_.ui_.visiblePage();

    const PollPlan plan = planPollCycle(inputs, link_.config_);
    // The switch comes before the request, because sendToTarget() reads the target afresh and
    // would otherwise send to the old host.
    if (plan.switchHostTo) {
        link_.setTarget(*plan.switchHostTo);
        applyTarget();
    }
    if (plan.request) {
        sendToTarget(*plan.request);
    }
    pollTimer_->start(plan.period);
}

} // namespace talso::link
