/*
 * Drives the demo page's simulation without a window: a test sets bar positions and switches in
 * the controls, presses buttons on the simulation, steps it, then reads fan speeds, status texts
 * and visible pictures. Button presses change the pictures at once, while bars and switches take
 * effect at the next simulationStep, so a change of the controls is followed by run() before its
 * result is checked. The last two tests leave the simulation out and check the conversion between
 * bar positions and a controller record.
 */
#include "ui/demo_simulation.h"

#include <gtest/gtest.h>
#include <vector>

namespace kiv::ui {
namespace {

// Positions for a wanted speed, humidity or threshold, as the page's bars hold them.
int speedPosition(int percent) {
    // The bar runs backwards: 40 % is held as position 60. The tests below expect 36 Rpm per
    // percent, so that position gives 1440 Rpm.
    return 100 - percent;
}
int humidityPosition(int percent) {
    // Measured humidity and its threshold share this scale: 80 % is position 30 and 60 % is
    // position 50, so the wetter reading has the smaller position.
    return 110 - percent;
}

// GoogleTest builds a new fixture for every test, so no ramp step, filter hours or lit button
// carries over from one test to the next.
class DemoSimulationTest : public ::testing::Test {
protected:
    // Records one {inflow, outflow} pair per step, taken after the step. The controls are read as
    // they stand at the call, so a test changes them between two runs.
    std::vector<std::pair<int, int>> run(int ticks) {
        std::vector<std::pair<int, int>> speeds;
        for (int i = 0; i < ticks; ++i) {
            sim.simulationStep(controls);
            speeds.emplace_back(sim.inflowRpm(), sim.outflowRpm());
        }
        return speeds;
    }

