/*
 * Builds the link and the simulated fans for the loopback tests and records the traffic between
 * them. Requests are logged as a fan handles them, answers as the link passes them to its
 * dispatcher, which also retargets the link when an answer reports an address. The fixture owns
 * both sides, and waitUntil runs the event loop that moves the datagrams.
 */
#include <gtest/gtest.h>

#include "loopback_fixture.h"

#include "protocol/parameters.h"
#include "protocol/walk.h"

#include <QDeadlineTimer>
#include <QtCore/qtestsupport_core.h>

namespace talso::link::testing {

using namespace std::chrono_literals;

// Processes events until the condition holds and returns false if it still does not after five
// seconds.
bool waitUntil(const std::function<bool()>& condition) {
    return QTest::qWaitFor([&] { return condition(); }, 5000);
}

LinkConfig LoopbackLink::configFor(std::uint16_t port) const {
    LinkConfig config;
    config.apHost = QStringLiteral("127.0.0.1");
    // The broadcast address of the loopback network, so that a search stays on this machine.
    config.broadcastHost = QStringLiteral("127.255.255.255");
    config.port = port;
    config.pollInterval = 20ms;
    config.searchPollInterval = 10ms;
    return config;
}

simulator::FanSimulator& LoopbackLink::startFan(const char* address, const std::string& deviceId,
                                                std::uint16_t port) {
    simulator::FanConfig config;
    config.deviceId = deviceId;
    auto fan = std::make_unique<simulator::FanSimulator>(config);
    // An ASSERT would need a function that returns void, so a failed start is recorded and the
    // test goes on.
    EXPECT_TRUE(fan->start(QHostAddress(QString::fromLatin1(address)), port, false, false))
        << fan->errorString().toStdString();
    QObject::connect(fan.get(), &simulator::FanSimulator::requestHandled,
                     [this](const QByteArray& request, const QByteArray&) {
                         const protocol::Frame bytes(request.begin(), request.end());
                         // The fields are copied out because the view refers to `bytes`, which
                         // ends with this call. A request that does not parse is not logged.
                         if (const auto view = protocol::parseFrame(bytes)) {
                             requests_.push_back(
                                 {view->function,
                                  std::string(view->deviceId.begin(), view->deviceId.end()),
                                  protocol::Frame(view->data.begin(), view->data.end())});
                         }
                     });
    fans_.push_back(std::move(fan));
    return *fans_.back();
}

FanLink& LoopbackLink::makeLink(LinkConfig config) {
    // Replaces an earlier link, so a reference from a previous call is no longer valid.
    link_ = std::make_unique<FanLink>(std::move(config));
    link_->setDispatcher([this](const protocol::Frame& frame) {
        Dispatched record;
        // Read before the loop below, which may switch the host.
        record.hostWhenDispatched = link_->remoteHost().toStdString();
        const protocol::WalkResult walk = protocol::walkFrame(frame);
        for (const protocol::Item& item : walk.items) {
            // An address needs four bytes: 127, 0, 0, 2 becomes 127.0.0.2. A shorter value is
            // passed over.
            if (item.number == protocol::param::kCurrentIp && item.following.size() >= 4) {
                link_->switchHost(QStringLiteral("%1.%2.%3.%4")
                                      .arg(item.following[0])
                                      .arg(item.following[1])
                                      .arg(item.following[2])
                                      .arg(item.following[3]));
            }
        }
        // A frame without parameters is still logged, with its number and value left as they were
        // initialised.
        if (!walk.items.empty()) {
            record.number = walk.items.front().number;
            record.value.assign(walk.items.front().value.begin(), walk.items.front().value.end());
        }
        dispatched_.push_back(std::move(record));
        return ReplyContent{.anyParameter = !walk.items.empty()};
    });
    return *link_;
}

// Compares the whole data part, so a request that merely contains the given bytes does not count.
int LoopbackLink::countRequests(const protocol::Frame& data) const {
    return static_cast<int>(std::count_if(requests_.begin(), requests_.end(),
                                          [&](const Request& r) { return r.data == data; }));
}

RawPeer::RawPeer(const char* address) {
    // Port 0 lets the system choose a free one.
    EXPECT_TRUE(socket_.bind(QHostAddress(QString::fromLatin1(address)), 0));
}

void RawPeer::sendTo(std::uint16_t port, const protocol::Frame& frame) {
    socket_.writeDatagram(reinterpret_cast<const char*>(frame.data()),
                          static_cast<qint64>(frame.size()), QHostAddress::LocalHost, port);
}

// Builds an answer that carries a single parameter with a one-byte value.
protocol::Frame response(const std::string& deviceId, std::uint8_t number, std::uint8_t value) {
    const protocol::Frame data{number, value};
    return protocol::buildFrame(protocol::kFunctionResponse, data, 0, deviceId, {});
}

} // namespace talso::link::testing
