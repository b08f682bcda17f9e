/*
 * Talks to fans over one UDP socket, waiting in place instead of through an event loop. request(),
 * locate() and discover() share one pattern: send a datagram, take what arrives until it is time
 * to send again, and drop whatever isAccepted() refuses. The first failed send is kept in
 * sendFailure_ and refuses the later ones, so those loops stop instead of waiting for answers to
 * datagrams that never left.
 */
#include "fans/fan_client.h"

#include "protocol/parameters.h"
#include "protocol/values.h"
#include "protocol/walk.h"

#include <QNetworkProxy>

#include <algorithm>

namespace talso::fans {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using namespace protocol;

// The window repeats its broadcasts at this pace, and the fan's answers come within it.
constexpr auto ResendInterval = 500ms;
constexpr std::uint16_t FanDeviceType = 6;
constexpr std::size_t DeviceIdLength = 16;
constexpr int LargestDatagram = 1500;

// Exactly 16 printable ASCII characters, space excluded. Bytes from 0x80 up fail whether char is
// signed or not.
bool plausibleId(const std::string& id) {
    return id.size() == DeviceIdLength &&
           std::all_of(id.begin(), id.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

Bytes bytesOf(const Frame& frame) {
    return {frame.data(), frame.size()};
}

} // namespace

FanClient::FanClient(const link::LinkConfig& config, std::chrono::milliseconds timeout)
    : config_(config), timeout_(timeout) {
    // A fan on the local network is never reached through a proxy.
    socket_.setProxy(QNetworkProxy::NoProxy);
}

bool FanClient::open(QString& error) {
    // Port 0 lets the system pick a free port, so several copies of the program can run side by
    // side.
    if (socket_.bind(QHostAddress::AnyIPv4, 0))
        return true;
    error = socket_.errorString();
    return false;
}

bool FanClient::sendTo(const QHostAddress& address, const Frame& frame) {
    if (sendFailure_)
        return false;
    const qint64 sent =
        socket_.writeDatagram(reinterpret_cast<const char*>(frame.data()),
                              static_cast<qint64>(frame.size()), address, config_.port);
    // A datagram leaves whole or not at all, so -1 or any other size counts as a failure.
    if (sent == static_cast<qint64>(frame.size()))
        return true;
    sendFailure_ = socket_.errorString();
    return false;
}

void FanClient::send(const FanTarget& target, const Frame& frame) {
    // The result is dropped here; a caller that needs to know looks at sendFailure() afterwards.
    sendTo(target.address, frame);
}

std::optional<std::pair<Frame, QHostAddress>> FanClient::receive(Clock::time_point deadline) {
    // A datagram already queued is returned even when the deadline has passed.
    while (!socket_.hasPendingDatagrams()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The time left is cut to whole milliseconds, so less than one ends the wait. The queue is
        // looked at once more because a datagram can arrive just as the wait gives up.
        if (left <= 0ms || !socket_.waitForReadyRead(static_cast<int>(left.count())))
            if (!socket_.hasPendingDatagrams())
                return std::nullopt;
    }
    Frame datagram(LargestDatagram);
    QHostAddress sender;
    const qint64 size =
        socket_.readDatagram(reinterpret_cast<char*>(datagram.data()), LargestDatagram, &sender);
    // A failed read and an empty datagram both give an empty frame, not nullopt, so the caller's
    // loop goes on to the next datagram.
    datagram.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    return std::pair{std::move(datagram), sender};
}

std::optional<Frame> FanClient::request(const FanTarget& target, const Frame& frame,
                                        const std::function<bool(const Frame&)>& complete) {
    const auto end = Clock::now() + timeout_;
    std::optional<Frame> answer;
    while (Clock::now() < end) {
        if (!sendTo(target.address, frame))
            break;
        // The last wait is cut to the time-out: with 1200 ms and no answer the frame goes out at
        // about 0, 500 and 1000 ms, and the final wait lasts 200 ms.
        const auto resendAt = std::min(end, Clock::now() + ResendInterval);
        while (auto received = receive(resendAt)) {
            // Only the fan we asked, with the ID we asked for, may answer.
            if (!received->second.isEqual(target.address, QHostAddress::TolerantConversion))
                continue;
            const int item = target.anyId ? kDefaultConnectionItem : 1;
            if (!isAccepted(bytesOf(received->first), item, target.deviceId, false))
                continue;
            // Kept even when incomplete: it is what the caller gets if nothing better comes before
            // the end.
            answer = std::move(received->first);
            if (complete(*answer))
                return answer;
        }
    }
    return answer;
}

std::optional<QHostAddress> FanClient::locate(const std::string& deviceId) {
    const QHostAddress broadcast(config_.broadcastHost);
    const Frame request = buildFrame(kFunctionRead, AddressReadSet, 0, deviceId, {});
    const auto end = Clock::now() + timeout_;
    while (Clock::now() < end) {
        if (!sendTo(broadcast, request))
            break;
        const auto resendAt = std::min(end, Clock::now() + ResendInterval);
        while (auto received = receive(resendAt)) {
            if (!isAccepted(bytesOf(received->first), 1, deviceId, false))
                continue;
            for (const Item& item : walkFrame(bytesOf(received->first)).items) {
                if (item.number != param::kCurrentIp)
                    continue;
                const auto ip = decodeIp(item.following);
                // An address that cannot be decoded does not end the search; later items and
                // answers may still bring one.
                if (!ip)
                    continue;
                const QHostAddress reported(QString::fromStdString(ip->toString()));
                // A fan that does not know its address yet is reached where it answered from.
                return reported.isNull() || reported == QHostAddress::AnyIPv4 ? received->second
                                                                              : reported;
            }
        }
    }
    return std::nullopt;
}

std::vector<FoundFan> FanClient::discover() {
    const QHostAddress broadcast(config_.broadcastHost);
    const Frame request = buildFrame(kFunctionRead, DiscoveryReadSet, 0, kDefaultDeviceId, {});
    std::vector<FoundFan> found;
    // Five rounds of half a second, started afresh by every new fan, as the window searches.
    int roundsLeft = 5;
    // The count is tested before it is lowered, so with no answers there are five broadcasts in
    // 2.5 seconds. The time-out given to the constructor plays no part here.
    while (roundsLeft-- > 0) {
        if (!sendTo(broadcast, request))
            break;
        const auto roundEnd = Clock::now() + ResendInterval;
        while (auto received = receive(roundEnd)) {
            if (!isAccepted(bytesOf(received->first), kDefaultConnectionItem, kDefaultDeviceId,
                            true))
                continue;
            // Starts empty for every datagram. An ID counts only after a matching type in the same
            // answer, because an empty type compares unequal to FanDeviceType.
            std::optional<std::uint16_t> type;
            for (const Item& item : walkFrame(bytesOf(received->first)).items) {
                if (item.number == param::kDeviceType) {
                    type = decodeWord(item.following);
                    continue;
                }
                if (item.number != param::kDeviceId || type != FanDeviceType)
                    continue;
                const std::string id = decodeText(item.value);
                // One fan answers round after round; its first address is kept, and a repeat does
                // not prolong the search.
                const bool known = std::any_of(found.begin(), found.end(),
                                               [&](const FoundFan& f) { return f.deviceId == id; });
                if (plausibleId(id) && !known) {
                    found.push_back({id, received->second});
                    // The current round still runs to its end and four more follow: a fan found in
                    // round 3 leads to rounds 4 to 7.
                    roundsLeft = 4;
                }
            }
        }
    }
    return found;
}

} // namespace talso::fans
