/*
 * Runs a FanLink against simulated fans or a bare socket on loopback addresses and checks what it
 * sends, at what pace, and how it reacts to answers. The fixture logs the requests that reach a
 * fan and, unless a test installs its own dispatcher, the frames the link hands on. Tests wait for
 * these logs or for the link's state to reach a condition instead of sleeping for a fixed time. A
 * fan or peer is created before the link that talks to it, because its port goes into the link's
 * config.
 */
#include <gtest/gtest.h>

#include "loopback_fixture.h"

#include "protocol/parameters.h"

#include <QEventLoop>
#include <QTimer>

#include <ostream>

namespace talso::link::testing {
namespace {

using namespace std::chrono_literals;

// Turns a fixed read set into a Frame, so that it can be compared with the data of a logged
// request.
template <std::size_t N> protocol::Frame data(const std::array<std::uint8_t, N>& set) {
    return protocol::Frame(set.begin(), set.end());
}

// The data part is just the number and the value, which is why countRequests({0x02, 2}) finds
// command(0x02, 2) in the log.
protocol::Frame command(std::uint8_t number, std::uint8_t value) {
    const protocol::Frame data{number, value};
    return protocol::buildFrame(protocol::kFunctionWrite, data, 0, protocol::kDefaultDeviceId, {});
}

struct PageCase {
    const char* name;
    Page page;
    protocol::Frame readSet;
};

void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.name;
}

class PollOnLoopback : public LoopbackLink, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PollOnLoopback, PollsTheVisiblePageAtTheAccessPointAndDispatchesTheAnswer) {
    auto& fan = startFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    FanLink& link = makeLink(configFor(fan.port()));
    link.setVisiblePage(GetParam().page);
    link.start();

    // Two requests show that the page is polled again and not just read once at the start.
    ASSERT_TRUE(waitUntil([&] { return countRequests(GetParam().readSet) >= 2; }));
    // Needs a wait of its own: a request is logged at the fan, before its answer has travelled
    // back to the link.
    ASSERT_TRUE(waitUntil([&] { return !dispatched_.empty(); }));
    EXPECT_EQ(requests_.front().function, protocol::kFunctionRead);
    EXPECT_EQ(requests_.front().deviceId, protocol::kDefaultDeviceId);
    // A dispatch record keeps only the first parameter of a frame, so it is compared with the
    // first one of the read set.
    EXPECT_EQ(dispatched_.front().number, GetParam().readSet.front());
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PollOnLoopback,
    ::testing::Values(PageCase{"Home", Page::Home, data(protocol::HomeReadSet)},
                      PageCase{"Sensors", Page::Sensors, data(protocol::SensorsReadSet)},
                      PageCase{"Firmware", Page::EngineerFirmware,
                               data(protocol::FirmwareReadSet)}));

// Item 0 is the default connection, polled directly at the access point; any other item is a
// user's fan that must first be searched for by broadcast.
struct CadenceCase {
    const char* name;
    int item;
    protocol::Frame readSet;
};

void PrintTo(const CadenceCase& c, std::ostream* os) {
    *os << c.name;
}

class PollCadence : public LoopbackLink, public ::testing::WithParamInterface<CadenceCase> {};

// One of the two periods is an hour: repeated requests show which one the poll runs on.
TEST_P(PollCadence, SearchRunsOnTheSearchPeriodAndPagePollingOnThePollPeriod) {
    const CadenceCase& c = GetParam();
    const bool searching = c.item != 0;
    // A fan with another ID hears the broadcast but never answers it.
    auto& fan = startFan(searching ? "127.0.0.2" : "127.0.0.1",
                         searching ? "FFFFFFFFFFFFFFFF" : std::string(protocol::kDefaultDeviceId));
    LinkConfig config = configFor(fan.port());
    // The period that should not matter is set to an hour. If the link ran on it, the third
    // request could not arrive before waitUntil gives up after five seconds.
    config.pollInterval = searching ? std::chrono::milliseconds(1h) : 10ms;
    config.searchPollInterval = searching ? 10ms : std::chrono::milliseconds(1h);
    FanLink& link = makeLink(config);
    link.setSelectedConnection(
        {c.item, searching ? kUserFanId : std::string(protocol::kDefaultDeviceId)});
    link.start();

    EXPECT_TRUE(waitUntil([&] { return countRequests(c.readSet) >= 3; }));
}

INSTANTIATE_TEST_SUITE_P(
    Connections, PollCadence,
    ::testing::Values(CadenceCase{"UserConnection", 1, data(protocol::AddressReadSet)},
                      CadenceCase{"DefaultConnection", 0, data(protocol::HomeReadSet)}),
    [](const auto& info) { return std::string(info.param.name); });

class LinkOnLoopback : public LoopbackLink {};

