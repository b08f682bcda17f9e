#include "ui/demo_simulation.h"

#include <algorithm>

namespace kiv::ui {

namespace {
const QString Degrees = QStringLiteral("\u00B0C");

int clampRpm(int rpm) {
    return std::clamp(rpm, 0, 3600);
}

QString rpm(int value) {
    return QString::number(value) + QStringLiteral(" Rpm");
}
} // namespace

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

void DemoSimulation::show(DemoPicture picture, bool shown) {
    visible_[static_cast<int>(picture)] = shown;
}

QString DemoSimulation::filterHoursText() const {
    // The reset text carries a blank that the counting text does not.
    return filterHoursReset_ ? QStringLiteral("0 H") : QString::number(filterHours_) + 'H';
}

void DemoSimulation::selectSpeed(int speed) {
    Demo_Prop.Cur_S = speed;
    const DemoPicture plain[] = {DemoPicture::Image1, DemoPicture::Image2, DemoPicture::Image3};
    const DemoPicture lit[] = {DemoPicture::Image7, DemoPicture::Image8, DemoPicture::Image9};
    for (int i = 0; i < 3; ++i) {
        show(lit[i], i + 1 == speed);
        show(plain[i], i + 1 != speed);
    }
}

void DemoSimulation::Image1Click() {
    selectSpeed(1);
}
void DemoSimulation::Image2Click() {
    selectSpeed(2);
}
void DemoSimulation::Image3Click() {
    selectSpeed(3);
}

void DemoSimulation::Image7Click() {
    Demo_Prop.Cur_S = 0;
    show(DemoPicture::Image7, false);
    show(DemoPicture::Image1, true);
}

void DemoSimulation::Image8Click() {
    Demo_Prop.Cur_S = 0;
    show(DemoPicture::Image2, true);
    show(DemoPicture::Image8, false);
}

void DemoSimulation::Image9Click() {
    Demo_Prop.Cur_S = 0;
    show(DemoPicture::Image3, true);
    show(DemoPicture::Image9, false);
}

void DemoSimulation::Image5Click() {
    Demo_Prop.B_P = 1;
    show(DemoPicture::Image11, true);
    show(DemoPicture::Image5, false);
    Demo_Inflow_Off = !Demo_Bypass_Fitted;
}

void DemoSimulation::Image11Click() {
    Demo_Prop.B_P = 0;
    show(DemoPicture::Image5, true);
    show(DemoPicture::Image11, false);
    Demo_Inflow_Off = false;
}

void DemoSimulation::Image10MouseDown() {
    if (filterHours_ > Demo_Prop.Time_Al || visible(DemoPicture::Image10))
        timer4_ = true;
}

void DemoSimulation::Image10MouseUp() {
    timer4_ = false;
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

int DemoSimulation::boosted(int current, int targetPosition) {
    const int target = demoSpeedRpm(targetPosition);
    const int next = current > target ? current + Demo_Ramp_Step : target + Demo_Ramp_Step;
    Demo_Ramp_Step += 100;
    return clampRpm(next);
}

void DemoSimulation::simulationStep(const DemoControls& c) {
    if (c.alarm) {
        timer5_ = true;
    } else {
        timer5_ = false;
        show(DemoPicture::Image12, false);
        show(DemoPicture::Image6, true);
    }

    const int humidity = demoHumidity(c.humidity);
    const int humidityThreshold = demoHumidity(c.humidityThreshold);
    const int temperature = demoTemperature(c.temperature);
    const int frostThreshold = demoFrostThreshold(c.frostThreshold);
    if (humidity < humidityThreshold)
        Demo_Ramp_Step = 0;

    const int mode = Demo_Prop.Cur_S;
    if (mode >= 0 && mode <= 3) {
        const int modeIn = demoSpeedRpm(c.inflowMode[mode]);
        const int modeOut = demoSpeedRpm(c.outflowMode[mode]);
        const int forcedIn = demoSpeedRpm(c.inflowForced);
        const int forcedOut = demoSpeedRpm(c.outflowForced);
        const bool boost = humidity > humidityThreshold;

        if (Demo_Inflow_Off || temperature < frostThreshold)
            inflow_ = 0;
        else if (boost)
            inflow_ = boosted(inflow_, c.inflowHumid);
        else if (c.forceIn && forcedIn > modeIn)
            inflow_ = clampRpm(forcedIn);
        else
            inflow_ = clampRpm(modeIn);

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
    status_.voltage = QStringLiteral("%1,%2 V").arg(humidity / 10).arg(humidity % 10);
    status_.forceIn = c.forceIn ? QStringLiteral("Close") : QStringLiteral("Open");
    status_.frostThreshold = QString::number(frostThreshold) + Degrees;

    if (c.bypassFitted) {
        status_.bypass = Demo_Prop.B_P == 1 ? QStringLiteral("Open") : QStringLiteral("Close");
        Demo_Bypass_Fitted = true;
        Demo_Bypass_Was_On = true;
    } else {
        status_.bypass = QStringLiteral("None");
        Demo_Bypass_Fitted = false;
        Demo_Bypass_Was_Off = true;
    }
    if (!Demo_Bypass_Fitted && Demo_Bypass_Was_On) {
        Image11Click();
        Demo_Bypass_Was_On = false;
    }
    if (Demo_Bypass_Fitted && Demo_Bypass_Was_Off) {
        Image5Click();
        Demo_Bypass_Was_Off = false;
    }

    timer3_ = inflow_ > 0 || outflow_ > 0;
    if (filterHours_ > Demo_Prop.Time_Al) {
        show(DemoPicture::Image10, true);
        show(DemoPicture::Image4, false);
    }
}

} // namespace kiv::ui

namespace kiv::ui {

namespace {
using Field = std::int32_t ControllerSettings::*;
constexpr std::array<Field, 4> InflowModeFields{&ControllerSettings::PWM_IN_0, &ControllerSettings::PWM_IN_1,
                                                &ControllerSettings::PWM_IN_2, &ControllerSettings::PWM_IN_3};
constexpr std::array<Field, 4> OutflowModeFields{&ControllerSettings::PWM_OUT_0, &ControllerSettings::PWM_OUT_1,
                                                 &ControllerSettings::PWM_OUT_2, &ControllerSettings::PWM_OUT_3};

int dutyFromPosition(int position) {
    return 1000 - 10 * position;
}
// Loaded files are not range-checked, so the arithmetic must not overflow.
int clampedPosition(long long position, int low, int high) {
    return static_cast<int>(std::clamp<long long>(position, low, high));
}
int positionFromDuty(int duty) {
    return clampedPosition((1000LL - duty) / 10, 0, 100);
}
} // namespace

void Demo_Settings_To_Prop(const DemoControls& c, int filterTimeAlarm, ControllerSettings& prop) {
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

void Demo_Settings_From_Prop(const ControllerSettings& prop, DemoControls& c) {
    for (std::size_t i = 0; i < 4; ++i) {
        c.inflowMode[i] = positionFromDuty(prop.*InflowModeFields[i]);
        c.outflowMode[i] = positionFromDuty(prop.*OutflowModeFields[i]);
    }
    c.inflowForced = positionFromDuty(prop.PWM_IN_F);
    c.outflowForced = positionFromDuty(prop.PWM_OUT_F);
    c.frostThreshold = clampedPosition(31LL - prop.T_Off, 0, 30);
    c.humidityThreshold = clampedPosition(110LL - prop.H_Lvl, 30, 80);
}

} // namespace kiv::ui
