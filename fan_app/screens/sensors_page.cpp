/*
 * Builds the scrollable list of sensor switches, sliders and humidity modes, and turns what the
 * user does there into write frames queued through the screen context. The constructor creates the
 * widgets in build() before connectControls() wires them, because the connections and the two
 * slider controls take the finished widget pointers. Clicks and state changes travel separately:
 * the click handlers queue frames, while the toggled handlers only show, hide or enable controls,
 * so a switch set from a received value is not sent back. The sliders share one signal for both
 * cases and rely on a flag in ScreenState to tell them apart. Labels stay without their localised
 * words until setTexts() is called.
 */
#include "screens/sensors_page.h"

#include "protocol/parameters.h"
#include "screens/accessible_controls.h"
#include "screens/list_widgets.h"
#include "screens/settings_controls.h"
#include "screens/user_change_debounce.h"
#include "screens/widgets.h"
#include "texts/messages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <tuple>

namespace talso::screens {

namespace p = protocol::param;

namespace {
// The veil starts below the temperature item, which stays operable.
constexpr int kVeilTop = 98;
// Used here for the humidity mode only; the switches and sliders get their function codes inside
// settings_controls.cpp.
constexpr std::uint8_t kFunctionWrite = 3;

// Installs the row on the given widget, which can hold only one layout, so call it once per item.
// The label has the stretch and wraps, leaving the box at its natural width. The row is returned
// so that a caller can append to it, as the external switch does with its help image.
QHBoxLayout* checkRow(QWidget* layout, QCheckBox* box, QLabel* label) {
    auto* row = new QHBoxLayout(layout);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(box);
    row->addWidget(label, 1);
    label->setWordWrap(true);
    return row;
}
} // namespace

// Only a reference to the context is kept, and both slider controls receive the same one, so the
// context must outlive the page.
SensorsPage::SensorsPage(ScreenContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
    initScreenResources();
    setObjectName("Layout_Sensors");
    setStyleSheet(settingsPageStyle());
    build();
    wrapRowTexts(this);
    connectControls();
}

SensorsPage::~SensorsPage() = default;

// No signal is connected while this runs, so no handler corrects the starting state. Checked
// boxes, enabled bars and hidden parts therefore have to agree by hand: temperature off with its
// bar disabled and the veil hidden, humidity on automatic with the threshold hidden.
void SensorsPage::build() {
    ListBox list = makeListBox(this, "ListBox_Sensors");
    listBoxSensors = list.area;

    // The 98 matches kVeilTop, where the veil begins, so the two must change together.
    ListItem temperature = addListItem(list, "ListBoxItem_Temperature_sensor", 98);
    listBoxItemTemperatureSensor = temperature.item;
    checkBoxTemperatureSensor =
        makeCheckBox(temperature.layout, "CheckBox_Temperature_sensor", false);
    labelTemperatureSensor = makeLabel(temperature.layout, "Label_Temperature_sensor", {}, 18);
    // The text repeats the bar's starting value of 23, because TrackBarControl writes the label
    // only once the bar moves or is clicked.
    labelTemperatureSensorValue = makeLabel(temperature.layout, "Label_Temperature_sensor_value",
                                            QStringLiteral("23 \u00BA\u0421"), 18, true);
    trackBarTemperatureSensor =
        makeTrackBar(temperature.layout, "TrackBar_Temperature_sensor", 18, 36, 23);
    // Matches the unchecked box; onTemperatureSensorChanged() enables the bar when the sensor is
    // switched on.
    trackBarTemperatureSensor->setEnabled(false);
    {
        auto* grid = new QGridLayout(temperature.layout);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(checkBoxTemperatureSensor, 0, 0);
        grid->addWidget(labelTemperatureSensor, 0, 1);
        grid->addWidget(labelTemperatureSensorValue, 0, 2, Qt::AlignRight);
        // The bar takes the second row and spans all three columns under the box, the name and the
        // value.
        grid->addWidget(trackBarTemperatureSensor, 1, 0, 1, 3);
        grid->setColumnStretch(1, 1);
    }

    ListItem light = addListItem(list, "ListBoxItem_Light_sensor", 49);
    checkBoxLightSensor = makeCheckBox(light.layout, "CheckBox_Light_sensor", false);
    labelLightSensorHelp = makeLabel(light.layout, "Label_Light_sensor_help", {}, 18);
    checkRow(light.layout, checkBoxLightSensor, labelLightSensorHelp);

    ListItem motion = addListItem(list, "ListBoxItem_Motion_sensor", 49);
    checkBoxMotionSensor = makeCheckBox(motion.layout, "CheckBox_Motion_sensor", true);
    labelMotionSensorHelp = makeLabel(motion.layout, "Label_Motion_sensor_help", {}, 18);
    checkRow(motion.layout, checkBoxMotionSensor, labelMotionSensorHelp);

    ListItem external = addListItem(list, "ListBoxItem_External_switch", 49);
    checkBoxExternalSwitch = makeCheckBox(external.layout, "CheckBox_External_switch", true);
    labelExternalSwitch = makeLabel(external.layout, "Label_External_switch", {}, 18);
    imageExternalSwitchHelp = makeHelpImage(external.layout, "Image_External_switch_help");
    checkRow(external.layout, checkBoxExternalSwitch, labelExternalSwitch)
        ->addWidget(imageExternalSwitchHelp);

    ListItem humidity = addListItem(list, "ListBoxItem_Humidity_sensor", 199);
    listBoxItemHumiditySensor = humidity.item;
    auto* column = new QVBoxLayout(humidity.layout);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    labelHumiditySensorHelp = makeLabel(humidity.layout, "Label_Humidity_sensor_help", {}, 18);
    imageHumiditySensorHelp = makeHelpImage(humidity.layout, "Image_Humidity_sensor_help");
    header->addWidget(labelHumiditySensorHelp, 1);
    header->addWidget(imageHumiditySensorHelp);
    column->addLayout(header);
    radioButtonHumiditySensorAuto =
        makeRadioButton(humidity.layout, "RadioButton_Humidity_sensor_auto", true);
    radioButtonHumiditySensorManual =
        makeRadioButton(humidity.layout, "RadioButton_Humidity_sensor_manual", false);
    radioButtonHumiditySensorDisable =
        makeRadioButton(humidity.layout, "RadioButton_Humidity_sensor_disable", false);
    // The group makes the three modes exclusive. Choosing one unchecks another, so a single change
    // fires toggled on two buttons, which the Changed handlers have to allow for.
    auto* group = new QButtonGroup(this);
    group->setObjectName("Humidity_sensor");
    for (QRadioButton* button : {radioButtonHumiditySensorAuto, radioButtonHumiditySensorManual,
                                 radioButtonHumiditySensorDisable}) {
        group->addButton(button);
        column->addWidget(button);
    }
    // The threshold's label and bar sit in a widget of their own, so that one hide() or show()
    // covers both and the column closes the gap.
    gridHumiditySensor = new QWidget(humidity.layout);
    gridHumiditySensor->setObjectName("Grid_Humidity_sensor");
    auto* threshold = new QHBoxLayout(gridHumiditySensor);
    threshold->setContentsMargins(0, 0, 0, 0);
    labelHumiditySensorValue =
        makeLabel(gridHumiditySensor, "Label_Humidity_sensor_value", "70 %", 18, true);
    // The bar runs from 40 to 80 and starts at 70, the number its label shows. Its value is later
    // sent as a single byte, so a wider range must not go beyond 255.
    trackBarHumiditySensor =
        makeTrackBar(gridHumiditySensor, "TrackBar_Humidity_sensor", 40, 80, 70);
    threshold->addWidget(labelHumiditySensorValue);
    threshold->addWidget(trackBarHumiditySensor, 1);
    column->addWidget(gridHumiditySensor);
    gridHumiditySensor->hide();

    // Alpha 0xA6 is 166 of 255, about 65 percent white, so the controls underneath stay visible
    // but look faded. The veil is a child of the page and not of the list, so it lies over the
    // list and does not scroll with it.
    rectangleSensorsGray =
        new ColorRect(this, "Rectangle_Sensors_gray", QColor::fromRgba(0xA6FFFFFF));
    // The veil takes the taps meant for the controls under it.
    rectangleSensorsGray->setAttribute(Qt::WA_NoMousePropagation);
    // A child widget would otherwise appear together with the page, although the temperature
    // sensor starts switched off.
    rectangleSensorsGray->hide();
}

// Runs once, after build(). A second run would connect each signal again and every click would
// queue its frame twice.
void SensorsPage::connectControls() {
    const std::pair<ClickFirstCheckBox*, void (SensorsPage::*)()> clicks[] = {
        {checkBoxTemperatureSensor, &SensorsPage::onTemperatureSensorClicked},
        {checkBoxLightSensor, &SensorsPage::onLightSensorClicked},
        {checkBoxMotionSensor, &SensorsPage::onMotionSensorClicked},
        {checkBoxExternalSwitch, &SensorsPage::onExternalSwitchClicked},
    };
    // The handlers must run before the box flips, since sendSwitchClick() sends the opposite of
    // the state it finds. Connected to the ordinary clicked signal, which comes after the flip,
    // they would send the old state.
    for (const auto& [box, handler] : clicks)
        connect(box, &ClickFirstCheckBox::clickBeforeToggle, this, handler);
    // The temperature box alone needs a follow-up on state changes, as its state governs its bar
    // and the veil.
    connect(checkBoxTemperatureSensor, &QCheckBox::toggled, this,
            &SensorsPage::onTemperatureSensorChanged);

    const std::tuple<QRadioButton*, void (SensorsPage::*)(), void (SensorsPage::*)()> radios[] = {
        {radioButtonHumiditySensorAuto, &SensorsPage::onHumiditySensorAutoClicked,
         &SensorsPage::onHumiditySensorAutoChanged},
        {radioButtonHumiditySensorManual, &SensorsPage::onHumiditySensorManualClicked,
         &SensorsPage::onHumiditySensorManualChanged},
        {radioButtonHumiditySensorDisable, &SensorsPage::onHumiditySensorDisableClicked,
         &SensorsPage::onHumiditySensorDisableChanged},
    };
    // Qt emits clicked for a user's click but not for setChecked(), whereas toggled follows both.
    // A mode set by the program therefore updates the threshold's visibility without queuing a
    // frame.
    for (const auto& [button, click, change] : radios) {
        connect(button, &QRadioButton::clicked, this, click);
        connect(button, &QRadioButton::toggled, this, change);
    }

    // Each control ties a bar to its label, unit suffix, parameter and the list whose scrolling it
    // pauses. Holding it by pointer keeps its address fixed, which matters because bindTrackBar()
    // stores a reference to it.
    temperatureBar_ = std::make_unique<TrackBarControl>(context_, trackBarTemperatureSensor,
                                                        labelTemperatureSensorValue, kDegreesSuffix,
                                                        p::kTemperatureThreshold, listBoxSensors);
    humidityBar_ = std::make_unique<TrackBarControl>(context_, trackBarHumiditySensor,
                                                     labelHumiditySensorValue, kPercentSuffix,
                                                     p::kHumidityThreshold, listBoxSensors);
    bindTrackBar(*temperatureBar_, trackBarTemperatureSensor);
    bindTrackBar(*humidityBar_, trackBarHumiditySensor);

    connect(imageExternalSwitchHelp, &SvgImage::clicked, this,
            &SensorsPage::onExternalSwitchHelpClicked);
    connect(imageHumiditySensorHelp, &SvgImage::clicked, this,
            &SensorsPage::onHumiditySensorHelpClicked);
    // Moving a slider switches touch scrolling of the list off, and this callback switches it back
    // on when the debounce period ends. Without it the list could not be dragged again after the
    // first slider change.
    context_.userChange.onPeriodEnd([list = listBoxSensors] { setTouchScrolling(list, true); });
}

// Sends the opposite of the shown state: with the box unchecked the frame data is the parameter
// followed by 0x01, with it checked 0x00. The other three switches work the same way.
void SensorsPage::onTemperatureSensorClicked() {
    sendSwitchClick(context_, p::kTemperatureSensor, checkBoxTemperatureSensor);
}

void SensorsPage::onLightSensorClicked() {
    sendSwitchClick(context_, p::kLightSensor, checkBoxLightSensor);
}

void SensorsPage::onMotionSensorClicked() {
    sendSwitchClick(context_, p::kMotionSensor, checkBoxMotionSensor);
}

void SensorsPage::onExternalSwitchClicked() {
    sendSwitchClick(context_, p::kExternalSwitch, checkBoxExternalSwitch);
}

// The mode byte is 0 for disabled, 1 for automatic and 2 for manual, which differs from the order
// of the buttons on the page. Clicking the mode already chosen queues its frame again, as clicked
// fires without a state change.
void SensorsPage::onHumiditySensorAutoClicked() {
    sendUserChange(context_, kFunctionWrite, {p::kHumiditySensorMode, 0x01});
}

void SensorsPage::onHumiditySensorManualClicked() {
    sendUserChange(context_, kFunctionWrite, {p::kHumiditySensorMode, 0x02});
}

void SensorsPage::onHumiditySensorDisableClicked() {
    sendUserChange(context_, kFunctionWrite, {p::kHumiditySensorMode, 0x00});
}

void SensorsPage::onTemperatureSensorSliderChanged() {
    temperatureBar_->change();
}

void SensorsPage::onTemperatureSensorSliderClicked() {
    temperatureBar_->click();
}

void SensorsPage::onHumiditySensorSliderChanged() {
    humidityBar_->change();
}

void SensorsPage::onHumiditySensorSliderClicked() {
    humidityBar_->click();
}

// Help only shows text: it neither marks a user change nor queues a frame, so the debounce period
// is unaffected.
void SensorsPage::onExternalSwitchHelpClicked() {
    context_.showMessage(context_.text(messages::ExternalSwitchHelp));
}

void SensorsPage::onHumiditySensorHelpClicked() {
    context_.showMessage(context_.text(messages::HumidityHelp));
}

// While the temperature sensor is on, the veil covers the other sensors and takes their taps, and
// only then can the temperature bar be moved. Showing a widget does not change its stacking, hence
// the raise().
void SensorsPage::onTemperatureSensorChanged() {
    const bool on = checkBoxTemperatureSensor->isChecked();
    trackBarTemperatureSensor->setEnabled(on);
    rectangleSensorsGray->setVisible(on);
    if (on)
        rectangleSensorsGray->raise();
}

// The check ignores the signal from the button being switched off. Going from manual to automatic
// fires both handlers: the manual one finds its button unchecked and does nothing, and this one
// hides the threshold, whichever runs first.
void SensorsPage::onHumiditySensorAutoChanged() {
    if (radioButtonHumiditySensorAuto->isChecked())
        gridHumiditySensor->hide();
}

// Manual is the only mode that shows the threshold.
void SensorsPage::onHumiditySensorManualChanged() {
    if (radioButtonHumiditySensorManual->isChecked())
        gridHumiditySensor->show();
}

void SensorsPage::onHumiditySensorDisableChanged() {
    if (radioButtonHumiditySensorDisable->isChecked())
        gridHumiditySensor->hide();
}

void SensorsPage::fitToWindow(int windowWidth) {
    // The list fills the page from its top at every size: no band above the first row. The
    // veil hangs below the temperature item, down to the bottom.
    listBoxSensors->setGeometry(rect());
    // At a page height of 600 the veil is 502 high; on a page shorter than 98 the height stops at
    // 0 instead of going negative.
    rectangleSensorsGray->setGeometry(0, kVeilTop, width(), qMax(0, height() - kVeilTop));
    rectangleSensorsGray->raise();
    // Has to follow the list's setGeometry(), because the row width is worked out from the list's
    // current width.
    fitItemLayouts(listBoxSensors, windowWidth);
}

// The page's own width is passed as the window width, so each resize refits the list, the veil and
// the rows together.
void SensorsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitToWindow(width());
}

