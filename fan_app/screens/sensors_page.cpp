#include "screens/sensors_page.h"

#include "protocol/parameters.h"
#include "screens/list_widgets.h"
#include "texts/messages.h"
#include "screens/settings_controls.h"
#include "screens/user_change_debounce.h"
#include "screens/widgets.h"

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
constexpr int kVeilHeight = 355;
constexpr int kListHeight = 450;
constexpr int kCentreAboveHeight = 550;
constexpr std::uint8_t kFunctionWrite = 3;

QHBoxLayout* CheckRow(QWidget* layout, QCheckBox* box, QLabel* label) {
    auto* row = new QHBoxLayout(layout);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(box);
    row->addWidget(label, 1);
    label->setWordWrap(true);
    return row;
}
} // namespace

SensorsPage::SensorsPage(ScreenContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
    InitScreenResources();
    setObjectName("Layout_Sensors");
    setStyleSheet(SettingsPageStyle());
    Build();
    WrapRowTexts(this);
    Connect();
}

SensorsPage::~SensorsPage() = default;

void SensorsPage::Build() {
    ListBox list = MakeListBox(this, "ListBox_Sensors");
    ListBox_Sensors = list.area;

    ListItem temperature = AddListItem(list, "ListBoxItem_Temperature_sensor", 98);
    ListBoxItem_Temperature_sensor = temperature.item;
    CheckBox_Temperature_sensor =
        MakeCheckBox(temperature.layout, "CheckBox_Temperature_sensor", false);
    Label_Temperature_sensor = MakeLabel(temperature.layout, "Label_Temperature_sensor", {}, 18);
    Label_Temperature_sensor_value = MakeLabel(temperature.layout, "Label_Temperature_sensor_value",
                                               QStringLiteral("23 \u00BA\u0421"), 18, true);
    TrackBar_Temperature_sensor =
        MakeTrackBar(temperature.layout, "TrackBar_Temperature_sensor", 18, 36, 23);
    TrackBar_Temperature_sensor->setEnabled(false);
    {
        auto* grid = new QGridLayout(temperature.layout);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(CheckBox_Temperature_sensor, 0, 0);
        grid->addWidget(Label_Temperature_sensor, 0, 1);
        grid->addWidget(Label_Temperature_sensor_value, 0, 2, Qt::AlignRight);
        grid->addWidget(TrackBar_Temperature_sensor, 1, 0, 1, 3);
        grid->setColumnStretch(1, 1);
    }

    ListItem light = AddListItem(list, "ListBoxItem_Light_sensor", 49);
    CheckBox_Light_sensor = MakeCheckBox(light.layout, "CheckBox_Light_sensor", false);
    Label_Light_sensor_help = MakeLabel(light.layout, "Label_Light_sensor_help", {}, 18);
    CheckRow(light.layout, CheckBox_Light_sensor, Label_Light_sensor_help);

    ListItem motion = AddListItem(list, "ListBoxItem_Motion_sensor", 49);
    CheckBox_Motion_sensor = MakeCheckBox(motion.layout, "CheckBox_Motion_sensor", true);
    Label_Motion_sensor_help = MakeLabel(motion.layout, "Label_Motion_sensor_help", {}, 18);
    CheckRow(motion.layout, CheckBox_Motion_sensor, Label_Motion_sensor_help);

    ListItem external = AddListItem(list, "ListBoxItem_External_switch", 49);
    CheckBox_External_switch = MakeCheckBox(external.layout, "CheckBox_External_switch", true);
    Label_External_switch = MakeLabel(external.layout, "Label_External_switch", {}, 18);
    Image_External_switch_help = MakeHelpImage(external.layout, "Image_External_switch_help");
    CheckRow(external.layout, CheckBox_External_switch, Label_External_switch)
        ->addWidget(Image_External_switch_help);

    ListItem humidity = AddListItem(list, "ListBoxItem_Humidity_sensor", 199);
    ListBoxItem_Humidity_sensor = humidity.item;
    auto* column = new QVBoxLayout(humidity.layout);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    Label_Humidity_sensor_help = MakeLabel(humidity.layout, "Label_Humidity_sensor_help", {}, 18);
    Image_Humidity_sensor_help = MakeHelpImage(humidity.layout, "Image_Humidity_sensor_help");
    header->addWidget(Label_Humidity_sensor_help, 1);
    header->addWidget(Image_Humidity_sensor_help);
    column->addLayout(header);
    RadioButton_Humidity_sensor_auto =
        MakeRadioButton(humidity.layout, "RadioButton_Humidity_sensor_auto", true);
    RadioButton_Humidity_sensor_manual =
        MakeRadioButton(humidity.layout, "RadioButton_Humidity_sensor_manual", false);
    RadioButton_Humidity_sensor_disable =
        MakeRadioButton(humidity.layout, "RadioButton_Humidity_sensor_disable", false);
    auto* group = new QButtonGroup(this);
    group->setObjectName("Humidity_sensor");
    for (QRadioButton* button :
         {RadioButton_Humidity_sensor_auto, RadioButton_Humidity_sensor_manual,
          RadioButton_Humidity_sensor_disable}) {
        group->addButton(button);
        column->addWidget(button);
    }
    Grid_Humidity_sensor = new QWidget(humidity.layout);
    Grid_Humidity_sensor->setObjectName("Grid_Humidity_sensor");
    auto* threshold = new QHBoxLayout(Grid_Humidity_sensor);
    threshold->setContentsMargins(0, 0, 0, 0);
    Label_Humidity_sensor_value =
        MakeLabel(Grid_Humidity_sensor, "Label_Humidity_sensor_value", "70 %", 18, true);
    TrackBar_Humidity_sensor =
        MakeTrackBar(Grid_Humidity_sensor, "TrackBar_Humidity_sensor", 40, 80, 70);
    threshold->addWidget(Label_Humidity_sensor_value);
    threshold->addWidget(TrackBar_Humidity_sensor, 1);
    column->addWidget(Grid_Humidity_sensor);
    Grid_Humidity_sensor->hide();

    Rectangle_Sensors_gray =
        new ColorRect(this, "Rectangle_Sensors_gray", QColor::fromRgba(0xA6FFFFFF));
    // The veil takes the taps meant for the controls under it.
    Rectangle_Sensors_gray->setAttribute(Qt::WA_NoMousePropagation);
    Rectangle_Sensors_gray->hide();
}

