#pragma once

#include "screens/click_first_check_box.h"
#include "screens/screen_context.h"
#include "screens/time_editor.h"

#include <QWidget>

#include <memory>

class QFrame;
class QLabel;
class QScrollArea;
class QSlider;

namespace talso::screens {

class SvgImage;
class TrackBarControl;

// Layout_Modes: 24-hours mode, speeds, silent period with the fan's clock, interval ventilation.
class ModesPage : public QWidget {
    Q_OBJECT
public:
    ModesPage(ScreenContext& context, QWidget* parent = nullptr);
    ~ModesPage() override;
    void SetTexts();

    // Click handlers: each marks a user change and sends its write frame.
    void on24HoursModeClicked();
    void onSilentModeClicked();
    void onIntervalSpeedClicked();
    void onMotionLightSpeedSliderChanged();
    void onMotionLightSpeedSliderClicked();
    void onBoostSpeedSliderChanged();
    void onBoostSpeedSliderClicked();
    void onIntervalSpeedSliderChanged();
    void onIntervalSpeedSliderClicked();
    void onSilentModeFromPickerClosed();
    void onSilentModeToPickerClosed();
    void onCurrentTimePickerClosed();
    void on24HoursModeHelpClicked();
    void onSilentModeHelpClicked();
    void onIntervalSpeedHelpClicked();

    // Change handlers: follow every state change, by the user or by the dispatcher.
    void on24HoursModeChanged();
    void onSilentModeChanged();
    void onIntervalSpeedChanged();

    // The list follows the window: centred on tall windows.
    void fitToWindow(int windowWidth, int windowHeight);

    QScrollArea* ListBox_Modes = nullptr;
    QFrame* ListBoxItem_24_hours_mode = nullptr;
    ClickFirstCheckBox* CheckBox_24_hours_mode = nullptr;
    QLabel* Label_24_hours_mode = nullptr;
    SvgImage* Image_24_hours_mode_help = nullptr;
    QLabel* Label_Motion_light_speed = nullptr;
    QLabel* Label_Motion_light_speed_value = nullptr;
    QSlider* TrackBar_Motion_light_speed = nullptr;
    QLabel* Label_Boost_speed = nullptr;
    QLabel* Label_Boost_speed_value = nullptr;
    QSlider* TrackBar_Boost_speed = nullptr;
    QFrame* ListBoxItem_Silent_mode = nullptr;
    ClickFirstCheckBox* CheckBox_Silent_mode = nullptr;
    QLabel* Label_Silent_mode = nullptr;
    SvgImage* Image_Silent_mode_help = nullptr;
    QFrame* ListBoxItem_Silent_mode_end = nullptr;
    QLabel* Label_Silent_mode_period = nullptr;
    TimeEditor* TimeEdit_Silent_mode_from = nullptr;
    TimeEditor* TimeEdit_Silent_mode_to = nullptr;
    QLabel* Label_Silent_mode_current_time = nullptr;
    TimeEditor* TimeEdit_Silent_mode_current_time = nullptr;
    QFrame* ListBoxItem_Interval_speed = nullptr;
    ClickFirstCheckBox* CheckBox_Interval_speed = nullptr;
    QLabel* Label_Interval_speed = nullptr;
    SvgImage* Image_Interval_speed_help = nullptr;
    QFrame* ListBoxItem_Interval_speed_end = nullptr;
    QLabel* Label_Interval_speed_value = nullptr;
    QSlider* TrackBar_Interval_speed = nullptr;

private:
    void Connect();
    void resizeEvent(QResizeEvent* event) override;

    ScreenContext& context_;
    std::unique_ptr<TrackBarControl> motionLightBar_;
    std::unique_ptr<TrackBarControl> boostBar_;
    std::unique_ptr<TrackBarControl> intervalBar_;
};

} // namespace talso::screens
