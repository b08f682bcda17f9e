#pragma once

#include "screens/screen_context.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QRadioButton;
class QScrollArea;
class QSlider;

namespace talso::screens {

class ColorRect;
class SvgImage;

// Layout_Sensors: the fan's sensors and their thresholds.
class SensorsPage : public QWidget {
    Q_OBJECT
public:
    SensorsPage(ScreenContext& context, QWidget* parent = nullptr);
    void SetTexts();

    QScrollArea* ListBox_Sensors = nullptr;
    ColorRect* Rectangle_Sensors_gray = nullptr;
    QCheckBox* CheckBox_Temperature_sensor = nullptr;
    QLabel* Label_Temperature_sensor = nullptr;
    QLabel* Label_Temperature_sensor_value = nullptr;
    QSlider* TrackBar_Temperature_sensor = nullptr;
    QCheckBox* CheckBox_Light_sensor = nullptr;
    QLabel* Label_Light_sensor_help = nullptr;
    QCheckBox* CheckBox_Motion_sensor = nullptr;
    QLabel* Label_Motion_sensor_help = nullptr;
    QCheckBox* CheckBox_External_switch = nullptr;
    QLabel* Label_External_switch = nullptr;
    SvgImage* Image_External_switch_help = nullptr;
    QLabel* Label_Humidity_sensor_help = nullptr;
    SvgImage* Image_Humidity_sensor_help = nullptr;
    QRadioButton* RadioButton_Humidity_sensor_auto = nullptr;
    QRadioButton* RadioButton_Humidity_sensor_manual = nullptr;
    QRadioButton* RadioButton_Humidity_sensor_disable = nullptr;
    QWidget* Grid_Humidity_sensor = nullptr;
    QLabel* Label_Humidity_sensor_value = nullptr;
    QSlider* TrackBar_Humidity_sensor = nullptr;

private:
    void resizeEvent(QResizeEvent* event) override;

    ScreenContext& context_;
};

} // namespace talso::screens
