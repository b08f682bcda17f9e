#pragma once

#include "controller/controller_settings.h"

#include <QTimer>
#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;

namespace kiv::ui {

// TabSheet2, "Control Mode": shows and edits the controller's configuration record. Every
// change goes into the record at once and is announced; the session writes it later.
class ControlModePage : public QWidget {
    Q_OBJECT
public:
    explicit ControlModePage(ControllerSettings& prop, QWidget* parent = nullptr);

    // Shows the record; a control whose shown value changes runs its change handler, which
    // announces no edit: the record already holds the value.
    void showRecord();
    // Greys the values while the controller does not answer.
    void showOnline(bool online);
    // "Write Config" only while there is a controller to store.
    void enableStore(bool enabled);
    bool storeEnabled() const;

    int pulseCount() const { return pulseCount_; }
    void selectFirstPulseCount();
    QPlainTextEdit* statusMemo() const { return statusMemo_; }
    void addStatusLine(const QString& line);
    void clearStatus();

    void startCalibration(); // "Start"
    void calibrationStep();
    void choosePulseCount(int index);

    // Timer7: one calibration step each 500 ms.
    QTimer calibrationTimer;

signals:
    void openConfigurationClicked();  // "Open Config"
    void saveConfigurationClicked();  // "Save Config"
    void storeConfigurationClicked(); // "Write Config", and the end of a calibration
    void resetFilterTimeClicked();    // "R"
    // The technician changed a setting in the record.
    void settingsEdited();

private:
    struct SpeedBar {
        QSlider* bar;
        QLabel* label;
        std::int32_t ControllerSettings::*field;
    };
    struct FanGroup {
        QProgressBar* progress;
        QLabel* speed;
    };

    FanGroup buildFanGroup(const QString& name, const QString& title, int x,
                           const std::array<const char*, 6>& bars,
                           const std::array<const char*, 6>& labels,
                           const std::array<std::int32_t ControllerSettings::*, 6>& fields,
                           const QString& progressName, const QString& speedName);
    void buildAirParameters();
    void buildCurrentStatus();
    void buildHardwareConfig();
    void buildErrorControl();
    void buildButtonsAndCalibration();

    void speedChanged(const SpeedBar& speed);
    void tempOffChanged();
    void humidityLevelChanged();
    void bypassInvertedChanged();
    void bypassEnabledChanged();
    void editChanged(QLineEdit* edit, std::int32_t ControllerSettings::*field, int scale);
    void markChanged();

    ControllerSettings& prop_;
    // While the record is shown, the change handlers announce no edit.
    bool showing_ = false;
    int pulseCount_ = 1;
    int calibrationTicks_ = 0;

    std::vector<SpeedBar> speedBars_;
    FanGroup inflow_{};
    FanGroup outflow_{};
    QSlider* tempOffBar_ = nullptr;       // TrackBar28
    QSlider* humidityLevelBar_ = nullptr; // TrackBar27
    QLabel* tempOffSetting_ = nullptr;
    QLabel* humiditySetting_ = nullptr;
    QLabel* filterTime_ = nullptr;
    QLabel* temperature_ = nullptr;
    QLabel* tempOff_ = nullptr;
    QLabel* humidity_ = nullptr;
    QLabel* humidityLevel_ = nullptr;
    QLabel* bypass_ = nullptr;
    QLabel* voltage_ = nullptr;
    QLabel* forceIn_ = nullptr;
    QPushButton* resetFilterTime_ = nullptr;
    QLineEdit* filterTimeAlarm_ = nullptr;
    QCheckBox* bypassEnabled_ = nullptr;
    QCheckBox* bypassInverted_ = nullptr;
    std::array<QLineEdit*, 4> edits_{};
    QComboBox* pulseCountBox_ = nullptr;
    QPushButton* startCalibration_ = nullptr;
    QProgressBar* calibrationProgress_ = nullptr;
    std::vector<QWidget*> valueGroups_;
    QPushButton* storeButton_ = nullptr;
    QPlainTextEdit* statusMemo_ = nullptr; // Memo2
};

} // namespace kiv::ui
