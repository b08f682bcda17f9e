/*
 * Checks the count of silent ticks that decides when a link is lost, by calling watchdogTick
 * directly on a LinkStatus, so no timer or real time is involved. A linkState of 2 stands for an
 * answer since the last tick; the tick lowers it to 1 and zeroes the count. Without a new answer
 * each tick adds one, and the tenth clears the link and returns an outcome that depends on the
 * page.
 */
#include "link/link_state.h"

#include <gtest/gtest.h>

#include <ostream>

namespace talso::link {
namespace {

// Returns the outcome of the last tick only; those before it are dropped. Callers therefore also
// check silenceTicks, because a loss on an earlier tick would have set the count back to zero.
WatchdogOutcome tickTimes(LinkStatus& status, int ticks, Page page) {
    WatchdogOutcome last = WatchdogOutcome::None;
    for (int i = 0; i < ticks; ++i) {
        last = watchdogTick(status, page);
    }
    return last;
}

// Lowering 2 to 1 uses the answer up: unless another arrives, the next tick counts as silent.
TEST(Watchdog, ParameterSinceLastTickKeepsLinkAndClearsSilence) {
    LinkStatus status;
    status.linkState = 2;
    status.linkUp = 1;
    status.silenceTicks = 7;
    EXPECT_EQ(watchdogTick(status, Page::Home), WatchdogOutcome::None);
    EXPECT_EQ(status.linkState, 1);
    EXPECT_EQ(status.silenceTicks, 0);
    EXPECT_EQ(status.linkUp, 1);
}

TEST(Watchdog, NineSilentTicksOnlyCount) {
    LinkStatus status;
    status.linkState = 1;
    status.linkUp = 1;
    EXPECT_EQ(tickTimes(status, 9, Page::Home), WatchdogOutcome::None);
    EXPECT_EQ(status.silenceTicks, 9);
    EXPECT_EQ(status.linkState, 1);
    EXPECT_EQ(status.linkUp, 1);
}

// Eighteen silent ticks pass in all, yet the link holds, because the answer between the two runs
// of nine sets the count to 0. The final count is 9, not 18.
TEST(Watchdog, AnswerBeforeTenthTickStartsCountingAgain) {
    LinkStatus status;
    status.linkState = 1;
    tickTimes(status, 9, Page::Home);
    status.linkState = 2;
    watchdogTick(status, Page::Home);
    EXPECT_EQ(tickTimes(status, 9, Page::Home), WatchdogOutcome::None);
    EXPECT_EQ(status.silenceTicks, 9);
}

// Starting from 8, the first tick makes 9 and keeps the link, and the second makes 10 and loses
// it.
TEST(Watchdog, WifiPresetLosesLinkOnSecondTick) {
    LinkStatus status;
    status.linkState = 1;
    status.silenceTicks = 8;
    EXPECT_EQ(watchdogTick(status, Page::Home), WatchdogOutcome::None);
    EXPECT_EQ(watchdogTick(status, Page::Home), WatchdogOutcome::ShowNoConnection);
}

// The limit must be tested as "ten or more". With a test for exactly ten, a count that starts at
// 200 would step past it and the link would not be lost on this tick.
TEST(Watchdog, PresetBeyondTenStillLosesLink) {
    LinkStatus status;
    status.silenceTicks = 200;
    EXPECT_EQ(watchdogTick(status, Page::Home), WatchdogOutcome::ShowNoConnection);
    EXPECT_EQ(status.silenceTicks, 0);
}

TEST(Watchdog, ChoosingAConnectionStartsTheLinkOver) {
    LinkStatus status;
    status.linkState = 2;
    status.linkUp = 1;
    status.silenceTicks = 5;
    status.resetForNewConnection();
    EXPECT_EQ(status.linkState, 0);
    EXPECT_EQ(status.linkUp, 0);
    EXPECT_EQ(status.silenceTicks, 0);
}

struct LostLinkCase {
    const char* name;
    Page page;
    WatchdogOutcome outcome;
};

void PrintTo(const LostLinkCase& c, std::ostream* os) {
    *os << c.name;
}

class WatchdogLostLink : public ::testing::TestWithParam<LostLinkCase> {};

// The link fields are cleared on every listed page; only the outcome differs.
TEST_P(WatchdogLostLink, TenthSilentTickClearsLinkAndAsksForOverlayOnListedPages) {
    LinkStatus status;
    status.linkState = 1;
    status.linkUp = 1;
    EXPECT_EQ(tickTimes(status, 10, GetParam().page), GetParam().outcome);
    EXPECT_EQ(status.linkState, 0);
    EXPECT_EQ(status.linkUp, 0);
    EXPECT_EQ(status.silenceTicks, 0);
}

// List and Information expect LinkLost, the outcome without the overlay. A page moved between the
// two groups needs its row changed here.
INSTANTIATE_TEST_SUITE_P(
    Pages, WatchdogLostLink,
    ::testing::Values(
        LostLinkCase{"Home", Page::Home, WatchdogOutcome::ShowNoConnection},
        LostLinkCase{"Modes", Page::Modes, WatchdogOutcome::ShowNoConnection},
        LostLinkCase{"Timers", Page::Timers, WatchdogOutcome::ShowNoConnection},
        LostLinkCase{"Firmware", Page::EngineerFirmware, WatchdogOutcome::ShowNoConnection},
        LostLinkCase{"WifiSettings", Page::QuickSetupStep3, WatchdogOutcome::ShowNoConnection},
        LostLinkCase{"Sensors", Page::Sensors, WatchdogOutcome::ShowNoConnection},
        LostLinkCase{"Reset", Page::RestoreToFactory, WatchdogOutcome::ShowNoConnection},
        LostLinkCase{"List", Page::List, WatchdogOutcome::LinkLost},
        LostLinkCase{"Information", Page::Information, WatchdogOutcome::LinkLost}));

} // namespace
} // namespace talso::link
