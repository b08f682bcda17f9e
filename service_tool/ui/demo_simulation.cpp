/*
 * Models a ventilation unit's panel and fans without widgets or timers of its own. Presses change
 * the speed mode, the bypass state and the picture flags at once, while a simulation step turns
 * the control positions into fan speeds, status texts and flags for a caller to read. Hour
 * counting, the filter hold and blinking are separate calls that do not check those flags
 * themselves. The closing functions convert bar positions to and from a settings record.
 */
#include "ui/demo_simulation.h"

#include <algorithm>

namespace kiv::ui {

namespace {
const QString Degrees = QStringLiteral("\u00B0C");

// Needed because a boosted speed grows with each step and would otherwise pass 3600.
int clampRpm(int rpm) {
    return std::clamp(rpm, 0, 3600);
}

QString rpm(int value) {
    return QString::number(value) + QStringLiteral(" Rpm");
}
} // namespace

// The bars have 0 at the top, so a lower position means a faster fan: 0 gives 3600, 60 gives 1440
// and 100 gives 0.
int demoSpeedRpm(int position) {
    return (100 - position) * 36;
}
int demoTemperature(int position) {
    return -position;
}
int demoHumidity(int position) {
    return 110 - position;
}
int demoFrostThreshold(int position) {
    return 31 - position;
}

DemoSimulation::DemoSimulation() {
    for (auto picture : {DemoPicture::Image1, DemoPicture::Image2, DemoPicture::Image3,
                         DemoPicture::Image4, DemoPicture::Image5, DemoPicture::Image6})
        show(picture, true);
}

bool DemoSimulation::visible(DemoPicture picture) const {
    return visible_[static_cast<int>(picture)];
}

// The enum value is used directly as the index; numbering starts at 1, so slot 0 stays unused.
void DemoSimulation::show(DemoPicture picture, bool shown) {
    visible_[static_cast<int>(picture)] = shown;
}

QString DemoSimulation::filterHoursText() const {
    // The reset text carries a blank that the counting text does not.
    return filterHoursReset_ ? QStringLiteral("0 H") : QString::number(filterHours_) + 'H';
}

// Each plain picture and its lit twin are set as opposites, so choosing a speed also puts out the
// one lit before.
void DemoSimulation::selectSpeed(int speed) {
    settings.Cur_S = speed;
    const DemoPicture plain[] = {DemoPicture::Image1, DemoPicture::Image2, DemoPicture::Image3};
    const DemoPicture lit[] = {DemoPicture::Image7, DemoPicture::Image8, DemoPicture::Image9};
    for (int i = 0; i < 3; ++i) {
        show(lit[i], i + 1 == speed);
        show(plain[i], i + 1 != speed);
    }
}

void DemoSimulation::pressSpeed1() {
    selectSpeed(1);
}
void DemoSimulation::pressSpeed2() {
    selectSpeed(2);
}
void DemoSimulation::pressSpeed3() {
    selectSpeed(3);
}

// Pressing a lit speed falls back to mode 0, whose speed comes from the first mode bar and need
// not be zero.
void DemoSimulation::pressLitSpeed1() {
    settings.Cur_S = 0;
    show(DemoPicture::Image7, false);
    show(DemoPicture::Image1, true);
}

void DemoSimulation::pressLitSpeed2() {
    settings.Cur_S = 0;
    show(DemoPicture::Image2, true);
    show(DemoPicture::Image8, false);
}

void DemoSimulation::pressLitSpeed3() {
    settings.Cur_S = 0;
    show(DemoPicture::Image3, true);
    show(DemoPicture::Image9, false);
}

// Opening the bypass while none is fitted stops the inflow fan from the next step until the bypass
// is closed.
void DemoSimulation::openBypass() {
    settings.B_P = 1;
    show(DemoPicture::Image11, true);
    show(DemoPicture::Image5, false);
    inflowOff_ = !bypassFitted_;
}

void DemoSimulation::closeBypass() {
    settings.B_P = 0;
    show(DemoPicture::Image5, true);
    show(DemoPicture::Image11, false);
    inflowOff_ = false;
}

// A visible alarm picture is enough, so the reset still works if the limit was raised after the
// alarm appeared.
void DemoSimulation::pressFilter() {
    if (filterHours_ > settings.Time_Al || visible(DemoPicture::Image10))
        filterResetHeld_ = true;
}

void DemoSimulation::releaseFilter() {
    filterResetHeld_ = false;
}

void DemoSimulation::runningHour() {
    ++filterHours_;
    filterHoursReset_ = false;
}

void DemoSimulation::filterHoldElapsed() {
    filterHours_ = 0;
    filterHoursReset_ = true;
    show(DemoPicture::Image10, false);
    show(DemoPicture::Image4, true);
}

void DemoSimulation::alarmBlink() {
    show(DemoPicture::Image12, !visible(DemoPicture::Image12));
    show(DemoPicture::Image6, !visible(DemoPicture::Image6));
}

// Both fans share the ramp, inflow first. With both targets at 1800, slower fans and a ramp of 0,
// the first step gives 1800 and 1900, the next 2000 and 2200.
int DemoSimulation::boosted(int current, int targetPosition) {
    const int target = demoSpeedRpm(targetPosition);
    const int next = current > target ? current + rampStep_ : target + rampStep_;
    rampStep_ += 100;
    return clampRpm(next);
}

void DemoSimulation::simulationStep(const DemoControls& c) {
    if (c.alarm) {
        alarmBlinking_ = true;
    } else {
        alarmBlinking_ = false;
        show(DemoPicture::Image12, false);
        show(DemoPicture::Image6, true);
    }

    const int humidity = demoHumidity(c.humidity);
    const int humidityThreshold = demoHumidity(c.humidityThreshold);
    const int temperature = demoTemperature(c.temperature);
    const int frostThreshold = demoFrostThreshold(c.frostThreshold);
    // The ramp restarts only below the threshold; at equality the boost stops but the ramp keeps
    // its value.
    if (humidity < humidityThreshold)
        rampStep_ = 0;

    const int mode = settings.Cur_S;
    // Guards the four-entry mode arrays; with any other mode both fans keep their last speeds.
    if (mode >= 0 && mode <= 3) {
        const int modeIn = demoSpeedRpm(c.inflowMode[mode]);
        const int modeOut = demoSpeedRpm(c.outflowMode[mode]);
        const int forcedIn = demoSpeedRpm(c.inflowForced);
        const int forcedOut = demoSpeedRpm(c.outflowForced);
        const bool boost = humidity > humidityThreshold;

        // Order sets priority: a stop or frost beats the humidity boost, which beats forced speed.
        // Forced speed can only raise the mode's speed.
        if (inflowOff_ || temperature < frostThreshold)
            inflow_ = 0;
        else if (boost)
            inflow_ = boosted(inflow_, c.inflowHumid);
        else if (c.forceIn && forcedIn > modeIn)
            inflow_ = clampRpm(forcedIn);
        else
            inflow_ = clampRpm(modeIn);

        // Outflow has no frost or bypass stop, so it keeps running when inflow is held at 0.
        if (boost)
            outflow_ = boosted(outflow_, c.outflowHumid);
        else if (c.forceIn && forcedOut > modeOut)
            outflow_ = clampRpm(forcedOut);
        else
            outflow_ = clampRpm(modeOut);
    }

    status_.inflow = rpm(inflow_);
    status_.outflow = rpm(outflow_);
    status_.temperature = QString::number(temperature) + Degrees;
    // Integer division and remainder give one decimal: humidity 45 reads "4,5 V".
    status_.voltage = QStringLiteral("%1,%2 V").arg(humidity / 10).arg(humidity % 10);
    status_.forceIn = c.forceIn ? QStringLiteral("Close") : QStringLiteral("Open");
    status_.frostThreshold = QString::number(frostThreshold) + Degrees;

    if (c.bypassFitted) {
        status_.bypass = settings.B_P == 1 ? QStringLiteral("Open") : QStringLiteral("Close");
        bypassFitted_ = true;
        bypassWasOn_ = true;
    } else {
        status_.bypass = QStringLiteral("None");
        bypassFitted_ = false;
        bypassWasOff_ = true;
    }
    // The two latches make each change of the fitted state act once, so later presses on the
    // damper are not overridden. A bypass fitted from the first step is not opened by this.
    if (!bypassFitted_ && bypassWasOn_) {
        closeBypass();
        bypassWasOn_ = false;
    }
    if (bypassFitted_ && bypassWasOff_) {
        openBypass();
        bypassWasOff_ = false;
    }

    filterCounting_ = inflow_ > 0 || outflow_ > 0;
    // The limit itself raises no alarm: with a limit of 5, it appears at hour 6.
    if (filterHours_ > settings.Time_Al) {
        show(DemoPicture::Image10, true);
        show(DemoPicture::Image4, false);
    }
}

} // namespace kiv::ui

