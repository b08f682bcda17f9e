/*
 * Checks how one poll cycle is planned: from the state of the link, the chosen connection and the
 * visible page come the wait before the next poll, a possible change of target host and the frame
 * to send. PollCycle feeds each table row to planPollCycle and compares all three results;
 * PageReadSet checks the choice of parameters for a page through readSetForPage. Frames are turned
 * back into function, device ID and data before they are compared, so a row states what a fan
 * would read instead of raw bytes. The tests open no socket and run no event loop.
 */
#include "link/poll_plan.h"

#include "protocol/parameters.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace talso::link {
namespace {

constexpr const char* kUserId = "0123456789ABCDEF";
constexpr const char* kFanHost = "10.1.2.3";

// A request as the fan sees it.
struct Request {
    std::uint8_t function = 0;
    std::string deviceId;
    protocol::Frame data;
    // Lets EXPECT_EQ compare whole std::optional<Request> values: two empty ones are equal, and an
    // empty one never equals a filled one.
    bool operator==(const Request&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails. The casts to int
// matter, because a std::uint8_t would be streamed as a character.
void PrintTo(const Request& r, std::ostream* os) {
    *os << "function " << int(r.function) << " to " << r.deviceId << " data";
    for (auto b : r.data) {
        *os << ' ' << std::hex << int(b);
    }
}

// An empty result normally means that the plan sends nothing. A frame that cannot be parsed or
// accepted also gives an empty result, but records a failure first, so a row that expects no
// request cannot pass on a broken frame.
std::optional<Request> decode(const std::optional<protocol::Frame>& frame) {
    if (!frame) {
        return std::nullopt;
    }
    const auto view = protocol::parseFrame(*frame);
    if (!view || !protocol::isAccepted(*frame, 0, protocol::kDefaultDeviceId, true)) {
        ADD_FAILURE() << "the poll built an unsound frame";
        return std::nullopt;
    }
    return Request{view->function, std::string(view->deviceId.begin(), view->deviceId.end()),
                   protocol::Frame(view->data.begin(), view->data.end())};
}

// Copies a read set of any length into a Frame, the type that Request and PageCase hold and
// compare.
template <std::size_t N> protocol::Frame data(const std::array<std::uint8_t, N>& set) {
    return protocol::Frame(set.begin(), set.end());
}

struct PlanCase {
    const char* name;
    PollInputs inputs;
    int periodMs;
    // Empty means that the current target stays as it is, not that there is no target.
    std::optional<QString> switchHostTo;
    std::optional<Request> request;
};

void PrintTo(const PlanCase& c, std::ostream* os) {
    *os << c.name;
}

// The two integers after host are the search flag and the link state, and item precedes the ID.
// They are easily swapped, since the compiler accepts any order of the three.
PollInputs inputs(bool active, const char* host, int search, int linkState, int item,
                  std::optional<std::string> id, Page page = Page::Home) {
    return PollInputs{active, host, search, linkState, SelectedConnection{item, std::move(id)},
                      page};
}

const std::string kDefaultId{protocol::kDefaultDeviceId};

class PollCycle : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PollCycle, ChoosesTargetRequestAndPeriod) {
    const PlanCase& c = GetParam();
    const PollPlan plan = planPollCycle(c.inputs, LinkConfig{});
    EXPECT_EQ(plan.period.count(), c.periodMs);
    EXPECT_EQ(plan.switchHostTo, c.switchHostTo);
    EXPECT_EQ(decode(plan.request), c.request);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PollCycle,
    ::testing::Values(
        PlanCase{"ClosedEndpointSendsNothing", inputs(false, "192.168.4.1", 0, 1, 0, kDefaultId),
                 1000, std::nullopt, std::nullopt},
        PlanCase{"DiscoverySendsNothing", inputs(true, "255.255.255.255", 1, 0, 3, kUserId), 1000,
                 std::nullopt, std::nullopt},
        PlanCase{"UserFanNotFoundBroadcastsAddressRead",
                 inputs(true, "192.168.4.1", 0, 0, 2, kUserId), 500, QString("255.255.255.255"),
                 Request{1, kUserId, data(protocol::AddressReadSet)}},
        PlanCase{"UserFanSearchKeepsBroadcastTarget",
                 inputs(true, "255.255.255.255", 0, 0, 2, kUserId), 500, std::nullopt,
                 Request{1, kUserId, data(protocol::AddressReadSet)}},
        PlanCase{"UserFanFoundIsPolledAtItsAddress",
                 inputs(true, kFanHost, 0, 1, 2, kUserId, Page::Modes), 1000, std::nullopt,
                 Request{1, kUserId, data(protocol::ModesReadSet)}},
        PlanCase{"UserFanAnsweredButStillBroadcastTargetIsNotPolled",
                 inputs(true, "255.255.255.255", 0, 2, 2, kUserId), 1000, std::nullopt,
                 std::nullopt},
        PlanCase{"UserFanWithoutReadableIdIsNotPolled",
                 inputs(true, kFanHost, 0, 0, 2, std::nullopt), 1000, std::nullopt, std::nullopt},
        PlanCase{"DefaultConnectionPollsAccessPoint",
                 inputs(true, "192.168.4.1", 0, 0, 0, kDefaultId), 1000, std::nullopt,
                 Request{1, kDefaultId, data(protocol::HomeReadSet)}},
        PlanCase{"DefaultConnectionReturnsToAccessPointAfterRetarget",
                 inputs(true, kFanHost, 0, 1, 0, kDefaultId, Page::Timers), 1000,
                 QString("192.168.4.1"), Request{1, kDefaultId, data(protocol::TimersReadSet)}},
        PlanCase{"DefaultConnectionReturnsToAccessPointAfterDiscovery",
                 inputs(true, "255.255.255.255", 0, 0, 0, kDefaultId), 1000, QString("192.168.4.1"),
                 Request{1, kDefaultId, data(protocol::HomeReadSet)}}),
    [](const auto& info) { return std::string(info.param.name); });

struct PageCase {
    const char* name;
    Page page;
    protocol::Frame readSet;
};

void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.name;
}

class PageReadSet : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageReadSet, PollsTheVisiblePagesParameters) {
    EXPECT_EQ(readSetForPage(GetParam().page), GetParam().readSet);
}

// The last three rows pin the fallback: List, Information and QuickSetupStep3 have no read set of
// their own here and poll the same parameters as Home.
INSTANTIATE_TEST_SUITE_P(
    Pages, PageReadSet,
    ::testing::Values(PageCase{"Modes", Page::Modes, data(protocol::ModesReadSet)},
                      PageCase{"Sensors", Page::Sensors, data(protocol::SensorsReadSet)},
                      PageCase{"Timers", Page::Timers, data(protocol::TimersReadSet)},
                      PageCase{"Firmware", Page::EngineerFirmware, data(protocol::FirmwareReadSet)},
                      PageCase{"Home", Page::Home, data(protocol::HomeReadSet)},
                      PageCase{"List", Page::List, data(protocol::HomeReadSet)},
                      PageCase{"Information", Page::Information, data(protocol::HomeReadSet)},
                      PageCase{"WifiSettings", Page::QuickSetupStep3,
                               data(protocol::HomeReadSet)}));

} // namespace
} // namespace talso::link
