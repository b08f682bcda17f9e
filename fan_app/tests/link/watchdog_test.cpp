#include "link/link_state.h"

#include <gtest/gtest.h>

#include <QString>

#include <ostream>

namespace talso::link {
namespace {

WatchdogOutcome TickTimes(LinkStatus& status, int ticks, const QString& page) {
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
    EXPECT_EQ(WatchdogTick(status, "Layout_Home"), WatchdogOutcome::None);
    EXPECT_EQ(status.LinkState, 1);
    EXPECT_EQ(status.SilenceTicks, 0);
    EXPECT_EQ(status.LinkUp, 1);
}

TEST(Watchdog, NineSilentTicksOnlyCount) {
    LinkStatus status;
    status.LinkState = 1;
    status.LinkUp = 1;
    EXPECT_EQ(TickTimes(status, 9, "Layout_Home"), WatchdogOutcome::None);
    EXPECT_EQ(status.SilenceTicks, 9);
    EXPECT_EQ(status.LinkState, 1);
    EXPECT_EQ(status.LinkUp, 1);
}

TEST(Watchdog, AnswerBeforeTenthTickStartsCountingAgain) {
    LinkStatus status;
    status.LinkState = 1;
    TickTimes(status, 9, "Layout_Home");
    status.LinkState = 2;
    WatchdogTick(status, "Layout_Home");
    EXPECT_EQ(TickTimes(status, 9, "Layout_Home"), WatchdogOutcome::None);
    EXPECT_EQ(status.SilenceTicks, 9);
}

TEST(Watchdog, WifiPresetLosesLinkOnSecondTick) {
    LinkStatus status;
    status.LinkState = 1;
    status.SilenceTicks = 8;
    EXPECT_EQ(WatchdogTick(status, "Layout_Home"), WatchdogOutcome::None);
    EXPECT_EQ(WatchdogTick(status, "Layout_Home"), WatchdogOutcome::ShowNoConnection);
}

TEST(Watchdog, PresetBeyondTenStillLosesLink) {
    LinkStatus status;
    status.SilenceTicks = 200;
    EXPECT_EQ(WatchdogTick(status, "Layout_Home"), WatchdogOutcome::ShowNoConnection);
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
    const char* page;
    WatchdogOutcome outcome;
};

void PrintTo(const LostLinkCase& c, std::ostream* os) {
    *os << c.page;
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
    ::testing::Values(LostLinkCase{"Layout_Home", WatchdogOutcome::ShowNoConnection},
                      LostLinkCase{"Layout_Modes", WatchdogOutcome::ShowNoConnection},
                      LostLinkCase{"Layout_Timers", WatchdogOutcome::ShowNoConnection},
                      LostLinkCase{"Layout_Engineer_Firmware", WatchdogOutcome::ShowNoConnection},
                      LostLinkCase{"Layout_Quick_setup_step_3", WatchdogOutcome::ShowNoConnection},
                      LostLinkCase{"Layout_Sensors", WatchdogOutcome::ShowNoConnection},
                      LostLinkCase{"Layout_Restore_to_factory", WatchdogOutcome::ShowNoConnection},
                      LostLinkCase{"Layout_List", WatchdogOutcome::LinkLost},
                      LostLinkCase{"Layout_Information", WatchdogOutcome::LinkLost}));

} // namespace
} // namespace talso::link