void SensorsPage::Connect() {
    const std::pair<ClickFirstCheckBox*, void (SensorsPage::*)()> clicks[] = {
        {CheckBox_Temperature_sensor, &SensorsPage::onTemperatureSensorClicked},
        {CheckBox_Light_sensor, &SensorsPage::onLightSensorClicked},
        {CheckBox_Motion_sensor, &SensorsPage::onMotionSensorClicked},
        {CheckBox_External_switch, &SensorsPage::onExternalSwitchClicked},
    };
    for (const auto& [box, handler] : clicks)
        connect(box, &ClickFirstCheckBox::clickBeforeToggle, this, handler);
    connect(CheckBox_Temperature_sensor, &QCheckBox::toggled, this,
            &SensorsPage::onTemperatureSensorChanged);

    const std::tuple<QRadioButton*, void (SensorsPage::*)(), void (SensorsPage::*)()> radios[] = {
        {RadioButton_Humidity_sensor_auto, &SensorsPage::onHumiditySensorAutoClicked,
         &SensorsPage::onHumiditySensorAutoChanged},
        {RadioButton_Humidity_sensor_manual, &SensorsPage::onHumiditySensorManualClicked,
         &SensorsPage::onHumiditySensorManualChanged},
        {RadioButton_Humidity_sensor_disable,
         &SensorsPage::onHumiditySensorDisableClicked,
         &SensorsPage::onHumiditySensorDisableChanged},
    };
    for (const auto& [button, click, change] : radios) {
        connect(button, &QRadioButton::clicked, this, click);
        connect(button, &QRadioButton::toggled, this, change);
    }

    temperatureBar_ = std::make_unique<TrackBarControl>(
        context_, TrackBar_Temperature_sensor, Label_Temperature_sensor_value, kDegreesSuffix,
        p::kTemperatureThreshold, ListBox_Sensors);
    humidityBar_ = std::make_unique<TrackBarControl>(context_, TrackBar_Humidity_sensor,
                                                     Label_Humidity_sensor_value, kPercentSuffix,
                                                     p::kHumidityThreshold, ListBox_Sensors);
    BindTrackBar(*temperatureBar_, TrackBar_Temperature_sensor);
    BindTrackBar(*humidityBar_, TrackBar_Humidity_sensor);

    connect(Image_External_switch_help, &SvgImage::clicked, this,
            &SensorsPage::onExternalSwitchHelpClicked);
    connect(Image_Humidity_sensor_help, &SvgImage::clicked, this,
            &SensorsPage::onHumiditySensorHelpClicked);
    context_.userChange.OnPeriodEnd([list = ListBox_Sensors] { SetTouchScrolling(list, true); });
}

