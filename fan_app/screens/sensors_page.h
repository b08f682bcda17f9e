#pragma once

#include "screens/click_first_check_box.h"
#include "screens/screen_context.h"

#include <QWidget>

#include <memory>

class QFrame;
class QLabel;
class QRadioButton;
class QScrollArea;
class QSlider;

namespace talso::screens {

class ColorRect;
class SvgImage;
class TrackBarControl;

// Layout_Sensors: the fan's sensors and their thresholds.
class SensorsPage : public QWidget {
    Q_OBJECT
public:
    SensorsPage(ScreenContext& context, QWidget* parent = nullptr);
    ~SensorsPage() override;
    void SetTexts();

    // Click handlers: each marks a user change and sends its write frame.
    void onTemperatureSensorClicked();
    void onLightSensorClicked();
    void onMotionSensorClicked();
    void onExternalSwitchClicked();
    void onHumiditySensorAutoClicked();
    void onHumiditySensorManualClicked();
    void onHumiditySensorDisableClicked();
    void onTemperatureSensorSliderChanged();
    void onTemperatureSensorSliderClicked();
    void onHumiditySensorSliderChanged();
    void onHumiditySensorSliderClicked();
    void onExternalSwitchHelpClicked();
    void onHumiditySensorHelpClicked();

    // Change handlers: follow every state change, by the user or by the dispatcher.
    void onTemperatureSensorChanged();
    void onHumiditySensorAutoChanged();
    void onHumiditySensorManualChanged();
    void onHumiditySensorDisableChanged();

    // The list and the veil follow the window: centred on tall windows.
    void fitToWindow(int windowWidth, int windowHeight);

    QScrollArea* ListBox_Sensors = nullptr;
    ColorRect* Rectangle_Sensors_gray = nullptr;
    QFrame* ListBoxItem_Temperature_sensor = nullptr;
    QFrame* ListBoxItem_Humidity_sensor = nullptr;
    ClickFirstCheckBox* CheckBox_Temperature_sensor = nullptr;
    QLabel* Label_Temperature_sensor = nullptr;
    QLabel* Label_Temperature_sensor_value = nullptr;
    QSlider* TrackBar_Temperature_sensor = nullptr;
    ClickFirstCheckBox* CheckBox_Light_sensor = nullptr;
    QLabel* Label_Light_sensor_help = nullptr;
    ClickFirstCheckBox* CheckBox_Motion_sensor = nullptr;
    QLabel* Label_Motion_sensor_help = nullptr;
    ClickFirstCheckBox* CheckBox_External_switch = nullptr;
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
    void Build();
    void Connect();
    void resizeEvent(QResizeEvent* event) override;

    ScreenContext& context_;
    std::unique_ptr<TrackBarControl> temperatureBar_;
    std::unique_ptr<TrackBarControl> humidityBar_;
};

} // namespace talso::screens