    DemoSimulation sim;
    DemoControls controls;
};

TEST_F(DemoSimulationTest, StartsWithFansStillAndTheFilterCounterStopped) {
    sim.settings.Time_Al = 2160;
    run(1);
    EXPECT_EQ(sim.inflowRpm(), 0);
    EXPECT_EQ(sim.outflowRpm(), 0);
    EXPECT_FALSE(sim.filterCounting());
    EXPECT_EQ(sim.filterHoursText().toStdString(), "0 H");
    EXPECT_EQ(sim.status().bypass.toStdString(), "Close");
    EXPECT_EQ(sim.status().voltage.toStdString(), "3,0 V");
    EXPECT_EQ(sim.status().frostThreshold.toStdString(), "3\u00B0C");
}

TEST_F(DemoSimulationTest, ModeOneRunsTheInflowAtItsSpeed) {
    // The bar of mode 1 alone is moved, so 40 * 36 = 1440 Rpm can come only from that entry.
    controls.inflowMode[1] = speedPosition(40);
    sim.pressSpeed1();
    run(1);
    EXPECT_EQ(sim.status().inflow.toStdString(), "1440 Rpm");
    EXPECT_TRUE(sim.visible(DemoPicture::Image7));
    EXPECT_FALSE(sim.visible(DemoPicture::Image1));
    EXPECT_TRUE(sim.filterCounting());
}

TEST_F(DemoSimulationTest, SpeedButtonsLightOneAtATimeAndTheLitOneReturnsToModeZero) {
    // No step runs in this test: the pictures have to follow the presses by themselves.
    sim.pressSpeed3();
    sim.pressSpeed2();
    EXPECT_EQ(sim.settings.Cur_S, 2);
    EXPECT_TRUE(sim.visible(DemoPicture::Image8));
    EXPECT_FALSE(sim.visible(DemoPicture::Image9));
    EXPECT_TRUE(sim.visible(DemoPicture::Image3));
    sim.pressLitSpeed2();
    EXPECT_EQ(sim.settings.Cur_S, 0);
    EXPECT_TRUE(sim.visible(DemoPicture::Image2));
    EXPECT_FALSE(sim.visible(DemoPicture::Image8));
}

TEST_F(DemoSimulationTest, BoostRampsBothFansFromTheirHumiditySpeedsToFullSpeed) {
    controls.humidity = humidityPosition(80);
    controls.humidityThreshold = humidityPosition(60);
    controls.inflowHumid = speedPosition(50);
    controls.outflowHumid = speedPosition(50);
    // Both fans start from 50 %, 1800 Rpm, and share one step that grows by 100 after each fan has
    // added it. The first tick adds 0 and 100, the second 200 and 300, the third 400 and 500, the
    // fourth 600 and 700. The fifth would reach 3800 and 4300, so both are capped at 3600.
    const std::vector<std::pair<int, int>> expected{
        {1800, 1900}, {2000, 2200}, {2400, 2700}, {3000, 3400}, {3600, 3600}};
    EXPECT_EQ(run(5), expected);
}

TEST_F(DemoSimulationTest, HumidityAtTheThresholdKeepsTheRampStepForTheNextBoost) {
    controls.humidityThreshold = humidityPosition(60);
    controls.inflowHumid = speedPosition(50);
    controls.outflowHumid = speedPosition(50);
    controls.humidity = humidityPosition(80);
    run(2); // the step has reached 400
    controls.humidity = humidityPosition(60);
    run(1); // neither boost nor reset: mode 0 speeds
    EXPECT_EQ(sim.inflowRpm(), 0);
    controls.humidity = humidityPosition(80);
    run(1);
    // The ramp starts again from the humidity speed, but with the step kept at 400, so the first
    // boosted tick gives 2200 and not 1800.
    EXPECT_EQ(sim.inflowRpm(), 1800 + 400);
    controls.humidity = humidityPosition(40);
    run(1); // below: the step is reset
    controls.humidity = humidityPosition(80);
    run(1);
    EXPECT_EQ(sim.inflowRpm(), 1800);
}

TEST_F(DemoSimulationTest, FrostStopsOnlyTheInflow) {
    controls.inflowMode[0] = speedPosition(50);
    controls.outflowMode[0] = speedPosition(50);
    controls.temperature = 10; // -10 °C
    // Both fans are set to 50 %. At -10 °C, below the 3 °C threshold the simulation starts with,
    // the inflow drops to 0 while the outflow keeps its 1800 Rpm.
    run(1);
    EXPECT_EQ(sim.inflowRpm(), 0);
    EXPECT_EQ(sim.outflowRpm(), 1800);
}

TEST_F(DemoSimulationTest, ForcedInflowRaisesOnlyToAHigherForcedSpeed) {
    controls.inflowMode[0] = speedPosition(50);
    controls.outflowMode[0] = speedPosition(50);
    controls.forceIn = true;
    controls.inflowForced = speedPosition(30);
    controls.outflowForced = speedPosition(70);
    run(1);
    // Forcing takes the higher of the two speeds. The inflow keeps its 50 % because 30 % is lower;
    // the outflow goes from 50 % to 70 %, 2520 Rpm, although the switch set is the inflow's.
    EXPECT_EQ(sim.inflowRpm(), 1800);
    EXPECT_EQ(sim.outflowRpm(), 70 * 36);
    EXPECT_EQ(sim.status().forceIn.toStdString(), "Close");
}

TEST_F(DemoSimulationTest, DamperWithoutBypassStopsTheInflowUntilPressedAgain) {
    controls.inflowMode[0] = speedPosition(50);
    controls.bypassFitted = false;
    run(1);
    // With no bypass fitted the press still swaps the picture at once, but the inflow stops only
    // with the next step.
    sim.openBypass();
    EXPECT_TRUE(sim.visible(DemoPicture::Image11));
    run(1);
    EXPECT_EQ(sim.inflowRpm(), 0);
    EXPECT_EQ(sim.status().bypass.toStdString(), "None");
    sim.closeBypass();
    run(1);
    EXPECT_EQ(sim.inflowRpm(), 1800);
}

TEST_F(DemoSimulationTest, UncheckingBypassClosesTheDamperAndCheckingItReopensIt) {
    run(1);
    sim.openBypass();
    run(1);
    EXPECT_EQ(sim.status().bypass.toStdString(), "Open");
    // Taking the bypass away clears B_P, yet the simulation remembers that the damper was open:
    // fitting it again sets B_P back to 1 without another press.
    controls.bypassFitted = false;
    run(1);
    EXPECT_EQ(sim.settings.B_P, 0);
    EXPECT_TRUE(sim.visible(DemoPicture::Image5));
    controls.bypassFitted = true;
    run(1);
    EXPECT_EQ(sim.settings.B_P, 1);
    EXPECT_TRUE(sim.visible(DemoPicture::Image11));
}

TEST_F(DemoSimulationTest, FilterAlarmAfterTheThresholdAndHoldingResetsTheCounter) {
    sim.settings.Time_Al = 2160;
    // The fans stand still here, and the hours count all the same: runningHour() adds an hour
    // whether or not filterCounting() is true.
    for (int i = 0; i < 2160; ++i)
        sim.runningHour();
    run(1);
    // The alarm needs more hours than Time_Al: 2160 hours leave it off, 2161 raise it at the next
    // step.
    EXPECT_FALSE(sim.visible(DemoPicture::Image10));
    // Without an alarm a press does not start the hold, so the counter cannot be reset early.
    sim.pressFilter();
    EXPECT_FALSE(sim.filterResetHeld());
    sim.runningHour();
    EXPECT_EQ(sim.filterHoursText().toStdString(), "2161H");
    run(1);
    EXPECT_TRUE(sim.visible(DemoPicture::Image10));
    EXPECT_FALSE(sim.visible(DemoPicture::Image4));

    sim.pressFilter();
    EXPECT_TRUE(sim.filterResetHeld());
    // The end of the hold clears the hours and puts the pictures back without a step. The hold
    // itself lasts until the button is released.
    sim.filterHoldElapsed();
    EXPECT_EQ(sim.filterHours(), 0);
    EXPECT_EQ(sim.filterHoursText().toStdString(), "0 H");
    EXPECT_FALSE(sim.visible(DemoPicture::Image10));
    EXPECT_TRUE(sim.visible(DemoPicture::Image4));
    sim.releaseFilter();
    EXPECT_FALSE(sim.filterResetHeld());
}

TEST_F(DemoSimulationTest, AlarmBlinksTheTriangleAndStopsWithTheRedOneHidden) {
    controls.alarm = true;
    run(1);
    EXPECT_TRUE(sim.alarmBlinking());
    // One blink swaps the two pictures. Ending the alarm in this phase shows that the step
    // restores Image6 and does not just leave the blink where it stopped.
    sim.alarmBlink();
    EXPECT_TRUE(sim.visible(DemoPicture::Image12));
    EXPECT_FALSE(sim.visible(DemoPicture::Image6));
    controls.alarm = false;
    run(1);
    EXPECT_FALSE(sim.alarmBlinking());
    EXPECT_FALSE(sim.visible(DemoPicture::Image12));
    EXPECT_TRUE(sim.visible(DemoPicture::Image6));
}

TEST_F(DemoSimulationTest, AnUnknownModeFreezesTheSpeeds) {
    controls.inflowMode[0] = speedPosition(50);
    run(1);
    // Mode 5 has no speed bar. The bar of mode 0 moves to 10 %, which would give 360 Rpm, so an
    // unchanged 1800 shows that the old speed is held.
    sim.settings.Cur_S = 5;
    controls.inflowMode[0] = speedPosition(10);
    run(1);
    EXPECT_EQ(sim.inflowRpm(), 1800);
}

TEST(DemoSettings, RoundTripThroughARecordReturnsEverySavedBar) {
    DemoControls saved;
    saved.inflowMode = {10, 20, 30, 40};
    saved.outflowMode = {50, 60, 70, 80};
    saved.inflowForced = 5;
    saved.outflowForced = 95;
    saved.frostThreshold = 12;
    saved.humidityThreshold = 77;
    ControllerSettings prop;
    demoSettingsToRecord(saved, 1234, prop);
    // The record holds tenths of a percent: position 10 is 90 %, stored as 900. The frost
    // threshold is 31 - 12 = 19 and the humidity threshold 110 - 77 = 33.
    EXPECT_EQ(prop.PWM_IN_0, 900);
    EXPECT_EQ(prop.T_Off, 19);
    EXPECT_EQ(prop.H_Lvl, 33);
    EXPECT_EQ(prop.L_Time, 1234);

    DemoControls loaded;
    // A value set before loading, to show that the load leaves this bar alone.
    loaded.inflowHumid = 44;
    demoSettingsFromRecord(prop, loaded);
    EXPECT_EQ(loaded.inflowMode, saved.inflowMode);
    EXPECT_EQ(loaded.outflowMode, saved.outflowMode);
    EXPECT_EQ(loaded.inflowForced, saved.inflowForced);
    EXPECT_EQ(loaded.outflowForced, saved.outflowForced);
    EXPECT_EQ(loaded.frostThreshold, saved.frostThreshold);
    EXPECT_EQ(loaded.humidityThreshold, saved.humidityThreshold);
    EXPECT_EQ(loaded.inflowHumid, 44); // the humidity bars are not part of a file
}

TEST(DemoSettings, OutOfRangeFieldsLandAtTheBarsEnds) {
    ControllerSettings prop;
    // The smallest 32-bit value cannot be negated or subtracted from 31 within 32 bits, so the
    // conversion has to cope with it before limiting the result. H_Lvl 0 would be position 110 and
    // ends at 80.
    prop.PWM_IN_0 = std::numeric_limits<std::int32_t>::min();
    prop.PWM_OUT_0 = 70000;
    prop.T_Off = std::numeric_limits<std::int32_t>::min();
    prop.H_Lvl = 0;
    DemoControls loaded;
    demoSettingsFromRecord(prop, loaded);
    EXPECT_EQ(loaded.inflowMode[0], 100);
    EXPECT_EQ(loaded.outflowMode[0], 0);
    EXPECT_EQ(loaded.frostThreshold, 30);
    EXPECT_EQ(loaded.humidityThreshold, 80);
}

} // namespace
} // namespace kiv::ui