void SensorsPage::onTemperatureSensorClicked() {
    SendSwitchClick(context_, p::kTemperatureSensor, CheckBox_Temperature_sensor);
}

void SensorsPage::onLightSensorClicked() {
    SendSwitchClick(context_, p::kLightSensor, CheckBox_Light_sensor);
}

void SensorsPage::onMotionSensorClicked() {
    SendSwitchClick(context_, p::kMotionSensor, CheckBox_Motion_sensor);
}

void SensorsPage::onExternalSwitchClicked() {
    SendSwitchClick(context_, p::kExternalSwitch, CheckBox_External_switch);
}

void SensorsPage::onHumiditySensorAutoClicked() {
    SendUserChange(context_, kFunctionWrite, {p::kHumiditySensorMode, 0x01});
}

void SensorsPage::onHumiditySensorManualClicked() {
    SendUserChange(context_, kFunctionWrite, {p::kHumiditySensorMode, 0x02});
}

void SensorsPage::onHumiditySensorDisableClicked() {
    SendUserChange(context_, kFunctionWrite, {p::kHumiditySensorMode, 0x00});
}

void SensorsPage::onTemperatureSensorSliderChanged() {
    temperatureBar_->Change();
}

void SensorsPage::onTemperatureSensorSliderClicked() {
    temperatureBar_->Click();
}

void SensorsPage::onHumiditySensorSliderChanged() {
    humidityBar_->Change();
}

void SensorsPage::onHumiditySensorSliderClicked() {
    humidityBar_->Click();
}

void SensorsPage::onExternalSwitchHelpClicked() {
    context_.showMessage(context_.text(messages::ExternalSwitchHelp));
}

void SensorsPage::onHumiditySensorHelpClicked() {
    context_.showMessage(context_.text(messages::HumidityHelp));
}

void SensorsPage::onTemperatureSensorChanged() {
    const bool on = CheckBox_Temperature_sensor->isChecked();
    TrackBar_Temperature_sensor->setEnabled(on);
    Rectangle_Sensors_gray->setVisible(on);
    if (on)
        Rectangle_Sensors_gray->raise();
}

void SensorsPage::onHumiditySensorAutoChanged() {
    if (RadioButton_Humidity_sensor_auto->isChecked())
        Grid_Humidity_sensor->hide();
}

void SensorsPage::onHumiditySensorManualChanged() {
    if (RadioButton_Humidity_sensor_manual->isChecked())
        Grid_Humidity_sensor->show();
}

void SensorsPage::onHumiditySensorDisableChanged() {
    if (RadioButton_Humidity_sensor_disable->isChecked())
        Grid_Humidity_sensor->hide();
}

void SensorsPage::fitToWindow(int windowWidth, int windowHeight) {
    const QRect list =
        SettingsListRect(size(), windowWidth, windowHeight, kCentreAboveHeight, kListHeight);
    ListBox_Sensors->setGeometry(list);
    // The veil hangs below the temperature item: centred under the top margin on tall windows,
    // down to the bottom otherwise.
    const int h = height();
    if (windowHeight > kCentreAboveHeight)
        Rectangle_Sensors_gray->setGeometry(list.x(), kVeilTop + (h - kVeilTop - kVeilHeight) / 2,
                                            list.width(), kVeilHeight);
    else
        Rectangle_Sensors_gray->setGeometry(0, kVeilTop, width(), qMax(0, h - kVeilTop));
    Rectangle_Sensors_gray->raise();
    FitItemLayouts(ListBox_Sensors, windowWidth);
}

void SensorsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitToWindow(width(), window()->height());
}

void SensorsPage::SetTexts() {
    Label_Humidity_sensor_help->setText(context_.text(messages::HumiditySensorMode));
    Label_Light_sensor_help->setText(context_.text(messages::LightSensor));
    Label_Motion_sensor_help->setText(context_.text(messages::MotionSensor));
    Label_Temperature_sensor->setText(context_.text(messages::TemperatureSensor));
    Label_External_switch->setText(context_.text(messages::ExternalSwitch));
    RadioButton_Humidity_sensor_disable->setText(" " + context_.text(messages::HumidityDisable));
    RadioButton_Humidity_sensor_auto->setText(" " + context_.text(messages::HumidityAuto));
    RadioButton_Humidity_sensor_manual->setText(" " + context_.text(messages::HumidityManual));
}

} // namespace talso::screens