// Looks every text up afresh, so calling it again after a language change is enough to update the
// page. It touches no switch or slider value.
void SensorsPage::setTexts() {
    labelHumiditySensorHelp->setText(context_.text(messages::HumiditySensorMode));
    labelLightSensorHelp->setText(context_.text(messages::LightSensor));
    labelMotionSensorHelp->setText(context_.text(messages::MotionSensor));
    labelTemperatureSensor->setText(context_.text(messages::TemperatureSensor));
    labelExternalSwitch->setText(context_.text(messages::ExternalSwitch));
    radioButtonHumiditySensorDisable->setText(" " + context_.text(messages::HumidityDisable));
    radioButtonHumiditySensorAuto->setText(" " + context_.text(messages::HumidityAuto));
    radioButtonHumiditySensorManual->setText(" " + context_.text(messages::HumidityManual));
    // Naming comes after the setText() calls so that it works from the new texts and not those of
    // the previous language.
    nameAfter(checkBoxTemperatureSensor, labelTemperatureSensor);
    nameAfter(trackBarTemperatureSensor, labelTemperatureSensor);
    nameAfter(checkBoxLightSensor, labelLightSensorHelp);
    nameAfter(checkBoxMotionSensor, labelMotionSensorHelp);
    nameAfter(checkBoxExternalSwitch, labelExternalSwitch);
    nameAfter(trackBarHumiditySensor, labelHumiditySensorHelp);
}

} // namespace talso::screens
