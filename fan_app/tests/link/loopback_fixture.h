#pragma once

#include "link/fan_link.h"
#include "protocol/frame.h"
#include "simulator/fan_simulator.h"

#include <QHostAddress>
#include <QString>
#include <QUdpSocket>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace talso::link::testing {

inline constexpr const char* kUserFanId = "0123456789ABCDEF";

// A request as a fan received it.
struct Request {
    std::uint8_t function = 0;
    std::string deviceId;
    protocol::Frame data;
};

// What the dispatcher was handed: the first item of each frame, and the target at that moment.
struct Dispatched {
    std::uint16_t number = 0;
    protocol::Frame value;
    std::string hostWhenDispatched;
};

// Waits for a condition while the owner thread's events run; false if it never came.
bool waitUntil(const std::function<bool()>& condition);

// A link on loopback: access point 127.0.0.1, broadcast 127.255.255.255, fast timers.
class LoopbackLink : public ::testing::Test {
protected:
    LinkConfig configFor(std::uint16_t port) const;

    // A fan listening on address (and its loopback broadcast); records every request.
    simulator::FanSimulator& startFan(const char* address, const std::string& deviceId,
                                      std::uint16_t port = 0);

    // Creates the link with a dispatcher that records frames and, like the real dispatcher,
    // marks the link alive and follows the fan's reported address (0xA3).
    FanLink& makeLink(LinkConfig config);

    // Requests a fan received whose data area equals data.
    int countRequests(const protocol::Frame& data) const;

    std::vector<std::unique_ptr<simulator::FanSimulator>> fans_;
    std::vector<Request> requests_;
    std::vector<Dispatched> dispatched_;
    std::unique_ptr<FanLink> link_;
};

// A plain socket that sends ready-made frames from its own loopback address.
class RawPeer {
public:
    explicit RawPeer(const char* address);
    std::uint16_t port() const { return socket_.localPort(); }
    void sendTo(std::uint16_t port, const protocol::Frame& frame);

private:
    QUdpSocket socket_;
};

// A response frame carrying one parameter, addressed from the fan with deviceId.
protocol::Frame response(const std::string& deviceId, std::uint8_t number, std::uint8_t value);

} // namespace talso::link::testing
