#pragma once

#include "controller/controller_settings.h"

#include <QString>
#include <array>

// The Demo page's model of the ventilation unit, kept apart from the widgets so it can be
// driven tick by tick. Positions are those of the page's vertical track bars (0 at the top).
namespace kiv::ui {

// The pictures of the simulated control panel, numbered as on the page.
enum class DemoPicture {
    Image1 = 1, // speed I
    Image2,     // speed II
    Image3,     // speed III
    Image4,     // filter
    Image5,     // damper
    Image6,     // warning triangle
    Image7,     // speed I lit
    Image8,     // speed II lit
    Image9,     // speed III lit
    Image10,    // filter alarm
    Image11,    // damper lit (bypass open)
    Image12,    // alarm
};
inline constexpr int DemoPictureCount = 12;

// What the page's controls read at the moment of a simulation step.
struct DemoControls {
    std::array<int, 4> inflowMode{100, 60, 30, 0};  // TrackBar15, 14, 12, 13
    std::array<int, 4> outflowMode{100, 60, 30, 0}; // TrackBar20, 19, 17, 18
    int inflowForced = 0;                           // TrackBar16
    int inflowHumid = 0;                            // TrackBar24
    int outflowForced = 0;                          // TrackBar21
    int outflowHumid = 0;                           // TrackBar30
    int temperature = -20;                          // TrackBar23
    int humidity = 80;                              // TrackBar26
    int frostThreshold = 28;                        // TrackBar22
    int humidityThreshold = 50;                     // TrackBar25
    bool forceIn = false;                           // CheckBox3
    bool alarm = false;                             // CheckBox5
    bool bypassFitted = true;                       // CheckBox2
};

// Texts of the status block that a simulation step sets.
struct DemoStatus {
    QString inflow;         // Label47
    QString outflow;        // Label58
    QString temperature;    // Label68
    QString voltage;        // Label70
    QString forceIn;        // Label71
    QString frostThreshold; // Label76
    QString bypass;         // Label69
};

int demoSpeedRpm(int position);
int demoTemperature(int position);
int demoHumidity(int position);
int demoFrostThreshold(int position);

class DemoSimulation {
public:
    DemoSimulation();

    // Timer6: one simulation step.
    void simulationStep(const DemoControls& controls);
    // Timer3: one demo hour of running fans.
    void runningHour();
    // Timer4: the filter symbol held long enough.
    void filterHoldElapsed();
    // Timer5: the alarm blinks.
    void alarmBlink();

    // The technician's touches on the panel's pictures.
    void pressSpeed1();    // Image1
    void pressSpeed2();    // Image2
    void pressSpeed3();    // Image3
    void pressLitSpeed1(); // Image7
    void pressLitSpeed2(); // Image8
    void pressLitSpeed3(); // Image9
    void openBypass();     // Image5
    void closeBypass();    // Image11
    void pressFilter();    // Image10 pressed
    void releaseFilter();  // Image10 released

    bool visible(DemoPicture picture) const;
    int inflowRpm() const { return inflow_; }
    int outflowRpm() const { return outflow_; }
    int filterHours() const { return filterHours_; }
    QString filterHoursText() const;
    const DemoStatus& status() const { return status_; }

    bool filterCounting() const { return filterCounting_; }   // Timer3
    bool filterResetHeld() const { return filterResetHeld_; } // Timer4
    bool alarmBlinking() const { return alarmBlinking_; }     // Timer5

    ControllerSettings settings;

private:
    void show(DemoPicture picture, bool shown);
    void selectSpeed(int speed);
    int boosted(int current, int targetPosition);

    std::array<bool, DemoPictureCount + 1> visible_{};
    bool bypassFitted_ = false;
    bool inflowOff_ = false;
    bool bypassWasOn_ = false;
    bool bypassWasOff_ = false;
    int rampStep_ = 0;
    int inflow_ = 0;
    int outflow_ = 0;
    int filterHours_ = 0;
    bool filterHoursReset_ = true;
    bool filterCounting_ = false;
    bool filterResetHeld_ = false;
    bool alarmBlinking_ = false;
    DemoStatus status_;
};

} // namespace kiv::ui

namespace kiv::ui {

// The demo settings that a configuration file carries, between the page's bars and a record.
// The humidity bars (SH) are not part of it.
void demoSettingsToRecord(const DemoControls& controls, int filterTimeAlarm,
                          ControllerSettings& prop);
void demoSettingsFromRecord(const ControllerSettings& prop, DemoControls& controls);

} // namespace kiv::ui
