#include <gtest/gtest.h>

#include "loopback_fixture.h"

#include <ostream>

namespace talso::link::testing {
namespace {

using namespace std::chrono_literals;

struct SenderCase {
    const char* name;
    const char* target;
    int searchActive;
    bool strangerDispatched;
};

void PrintTo(const SenderCase& c, std::ostream* os) {
    *os << c.name;
}

class SenderFilter : public LoopbackLink, public ::testing::WithParamInterface<SenderCase> {};

// The fan at 127.0.0.2 and a stranger at 127.0.0.3 that knows the fan's ID both answer;
// the fan's frame goes second, so once it is through the stranger's has been decided.
TEST_P(SenderFilter, AcceptsOnlyTheTargetedHostUnlessBroadcastingOrDiscovering) {
    const SenderCase& c = GetParam();
    RawPeer fan("127.0.0.2");
    RawPeer stranger("127.0.0.3");
    LinkConfig config = configFor(fan.port());
    config.pollInterval = 1h;
    FanLink& link = makeLink(config);
    link.setSelectedConnection({1, kUserFanId});
    link.status().linkState = 2;
    link.status().searchActive = c.searchActive;
    link.switchHost(c.target);
    link.start();
    ASSERT_TRUE(waitUntil([&] { return link.localPort() != 0; }));

    stranger.sendTo(link.localPort(), response(kUserFanId, 0x02, 0x33));
    fan.sendTo(link.localPort(), response(kUserFanId, 0x02, 0x22));
    ASSERT_TRUE(waitUntil(
        [&] { return !dispatched_.empty() && dispatched_.back().value == protocol::Frame{0x22}; }));

    EXPECT_EQ(dispatched_.size(), c.strangerDispatched ? 2u : 1u);
    EXPECT_EQ(dispatched_.front().value, protocol::Frame(1, c.strangerDispatched ? 0x33 : 0x22));
}

INSTANTIATE_TEST_SUITE_P(
    Targets, SenderFilter,
    ::testing::Values(SenderCase{"UnicastTargetDropsStranger", "127.0.0.2", 0, false},
                      SenderCase{"BroadcastTargetAcceptsAnySender", "127.255.255.255", 0, true},
                      SenderCase{"DiscoveryAcceptsAnySender", "127.0.0.2", 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace talso::link::testing

namespace talso::link::testing {
namespace {

class SenderFilterAfterRetarget : public LoopbackLink {};

// Both frames are waiting before the first is dispatched; the first re-targets the link to
// the fan, so the stranger's, though it arrived while broadcasting, is no longer welcome.
TEST_F(SenderFilterAfterRetarget, FrameFromAnotherHostQueuedBehindTheAddressReplyIsDropped) {
    RawPeer fan("127.0.0.2");
    RawPeer stranger("127.0.0.3");
    LinkConfig config = configFor(fan.port());
    config.searchPollInterval = std::chrono::hours(1);
    FanLink& link = makeLink(config);
    link.setSelectedConnection({1, kUserFanId});
    link.start();
    ASSERT_TRUE(waitUntil([&] { return link.localPort() != 0; }));
    ASSERT_TRUE(waitUntil([&] { return link.remoteHost() == "127.255.255.255"; }));

    const protocol::Frame address{0xFE, 0x04, 0xA3, 127, 0, 0, 2};
    fan.sendTo(link.localPort(),
               protocol::buildFrame(protocol::kFunctionResponse, address, 0, kUserFanId, {}));
    stranger.sendTo(link.localPort(), response(kUserFanId, 0x02, 0x33));
    fan.sendTo(link.localPort(), response(kUserFanId, 0x02, 0x22));
    ASSERT_TRUE(waitUntil([&] { return dispatched_.size() >= 2; }));

    EXPECT_EQ(link.remoteHost().toStdString(), "127.0.0.2");
    ASSERT_EQ(dispatched_.size(), 2u);
    EXPECT_EQ(dispatched_[0].number, 0xA3);
    EXPECT_EQ(dispatched_[1].value, protocol::Frame{0x22});
}

} // namespace
} // namespace talso::link::testing
