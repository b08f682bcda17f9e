/*
 * Talks to the fan over one UDP socket from three sleeping threads. sendLoop empties a one-frame
 * outbox that queueFrame fills, pollLoop repeats a home read, and receiveLoop passes accepted
 * replies to the UI thread and waits for each to be handled. The outbox is guarded by
 * outboxMutex_, and terminated_ asks all three loops to end.
 */
#include "literal_link.h"

#include "protocol/parameters.h"

#include <QMetaObject>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace talso::bench {

using namespace std::chrono_literals;

// The local port stays 0, so the system picks a free one, and replies come back to it.
LiteralLink::LiteralLink(QObject* uiContext, std::uint16_t port,
                         std::function<void(const protocol::Frame&)> dispatch)
    : uiContext_(uiContext), dispatch_(std::move(dispatch)), port_(port) {
    socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local);
}

// The socket is closed only after all joins, since the loops use it until they end. A join can
// last a whole sleep, up to about 1 s for pollLoop.
LiteralLink::~LiteralLink() {
    terminated_ = true;
    for (std::thread* worker : {&send_, &receive_, &poll_})
        if (worker->joinable())
            worker->join();
    ::close(socket_);
}

void LiteralLink::start() {
    send_ = std::thread([this] { sendLoop(); });
    receive_ = std::thread([this] { receiveLoop(); });
    poll_ = std::thread([this] { pollLoop(); });
    queueFrame(protocol::buildFrame(protocol::kFunctionRead, protocol::HomeReadSet, 0,
                                    protocol::kDefaultDeviceId, {}));
}

// There is one slot, not a queue: a frame queued before sendLoop wakes replaces the one waiting.
void LiteralLink::queueFrame(protocol::Frame frame) {
    std::lock_guard lock(outboxMutex_);
    outgoing_ = std::move(frame);
    sendPending_ = true;
}

void LiteralLink::sendNow(const protocol::Frame& frame) {
    // Loopback only: this baseline never leaves the machine.
    sockaddr_in fan{};
    fan.sin_family = AF_INET;
    fan.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    fan.sin_port = htons(port_);
    ::sendto(socket_, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&fan), sizeof fan);
}

// Copies the frame under the lock and sends it after release, so queueFrame never waits for the
// socket. A frame can lie here for about 100 ms.
void LiteralLink::sendLoop() {
    while (!terminated_) {
        protocol::Frame frame;
        bool take = false;
        {
            std::lock_guard lock(outboxMutex_);
            take = sendPending_;
            sendPending_ = false;
            if (take)
                frame = outgoing_;
        }
        if (take)
            sendNow(frame);
        std::this_thread::sleep_for(100ms);
    }
}

// Takes at most one datagram per turn, so of three that arrive together the last is handed over
// after at least two 5 ms sleeps.
void LiteralLink::receiveLoop() {
    std::uint8_t buffer[2048];
    while (!terminated_) {
        // The 1 ms receive wait, as a select-based socket library waits (SO_RCVTIMEO would
        // round it up to a scheduler tick).
        pollfd readable{socket_, POLLIN, 0};
        ssize_t size = 0;
        if (::poll(&readable, 1, 1) > 0)
            size = ::recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (size > 0) {
            protocol::Frame frame(buffer, buffer + size);
            // Capturing `frame` by reference works because the blocking connection returns only
            // after dispatch_ has run.
            if (protocol::isAccepted(frame, protocol::kDefaultConnectionItem,
                                     protocol::kDefaultDeviceId, false))
                QMetaObject::invokeMethod(
                    uiContext_, [&] { dispatch_(frame); }, Qt::BlockingQueuedConnection);
        }
        std::this_thread::sleep_for(5ms);
    }
}

void LiteralLink::pollLoop() {
    const protocol::Frame request = protocol::buildFrame(
        protocol::kFunctionRead, protocol::HomeReadSet, 0, protocol::kDefaultDeviceId, {});
    while (!terminated_) {
        sendNow(request);
        std::this_thread::sleep_for(1000ms);
    }
}

} // namespace talso::bench
