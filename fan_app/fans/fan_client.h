#pragma once

#include "link/link_config.h"
#include "protocol/frame.h"

#include <QHostAddress>
#include <QString>
#include <QUdpSocket>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace talso::fans {

// The fan a command talks to: an address and the device ID its frames carry.
struct FanTarget {
    QHostAddress address;
    std::string deviceId{protocol::kDefaultDeviceId};
    // The access-point fan answers with whatever ID it has.
    bool anyId = true;
};

struct FoundFan {
    std::string deviceId;
    QHostAddress address;
};

// Request and answer over one UDP socket, without the window's poll: a request is repeated
// every resend interval until the answer is complete or the time-out has passed.
class FanClient {
public:
    FanClient(const link::LinkConfig& config, std::chrono::milliseconds timeout);

    // False (with `error` set) when no local socket could be opened.
    bool open(QString& error);

    // Sends `frame` to the target until a reply from it satisfies `complete`; the last
    // accepted reply, or nothing when the fan never answered.
    std::optional<protocol::Frame>
    request(const FanTarget& target, const protocol::Frame& frame,
            const std::function<bool(const protocol::Frame&)>& complete);
    // Sends once; for writes that the fan does not answer.
    void send(const FanTarget& target, const protocol::Frame& frame);

    // Asks by broadcast for the address of the fan with `deviceId`.
    std::optional<QHostAddress> locate(const std::string& deviceId);
    // Broadcasts the discovery request as the window does and lists every fan of type 6.
    std::vector<FoundFan> discover();

    std::uint16_t port() const { return config_.port; }
    // Why the last datagram could not leave this machine (for example, no route to the
    // network); once set, every request ends at once with no answer.
    const std::optional<QString>& sendFailure() const { return sendFailure_; }

private:
    bool sendTo(const QHostAddress& address, const protocol::Frame& frame);
    // Waits until `deadline` for one datagram; nothing when none came.
    std::optional<std::pair<protocol::Frame, QHostAddress>>
    receive(std::chrono::steady_clock::time_point deadline);

    link::LinkConfig config_;
    std::chrono::milliseconds timeout_;
    QUdpSocket socket_;
    std::optional<QString> sendFailure_;
};

} // namespace talso::fans
