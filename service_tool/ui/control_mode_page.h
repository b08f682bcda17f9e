#pragma once

#include "controller/kiv_prop.h"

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
// change goes into the record at once and marks it changed; the connection writes it later.
class ControlModePage : public QWidget {
    Q_OBJECT
public:
    ControlModePage(TKiv_Prop& prop, bool& configChanged, QWidget* parent = nullptr);

    // Shows the record; a control whose shown value changes runs its change handler.
    void Update_Visual_State();

    int Pulse_Count() const { return pulseCount_; }
    void selectFirstPulseCount();
    QPlainTextEdit* Memo2() const { return memo2_; }
    void addStatusLine(const QString& line);
    void clearStatus();

    void Button4Click();
    void Timer7Timer();
    void Button10Click();
    void Button14Click();
    void ComboBox1Change(int index);

    QTimer Timer7;

signals:
    void Button8Clicked();  // "Open Config"
    void Button9Clicked();  // "Save Config"
    void Button10Clicked(); // "Write Config": the store request
    void Button14Clicked(); // "R": the filter time reset

private:
    struct SpeedBar {
        QSlider* bar;
        QLabel* label;
        std::int32_t TKiv_Prop::*field;
    };
    struct FanGroup {
        QProgressBar* progress;
        QLabel* speed;
    };

    FanGroup buildFanGroup(const QString& name, const QString& title, int x,
                           const std::array<const char*, 6>& bars,
                           const std::array<const char*, 6>& labels,
                           const std::array<std::int32_t TKiv_Prop::*, 6>& fields,
                           const QString& progressName, const QString& speedName);
    void buildAirParameters();
    void buildCurrentStatus();
    void buildHardwareConfig();
    void buildErrorControl();
    void buildButtonsAndCalibration();

    void SpeedBarChange(const SpeedBar& speed);
    void TrackBar28Change();
    void TrackBar27Change();
    void CheckBox1Click();
    void CheckBox6Click();
    void EditChange(QLineEdit* edit, std::int32_t TKiv_Prop::*field, int scale);
    void markChanged() { configChanged_ = true; }

    TKiv_Prop& prop_;
    bool& configChanged_;
    int pulseCount_ = 1;
    int calibrationTicks_ = 0;

    std::vector<SpeedBar> speedBars_;
    FanGroup inflow_{};
    FanGroup outflow_{};
    QSlider* trackBar28_ = nullptr;
    QSlider* trackBar27_ = nullptr;
    QLabel* label86_ = nullptr;
    QLabel* label87_ = nullptr;
    QLabel* label89_ = nullptr;
    QLabel* label91_ = nullptr;
    QLabel* label99_ = nullptr;
    QLabel* label102_ = nullptr;
    QLabel* label103_ = nullptr;
    QLabel* label93_ = nullptr;
    QLabel* label95_ = nullptr;
    QLabel* label97_ = nullptr;
    QPushButton* button14_ = nullptr;
    QLineEdit* labeledEdit1_ = nullptr;
    QCheckBox* checkBox6_ = nullptr;
    QCheckBox* checkBox1_ = nullptr;
    std::array<QLineEdit*, 4> edits_{};
    QComboBox* comboBox1_ = nullptr;
    QPushButton* button4_ = nullptr;
    QProgressBar* progressBar5_ = nullptr;
    QPlainTextEdit* memo2_ = nullptr;
};

} // namespace kiv::ui