TEST_F(LinkOnLoopback, OfTwoCommandsWithinTheSendIntervalOnlyTheSecondIsSent) {
    auto& fan = startFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    LinkConfig config = configFor(fan.port());
    // Keeps periodic polls out of the way, so that the commands are nearly all the traffic.
    config.pollInterval = 1h;
    FanLink& link = makeLink(config);
    link.start();

    // No event loop turn lies between the two calls, so the first command is still waiting when
    // the second takes its place.
    link.queueFrame(command(0x02, 1));
    link.queueFrame(command(0x02, 2));
    ASSERT_TRUE(waitUntil([&] { return countRequests({0x02, 2}) == 1; }));
    // The third command gives a late first one, or a repeated second one, time to show up before
    // the counts below are taken.
    link.queueFrame(command(0x02, 3));
    ASSERT_TRUE(waitUntil([&] { return countRequests({0x02, 3}) == 1; }));

    EXPECT_EQ(countRequests({0x02, 1}), 0);
    EXPECT_EQ(countRequests({0x02, 2}), 1);
}

TEST_F(LinkOnLoopback, UserFanIsFoundByBroadcastThenPolledAtItsReportedAddress) {
    auto& fan = startFan("127.0.0.2", kUserFanId);
    FanLink& link = makeLink(configFor(fan.port()));
    link.setSelectedConnection({1, kUserFanId});
    link.start();

    ASSERT_TRUE(waitUntil([&] { return countRequests(data(protocol::HomeReadSet)) >= 1; }));
    ASSERT_FALSE(requests_.empty());
    // The search must come first: the opening request asks for the address and carries the user's
    // fan ID, and the page is polled only after the answer.
    EXPECT_EQ(requests_.front().data, data(protocol::AddressReadSet));
    EXPECT_EQ(requests_.front().deviceId, kUserFanId);
    ASSERT_FALSE(dispatched_.empty());
    EXPECT_EQ(dispatched_.front().number, protocol::param::kCurrentIp);
    // The fixture notes the host before it acts on the reported address, so the first answer still
    // shows the broadcast host, while remoteHost() below shows the fan's own.
    EXPECT_EQ(dispatched_.front().hostWhenDispatched, "127.255.255.255");
    EXPECT_EQ(link.remoteHost().toStdString(), "127.0.0.2");
}

TEST_F(LinkOnLoopback, DefaultConnectionGoesBackToTheAccessPointAfterARetarget) {
    auto& fan = startFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    FanLink& link = makeLink(configFor(fan.port()));
    link.switchHost("127.0.0.5");
    link.start();

    ASSERT_TRUE(waitUntil([&] { return countRequests(data(protocol::HomeReadSet)) >= 1; }));
    EXPECT_EQ(link.remoteHost().toStdString(), "127.0.0.1");
}

TEST_F(LinkOnLoopback, NothingIsPolledWhileDiscoveryRunsAndPollingResumesAfter) {
    auto& fan = startFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    FanLink& link = makeLink(configFor(fan.port()));
    // Set before start(), so that not even the first poll gets out.
    link.status().searchActive = 1;
    link.start();

    // The command goes out a send interval later, after several poll cycles have passed.
    link.queueFrame(protocol::buildFrame(protocol::kFunctionRead, protocol::DiscoveryReadSet, 0,
                                         protocol::kDefaultDeviceId, {}));
    ASSERT_TRUE(waitUntil([&] { return !requests_.empty(); }));
    // With a poll every 20 ms and a send interval of 100 ms, about five polls would have come
    // before the command if the search did not hold them back.
    EXPECT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_.front().data, data(protocol::DiscoveryReadSet));

    // Clearing the flag is enough; the link is not restarted.
    link.status().searchActive = 0;
    EXPECT_TRUE(waitUntil([&] { return countRequests(data(protocol::HomeReadSet)) >= 1; }));
}

TEST_F(LinkOnLoopback, FailedRetargetDropsCommandsUntilTheNextSwitchHost) {
    auto& fan = startFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    FanLink& link = makeLink(configFor(fan.port()));
    link.start();
    // A local port other than 0 means that the socket is bound, so the failure below hits a
    // working link.
    ASSERT_TRUE(waitUntil([&] { return link.localPort() != 0; }));

    // A host name is not a numeric address, so the retarget fails. The endpoint must count as
    // inactive at once, while the closing of the socket is waited for.
    link.switchHost("fan.example");
    EXPECT_FALSE(link.endpointActive());
    ASSERT_TRUE(waitUntil([&] { return link.localPort() == 0; }));
    link.queueFrame(command(0x02, 1));
    // The command leaves the queue although there is no socket to send it, so it is dropped and
    // not kept for the next host.
    ASSERT_TRUE(waitUntil([&] { return !link.sendPending(); }));

    link.switchHost("127.0.0.1");
    link.queueFrame(command(0x02, 2));
    ASSERT_TRUE(waitUntil([&] { return countRequests({0x02, 2}) == 1; }));
    // Checked after the second command has arrived, by which time a first one that had been kept
    // would have been sent.
    EXPECT_EQ(countRequests({0x02, 1}), 0);
    EXPECT_TRUE(link.endpointActive());
}

