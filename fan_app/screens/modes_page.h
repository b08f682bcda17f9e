#pragma once

#include "screens/screen_context.h"

#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QScrollArea;
class QSlider;
class QTimeEdit;

namespace talso::screens {

class SvgImage;

// Layout_Modes: 24-hours mode, speeds, silent period with the fan's clock, interval ventilation.
class ModesPage : public QWidget {
    Q_OBJECT
public:
    ModesPage(ScreenContext& context, QWidget* parent = nullptr);
    void SetTexts();

    QScrollArea* ListBox_Modes = nullptr;
    QFrame* ListBoxItem_24_hours_mode = nullptr;
    QCheckBox* CheckBox_24_hours_mode = nullptr;
    QLabel* Label_24_hours_mode = nullptr;
    SvgImage* Image_24_hours_mode_help = nullptr;
    QLabel* Label_Motion_light_speed = nullptr;
    QLabel* Label_Motion_light_speed_value = nullptr;
    QSlider* TrackBar_Motion_light_speed = nullptr;
    QLabel* Label_Boost_speed = nullptr;
    QLabel* Label_Boost_speed_value = nullptr;
    QSlider* TrackBar_Boost_speed = nullptr;
    QFrame* ListBoxItem_Silent_mode = nullptr;
    QCheckBox* CheckBox_Silent_mode = nullptr;
    QLabel* Label_Silent_mode = nullptr;
    SvgImage* Image_Silent_mode_help = nullptr;
    QFrame* ListBoxItem_Silent_mode_end = nullptr;
    QLabel* Label_Silent_mode_period = nullptr;
    QTimeEdit* TimeEdit_Silent_mode_from = nullptr;
    QTimeEdit* TimeEdit_Silent_mode_to = nullptr;
    QLabel* Label_Silent_mode_current_time = nullptr;
    QTimeEdit* TimeEdit_Silent_mode_current_time = nullptr;
    QFrame* ListBoxItem_Interval_speed = nullptr;
    QCheckBox* CheckBox_Interval_speed = nullptr;
    QLabel* Label_Interval_speed = nullptr;
    SvgImage* Image_Interval_speed_help = nullptr;
    QFrame* ListBoxItem_Interval_speed_end = nullptr;
    QLabel* Label_Interval_speed_value = nullptr;
    QSlider* TrackBar_Interval_speed = nullptr;

private:
    ScreenContext& context_;
};

} // namespace talso::screens
