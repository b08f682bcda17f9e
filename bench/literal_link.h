// The fan link as first designed, kept only as a benchmark baseline: three threads that sleep
// 100 ms (send), 5 ms after a 1 ms receive wait (receive) and 1000 ms (poll), the receive
// thread handing each accepted datagram to the UI thread and waiting for it.

#pragma once

#include "protocol/frame.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace talso::bench {

class LiteralLink {
public:
    // `dispatch` runs on `uiContext`'s thread, the receive thread blocked meanwhile.
    LiteralLink(QObject* uiContext, std::uint16_t port,
                std::function<void(const protocol::Frame&)> dispatch);
    ~LiteralLink();

    // Starts send, receive and poll in that order and queues one home read.
    void start();
    void queueFrame(protocol::Frame frame);

private:
    void sendLoop();
    void receiveLoop();
    void pollLoop();
    void sendNow(const protocol::Frame& frame);

    QObject* uiContext_;
    std::function<void(const protocol::Frame&)> dispatch_;
    int socket_ = -1;
    std::uint16_t port_;
    std::atomic<bool> terminated_{false};
    std::mutex outboxMutex_;
    protocol::Frame outgoing_;
    bool sendPending_ = false;
    std::thread send_, receive_, poll_;
};

} // namespace talso::bench
