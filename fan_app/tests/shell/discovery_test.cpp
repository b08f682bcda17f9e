/*
 * Tests the bookkeeping of a device search without a window or network: the request it sends, the
 * number of ticks it lasts and which answers count as new fans. Each test drives a DeviceDiscovery
 * by hand with start(), setDeviceType(), takeDevice() and tick(), and reads the result from its
 * counters and from the LinkStatus it shares with the caller. The type has to be given before each
 * ID, because takeDevice() clears it whether or not it takes the device.
 */
#include "link/discovery.h"

#include "hex.h"

#include <gtest/gtest.h>

namespace {

using talso::link::DeviceDiscovery;
using talso::link::LinkStatus;
using talso::protocol::testing::hex;
using Tick = DeviceDiscovery::TickOutcome;

constexpr std::string_view kFanId = "0123456789ABCDEF";

TEST(Discovery, RequestReadsTypeAndIdOfAnyFan) {
    // The last two bytes are a checksum, low byte first: the bytes between FD FD and them add up
    // to 0x05E9.
    EXPECT_EQ(talso::link::discoveryRequest(),
              hex("FD FD 02 10 44 45 46 41 55 4C 54 5F 44 45 56 49 43 45 49 44 00 01 B9 7C E9 05"));
}

struct SearchRun {
    const char* name;
    // Tick numbers (1-based) before which a new fan answers.
    std::vector<int> newFanBeforeTick;
    int finishingTick;
    // GoogleTest finds PrintTo() by argument lookup and then shows the case's name in place of its
    // raw bytes.
    friend void PrintTo(const SearchRun& value, std::ostream* out) { *out << value.name; }
};

class DiscoveryRounds : public ::testing::TestWithParam<SearchRun> {};

TEST_P(DiscoveryRounds, EndsFiveTicksAfterStartOrFourAfterTheLastNewFan) {
    LinkStatus status;
    DeviceDiscovery discovery(status);
    discovery.start();
    EXPECT_EQ(status.searchActive, 1);
    const SearchRun& run = GetParam();
    int found = 0;
    // Twenty is far beyond the longest case, so a search that never finishes ends in FAIL() and
    // not in an endless loop.
    for (int tick = 1; tick <= 20; ++tick) {
        if (std::find(run.newFanBeforeTick.begin(), run.newFanBeforeTick.end(), tick) !=
            run.newFanBeforeTick.end()) {
            // Needed before each fan, as the previous takeDevice() has cleared the type.
            discovery.setDeviceType(talso::link::kFanDeviceType);
            ASSERT_TRUE(discovery.takeDevice(kFanId, false));
            ++found;
        }
        if (discovery.tick() == Tick::Finished) {
            EXPECT_EQ(tick, run.finishingTick);
            EXPECT_EQ(status.searchActive, 0);
            EXPECT_EQ(discovery.searchRound, 0);
            // Finishing resets the round but keeps the number of fans, which can therefore still
            // be read after the search.
            EXPECT_EQ(discovery.foundDeviceCount, found);
            return;
        }
        EXPECT_EQ(status.searchActive, 1);
    }
    FAIL() << "the search never ended";
}

// The tick that follows a new fan is the first of its four. TwoFans has its last fan before tick
// 4, so ticks 4, 5, 6 and 7 pass and the seventh finishes.
INSTANTIATE_TEST_SUITE_P(Searches, DiscoveryRounds,
                         ::testing::Values(SearchRun{"NoFan", {}, 5},
                                           SearchRun{"FanAtOnce", {1}, 4},
                                           SearchRun{"FanOnThirdTick", {3}, 6},
                                           SearchRun{"TwoFans", {1, 4}, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Discovery, ANewSearchStartsCountingAfresh) {
    LinkStatus status;
    DeviceDiscovery discovery(status);
    discovery.start();
    discovery.setDeviceType(talso::link::kFanDeviceType);
    ASSERT_TRUE(discovery.takeDevice(kFanId, false));
    // Ends the first search with one fan counted, so the zero checked below can come only from the
    // second start().
    while (discovery.tick() != Tick::Finished) {
    }
    discovery.start();
    EXPECT_EQ(discovery.foundDeviceCount, 0);
    EXPECT_EQ(discovery.searchRound, 0);
}

struct Offer {
    const char* name;
    // Empty when the ID arrives without any type before it.
    std::optional<std::uint16_t> type;
    std::string id;
    bool listed;
    bool taken;
    friend void PrintTo(const Offer& value, std::ostream* out) { *out << value.name; }
};

class DiscoveryOffers : public ::testing::TestWithParam<Offer> {};

TEST_P(DiscoveryOffers, TakesOnlyNewFansOfTypeSixAndClearsTheType) {
    const Offer& offer = GetParam();
    LinkStatus status;
    DeviceDiscovery discovery(status);
    discovery.start();
    // Any value other than 0 and 1 shows both outcomes: a taken fan sets the round back to 1, a
    // refused one leaves the 3 alone.
    discovery.searchRound = 3;
    if (offer.type)
        discovery.setDeviceType(*offer.type);
    EXPECT_EQ(discovery.takeDevice(offer.id, offer.listed), offer.taken);
    // Holds for refused answers too, so the type of one device can't vouch for the ID of the next.
    EXPECT_EQ(discovery.deviceType, 0);
    EXPECT_EQ(discovery.foundDeviceCount, offer.taken ? 1 : 0);
    EXPECT_EQ(discovery.searchRound, offer.taken ? 1 : 3);
}

// The IDs with a line break and a control byte are 16 characters long, so their length alone
// doesn't refuse them. The zero byte needs the explicit length of 16, since a std::string built
// from the bare literal would stop after eight characters.
INSTANTIATE_TEST_SUITE_P(
    Replies, DiscoveryOffers,
    ::testing::Values(Offer{"NewFan", 6, std::string(kFanId), false, true},
                      Offer{"OtherDeviceType", 5, std::string(kFanId), false, false},
                      Offer{"IdBeforeType", std::nullopt, std::string(kFanId), false, false},
                      Offer{"AlreadyListed", 6, std::string(kFanId), true, false},
                      Offer{"ShortId", 6, "0123", false, false},
                      Offer{"IdWithLineBreak", 6, "0123456789ABCDE\n", false, false},
                      Offer{"IdWithControlByte", 6,
                            std::string("01234567\0"
                                        "9ABCDEF",
                                        16),
                            false, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