namespace kiv::ui {

namespace {
using Field = std::int32_t ControllerSettings::*;
// The index is the speed mode, so the order must match the mode arrays in the controls.
constexpr std::array<Field, 4> InflowModeFields{
    &ControllerSettings::PWM_IN_0, &ControllerSettings::PWM_IN_1, &ControllerSettings::PWM_IN_2,
    &ControllerSettings::PWM_IN_3};
constexpr std::array<Field, 4> OutflowModeFields{
    &ControllerSettings::PWM_OUT_0, &ControllerSettings::PWM_OUT_1, &ControllerSettings::PWM_OUT_2,
    &ControllerSettings::PWM_OUT_3};

int dutyFromPosition(int position) {
    return 1000 - 10 * position;
}
// Loaded files are not range-checked, so the arithmetic must not overflow.
int clampedPosition(long long position, int low, int high) {
    return static_cast<int>(std::clamp<long long>(position, low, high));
}
// Division drops the remainder, so a duty of 405 becomes position 59 and would be saved as 410.
int positionFromDuty(int duty) {
    return clampedPosition((1000LL - duty) / 10, 0, 100);
}
} // namespace

void demoSettingsToRecord(const DemoControls& c, int filterTimeAlarm, ControllerSettings& prop) {
    for (std::size_t i = 0; i < 4; ++i) {
        prop.*InflowModeFields[i] = dutyFromPosition(c.inflowMode[i]);
        prop.*OutflowModeFields[i] = dutyFromPosition(c.outflowMode[i]);
    }
    prop.PWM_IN_F = dutyFromPosition(c.inflowForced);
    prop.PWM_OUT_F = dutyFromPosition(c.outflowForced);
    prop.T_Off = 31 - c.frostThreshold;
    prop.H_Lvl = 110 - c.humidityThreshold;
    prop.L_Time = filterTimeAlarm;
}

// The filter limit in L_Time is not returned here, and controls without a record field keep their
// values.
void demoSettingsFromRecord(const ControllerSettings& prop, DemoControls& c) {
    for (std::size_t i = 0; i < 4; ++i) {
        c.inflowMode[i] = positionFromDuty(prop.*InflowModeFields[i]);
        c.outflowMode[i] = positionFromDuty(prop.*OutflowModeFields[i]);
    }
    c.inflowForced = positionFromDuty(prop.PWM_IN_F);
    c.outflowForced = positionFromDuty(prop.PWM_OUT_F);
    c.frostThreshold = clampedPosition(31LL - prop.T_Off, 0, 30);
    // Positions 30 to 80 stand for thresholds 80 down to 30; a value outside lands on the nearest
    // end.
    c.humidityThreshold = clampedPosition(110LL - prop.H_Lvl, 30, 80);
}

} // namespace kiv::ui
