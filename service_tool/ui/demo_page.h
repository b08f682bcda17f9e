#pragma once

#include "ui/demo_simulation.h"

#include <QTimer>
#include <QWidget>
#include <array>
#include <map>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QSlider;

namespace kiv::ui {

class DemoPictureWidget;
class UserDialogs;

// TabSheet3, "Demo": the unit's fan logic simulated on screen, without any device.
class DemoPage : public QWidget {
    Q_OBJECT
public:
    DemoPage(UserDialogs& dialogs, QWidget* parent = nullptr);

    DemoSimulation& simulation() { return simulation_; }

    // buildWindow: the filter alarm threshold from the edit's design text.
    void takeFilterTimeAlarm();

    void simulationStep();
    void runningHour();
    void filterHoldElapsed();
    void alarmBlink();
    void takeFilterAlarm();  // "Filter"
    void saveDemoSettings(); // demo save
    void loadDemoSettings(); // demo load

    QTimer hourTimer;       // Timer3
    QTimer filterHoldTimer; // Timer4
    QTimer blinkTimer;      // Timer5
    QTimer stepTimer;       // Timer6

private:
    void buildSpeedGroup(const QString& name, const QString& title, int x, int y,
                         const std::array<const char*, 6>& bars,
                         const std::array<const char*, 6>& labels,
                         const std::array<int, 6>& positions, const QString& progressName,
                         const QString& speedName);
    void buildAirParameters();
    void buildCurrentStatus();
    void buildHardwareConfig();
    void buildControl();
    void buildPanel(QWidget* parent);

    DemoControls readControls() const;
    void showControls(const DemoControls& controls);
    // Shows what the model says: pictures, status texts, speeds and which timers run.
    void showSimulation();
    std::optional<int> filterTimeAlarm();
    QSlider* bar(const char* name) const;
    QLabel* label(const char* name) const;

    UserDialogs& dialogs_;
    DemoSimulation simulation_;
    std::map<QString, QSlider*> bars_;
    std::map<QString, QLabel*> labels_;
    std::map<DemoPicture, DemoPictureWidget*> pictures_;
    QProgressBar* inflowProgress_ = nullptr;  // ProgressBar3
    QProgressBar* outflowProgress_ = nullptr; // ProgressBar4
    QCheckBox* forceIn_ = nullptr;
    QCheckBox* alarm_ = nullptr;
    QCheckBox* bypass_ = nullptr;
    QLineEdit* filterTimeAlarm_ = nullptr;
};

} // namespace kiv::ui
