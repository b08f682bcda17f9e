/*
 * Declares a page whose widgets are public, so code holding a pointer to the page can set received
 * values on them directly. Setting a switch or radio button that way runs only the Changed
 * handlers, while the Clicked handlers queue frames. Qt's parent widgets own the controls on
 * display; the page itself owns just the two slider controls.
 */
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
    // Defined in the source file because TrackBarControl is incomplete here and unique_ptr needs
    // the full type to delete it.
    ~SensorsPage() override;
    // Call after construction and again whenever the language changes.
    void setTexts();

    // Click handlers: each marks a user change and sends its write frame.
    void onTemperatureSensorClicked();
    void onLightSensorClicked();
    void onMotionSensorClicked();
    void onExternalSwitchClicked();
    void onHumiditySensorAutoClicked();
    void onHumiditySensorManualClicked();
    void onHumiditySensorDisableClicked();
    // Sends nothing when ScreenState says that the device moved the bar; only the label follows.
    void onTemperatureSensorSliderChanged();
    void onTemperatureSensorSliderClicked();
    void onHumiditySensorSliderChanged();
    void onHumiditySensorSliderClicked();
    // The two help handlers are the exception here: they show a message and send no frame.
    void onExternalSwitchHelpClicked();
    void onHumiditySensorHelpClicked();

    // Change handlers: follow every state change, by the user or by the dispatcher.
    void onTemperatureSensorChanged();
    void onHumiditySensorAutoChanged();
    void onHumiditySensorManualChanged();
    void onHumiditySensorDisableChanged();

    // The list fills the page from its top and the veil follows it.
    void fitToWindow(int windowWidth);

    // The constructor fills all these pointers through build(), so they are null only until then.
    // Do not delete them by hand.
    QScrollArea* listBoxSensors = nullptr;
    ColorRect* rectangleSensorsGray = nullptr;
    QFrame* listBoxItemTemperatureSensor = nullptr;
    QFrame* listBoxItemHumiditySensor = nullptr;
    ClickFirstCheckBox* checkBoxTemperatureSensor = nullptr;
    QLabel* labelTemperatureSensor = nullptr;
    QLabel* labelTemperatureSensorValue = nullptr;
    QSlider* trackBarTemperatureSensor = nullptr;
    ClickFirstCheckBox* checkBoxLightSensor = nullptr;
    QLabel* labelLightSensorHelp = nullptr;
    ClickFirstCheckBox* checkBoxMotionSensor = nullptr;
    QLabel* labelMotionSensorHelp = nullptr;
    ClickFirstCheckBox* checkBoxExternalSwitch = nullptr;
    QLabel* labelExternalSwitch = nullptr;
    SvgImage* imageExternalSwitchHelp = nullptr;
    QLabel* labelHumiditySensorHelp = nullptr;
    SvgImage* imageHumiditySensorHelp = nullptr;
    QRadioButton* radioButtonHumiditySensorAuto = nullptr;
    QRadioButton* radioButtonHumiditySensorManual = nullptr;
    QRadioButton* radioButtonHumiditySensorDisable = nullptr;
    // Visible only in manual humidity mode.
    QWidget* gridHumiditySensor = nullptr;
    QLabel* labelHumiditySensorValue = nullptr;
    QSlider* trackBarHumiditySensor = nullptr;

private:
    void build();
    void connectControls();
    void resizeEvent(QResizeEvent* event) override;

    // Not owned; must outlive the page.
    ScreenContext& context_;
    // The bars' signal connections and event filters refer to these objects, so replacing one
    // would leave them dangling.
    std::unique_ptr<TrackBarControl> temperatureBar_;
    std::unique_ptr<TrackBarControl> humidityBar_;
};

} // namespace talso::screens