TEST_F(LinkOnLoopback, FailedSendsReopenTheEndpointAndDropTheCommand) {
    // Port 0 cannot be sent to: every poll and command fails.
    FanLink& link = makeLink(configFor(0));
    link.start();
    ASSERT_TRUE(waitUntil([&] { return link.localPort() != 0; }));
    // Remembered so that a reopened socket can be told from the original one by its new port.
    const std::uint16_t firstPort = link.localPort();

    link.queueFrame(command(0x02, 1));
    EXPECT_TRUE(waitUntil([&] { return !link.sendPending(); }));
    // The port reads 0 while the socket is closed, so a value that merely differs from the first
    // is not enough.
    EXPECT_TRUE(waitUntil([&] { return link.localPort() != 0 && link.localPort() != firstPort; }));
    EXPECT_TRUE(link.endpointActive());
}

// `found` is what the dispatcher returns; the other two are the status expected afterwards. They
// do not move together: AddressOnly gives a linkState of 2 but leaves linkUp at 0.
struct LivenessCase {
    const char* name;
    ReplyContent found;
    std::int32_t linkState;
    std::uint8_t linkUp;
};

void PrintTo(const LivenessCase& c, std::ostream* os) {
    *os << c.name;
}

class LinkLiveness : public LoopbackLink, public ::testing::WithParamInterface<LivenessCase> {};

// The link marks itself alive from what the dispatcher found in an answer, and only then.
TEST_P(LinkLiveness, FollowsWhatTheDispatcherFound) {
    // A bare socket answers nothing by itself, so the frame sent below is the only one the
    // dispatcher gets and the status can come from nothing else.
    RawPeer fan("127.0.0.1");
    LinkConfig config = configFor(fan.port());
    config.pollInterval = 1h;
    FanLink& link = makeLink(config);
    int dispatched = 0;
    link.setDispatcher([&](const protocol::Frame&) {
        ++dispatched;
        return GetParam().found;
    });
    link.start();
    // The peer needs the link's port as its destination, so the link must be bound first.
    ASSERT_TRUE(waitUntil([&] { return link.localPort() != 0; }));
    fan.sendTo(link.localPort(), response(std::string(protocol::kDefaultDeviceId), 0x02, 1));
    ASSERT_TRUE(waitUntil([&] { return dispatched == 1; }));
    EXPECT_EQ(link.status().linkState, GetParam().linkState);
    EXPECT_EQ(link.status().linkUp, GetParam().linkUp);
}

INSTANTIATE_TEST_SUITE_P(Answers, LinkLiveness,
                         ::testing::Values(LivenessCase{"Ordinary", {true, true}, 2, 1},
                                           LivenessCase{"AddressOnly", {true, false}, 2, 0},
                                           LivenessCase{"NothingApplied", {false, false}, 0, 0}));

TEST_F(LinkOnLoopback, FramesReachTheDispatcherOneAtATimeInArrivalOrder) {
    RawPeer fan("127.0.0.1");
    LinkConfig config = configFor(fan.port());
    config.pollInterval = 1h;
    FanLink& link = makeLink(config);
    // Counts the dispatcher calls in progress. A frame delivered during the nested loop would
    // raise it to 2, and `deepest` would keep that value.
    int depth = 0;
    int deepest = 0;
    std::vector<int> order;
    link.setDispatcher([&](const protocol::Frame& frame) {
        deepest = std::max(deepest, ++depth);
        // The value is the last data byte and two more bytes follow the data, so it sits third
        // from the end.
        order.push_back(frame[frame.size() - 3]);
        // A dispatcher that runs a nested event loop (a dialog, say) must not be re-entered.
        if (order.size() == 1) {
            // Only the first call runs the loop. For 20 ms it processes events while other frames
            // may be arriving, which is when re-entry could happen.
            QEventLoop nested;
            QTimer::singleShot(20ms, &nested, &QEventLoop::quit);
            nested.exec();
        }
        --depth;
        return ReplyContent{};
    });
    link.start();
    ASSERT_TRUE(waitUntil([&] { return link.localPort() != 0; }));

    constexpr int kFrames = 40;
    // Every frame carries its index as its value, 0 to 39, so a lost, doubled or swapped frame
    // shows up as a mismatch in `order`.
    for (int i = 0; i < kFrames; ++i) {
        fan.sendTo(link.localPort(), response(std::string(protocol::kDefaultDeviceId), 0x02,
                                              static_cast<std::uint8_t>(i)));
    }
    ASSERT_TRUE(waitUntil([&] { return order.size() == kFrames; }));
    for (int i = 0; i < kFrames; ++i) {
        EXPECT_EQ(order[i], i);
    }
    EXPECT_EQ(deepest, 1);
}

} // namespace
} // namespace talso::link::testing
