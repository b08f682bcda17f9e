#include "link/link_state.h"

#include <gtest/gtest.h>

#include <ostream>

namespace talso::link {
namespace {

WatchdogOutcome TickTimes(LinkStatus& status, int ticks, Page page) {
    WatchdogOutcome last = WatchdogOutcome::None;
    for (int i = 0; i < ticks; ++i) {
        last = WatchdogTick(status, page);
    }
    return last;
}

TEST(Watchdog, ParameterSinceLastTickKeepsLinkAndClearsSilence) {
    LinkStatus status;
    status.LinkState = 2;
    status.LinkUp = 1;
    status.SilenceTicks = 7;
    EXPECT_EQ(WatchdogTick(status, Page::Home), WatchdogOutcome::None);
    EXPECT_EQ(status.LinkState, 1);
    EXPECT_EQ(status.SilenceTicks, 0);
    EXPECT_EQ(status.LinkUp, 1);
}

TEST(Watchdog, NineSilentTicksOnlyCount) {
    LinkStatus status;
    status.LinkState = 1;
    status.LinkUp = 1;
    EXPECT_EQ(TickTimes(status, 9, Page::Home), WatchdogOutcome::None);
    EXPECT_EQ(status.SilenceTicks, 9);
    EXPECT_EQ(status.LinkState, 1);
    EXPECT_EQ(status.LinkUp, 1);
}

TEST(Watchdog, AnswerBeforeTenthTickStartsCountingAgain) {
    LinkStatus status;
    status.LinkState = 1;
    TickTimes(status, 9, Page::Home);
    status.LinkState = 2;
    WatchdogTick(status, Page::Home);
    EXPECT_EQ(TickTimes(status, 9, Page::Home), WatchdogOutcome::None);
    EXPECT_EQ(status.SilenceTicks, 9);
}

TEST(Watchdog, WifiPresetLosesLinkOnSecondTick) {
    LinkStatus status;
    status.LinkState = 1;
    status.SilenceTicks = 8;
    EXPECT_EQ(WatchdogTick(status, Page::Home), WatchdogOutcome::None);
    EXPECT_EQ(WatchdogTick(status, Page::Home), WatchdogOutcome::ShowNoConnection);
}

TEST(Watchdog, PresetBeyondTenStillLosesLink) {
    LinkStatus status;
    status.SilenceTicks = 200;
    EXPECT_EQ(WatchdogTick(status, Page::Home), WatchdogOutcome::ShowNoConnection);
    EXPECT_EQ(status.SilenceTicks, 0);
}

TEST(Watchdog, ChoosingAConnectionStartsTheLinkOver) {
    LinkStatus status;
    status.LinkState = 2;
    status.LinkUp = 1;
    status.SilenceTicks = 5;
    status.ResetForNewConnection();
    EXPECT_EQ(status.LinkState, 0);
    EXPECT_EQ(status.LinkUp, 0);
    EXPECT_EQ(status.SilenceTicks, 0);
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

TEST_P(WatchdogLostLink, TenthSilentTickClearsLinkAndAsksForOverlayOnListedPages) {
    LinkStatus status;
    status.LinkState = 1;
    status.LinkUp = 1;
    EXPECT_EQ(TickTimes(status, 10, GetParam().page), GetParam().outcome);
    EXPECT_EQ(status.LinkState, 0);
    EXPECT_EQ(status.LinkUp, 0);
    EXPECT_EQ(status.SilenceTicks, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, WatchdogLostLink,
    ::testing::Values(LostLinkCase{"Home", Page::Home, WatchdogOutcome::ShowNoConnection},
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
