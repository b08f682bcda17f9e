#include "screens/modes_page.h"

#include "protocol/parameters.h"
#include "screens/list_widgets.h"
#include "texts/messages.h"
#include "screens/settings_controls.h"
#include "screens/user_change_debounce.h"
#include "screens/widgets.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSlider>

#include <tuple>

namespace talso::screens {

namespace p = protocol::param;

namespace {

constexpr int kListHeight = 420;
constexpr int kCentreAboveHeight = 500;

struct SpeedRow {
    QLabel* label;
    QLabel* value;
    QSlider* bar;
};

SpeedRow AddSpeedRow(ListBox& list, const char* item, const char* layout, const char* label,
                     const char* fixedText, const char* valueName, const char* barName, int minimum,
                     int maximum, int value) {
    ListItem row = AddListItem(list, item, 98, layout);
    SpeedRow speed{MakeLabel(row.layout, label, fixedText, 18),
                   MakeLabel(row.layout, valueName, QString::number(value) + " %", 18, true),
                   MakeTrackBar(row.layout, barName, minimum, maximum, value)};
    auto* grid = new QGridLayout(row.layout);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(speed.label, 0, 0);
    grid->addWidget(speed.value, 0, 1, Qt::AlignRight);
    grid->addWidget(speed.bar, 1, 0, 1, 2);
    return speed;
}

QHBoxLayout* CheckRow(QWidget* layout, ClickFirstCheckBox* box, QLabel* label, QWidget* help) {
    auto* row = new QHBoxLayout(layout);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(box);
    row->addWidget(label, 1);
    row->addWidget(help);
    return row;
}

} // namespace

ModesPage::ModesPage(ScreenContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    InitScreenResources();
    setObjectName("Layout_Modes");
    setStyleSheet(SettingsPageStyle());
    ListBox list = MakeListBox(this, "ListBox_Modes");
    ListBox_Modes = list.area;

    ListItem day = AddListItem(list, "ListBoxItem_24_hours_mode", 57, "Layout_24_hours_mode");
    ListBoxItem_24_hours_mode = day.item;
    CheckBox_24_hours_mode = MakeCheckBox(day.layout, "CheckBox_24_hours_mode", true);
    Label_24_hours_mode = MakeLabel(day.layout, "Label_24_hours_mode", "24 hours", 18);
    Image_24_hours_mode_help = MakeHelpImage(day.layout, "Image_24_hours_mode_help");
    CheckRow(day.layout, CheckBox_24_hours_mode, Label_24_hours_mode, Image_24_hours_mode_help);

    const SpeedRow motion =
        AddSpeedRow(list, "ListBoxItem_Motion_light_speed", "Layout_Motion_light_speed",
                    "Label_Motion_light_speed", "Silent", "Label_Motion_light_speed_value",
                    "TrackBar_Motion_light_speed", 30, 70, 70);
    Label_Motion_light_speed = motion.label;
    Label_Motion_light_speed_value = motion.value;
    TrackBar_Motion_light_speed = motion.bar;

    const SpeedRow boost =
        AddSpeedRow(list, "ListBoxItem_Boost_speed", "Layout_Boost_speed", "Label_Boost_speed",
                    "Max", "Label_Boost_speed_value", "TrackBar_Boost_speed", 70, 100, 100);
    Label_Boost_speed = boost.label;
    Label_Boost_speed_value = boost.value;
    TrackBar_Boost_speed = boost.bar;

    ListItem silent = AddListItem(list, "ListBoxItem_Silent_mode", 52, "Layout_Silent_mode");
    ListBoxItem_Silent_mode = silent.item;
    CheckBox_Silent_mode = MakeCheckBox(silent.layout, "CheckBox_Silent_mode", false);
    Label_Silent_mode = MakeLabel(silent.layout, "Label_Silent_mode", {}, 18);
    Image_Silent_mode_help = MakeHelpImage(silent.layout, "Image_Silent_mode_help");
    CheckRow(silent.layout, CheckBox_Silent_mode, Label_Silent_mode, Image_Silent_mode_help);

    ListItem period =
        AddListItem(list, "ListBoxItem_Silent_mode_end", 100, "Layout_Silent_mode_end");
    ListBoxItem_Silent_mode_end = period.item;
    Label_Silent_mode_period = MakeLabel(period.layout, "Label_Silent_mode_period", {}, 17);
    TimeEdit_Silent_mode_from =
        MakeTimeEdit(period.layout, "TimeEdit_Silent_mode_from", "H:mm", "23:00");
    TimeEdit_Silent_mode_to =
        MakeTimeEdit(period.layout, "TimeEdit_Silent_mode_to", "H:mm", "6:00");
    Label_Silent_mode_current_time =
        MakeLabel(period.layout, "Label_Silent_mode_current_time", {}, 17);
    TimeEdit_Silent_mode_current_time =
        MakeTimeEdit(period.layout, "TimeEdit_Silent_mode_current_time", "H:mm:ss", "14:20:00");
    {
        auto* grid = new QGridLayout(period.layout);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(Label_Silent_mode_period, 0, 0);
        auto* range = new QHBoxLayout;
        range->addWidget(TimeEdit_Silent_mode_from);
        range->addWidget(MakeLabel(period.layout, QString(), "-", 18));
        range->addWidget(TimeEdit_Silent_mode_to);
        grid->addLayout(range, 0, 1, Qt::AlignRight);
        grid->addWidget(Label_Silent_mode_current_time, 1, 0);
        grid->addWidget(TimeEdit_Silent_mode_current_time, 1, 1, Qt::AlignRight);
    }
    for (QWidget* control : {static_cast<QWidget*>(Label_Silent_mode_period),
                             static_cast<QWidget*>(TimeEdit_Silent_mode_from),
                             static_cast<QWidget*>(TimeEdit_Silent_mode_to),
                             static_cast<QWidget*>(Label_Silent_mode_current_time),
                             static_cast<QWidget*>(TimeEdit_Silent_mode_current_time)})
        control->setEnabled(false);

    ListItem interval =
        AddListItem(list, "ListBoxItem_Interval_speed", 52, "Layout_Interval_speed");
    ListBoxItem_Interval_speed = interval.item;
    CheckBox_Interval_speed = MakeCheckBox(interval.layout, "CheckBox_Interval_speed", false);
    Label_Interval_speed = MakeLabel(interval.layout, "Label_Interval_speed", {}, 18);
    Image_Interval_speed_help = MakeHelpImage(interval.layout, "Image_Interval_speed_help");
    CheckRow(interval.layout, CheckBox_Interval_speed, Label_Interval_speed,
             Image_Interval_speed_help);

    ListItem intervalEnd =
        AddListItem(list, "ListBoxItem_Interval_speed_end", 50, "Layout_Interval_speed_end");
    ListBoxItem_Interval_speed_end = intervalEnd.item;
    Label_Interval_speed_value =
        MakeLabel(intervalEnd.layout, "Label_Interval_speed_value", "70 %", 18, true);
    TrackBar_Interval_speed =
        MakeTrackBar(intervalEnd.layout, "TrackBar_Interval_speed", 30, 100, 70);
    {
        auto* row = new QHBoxLayout(intervalEnd.layout);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(Label_Interval_speed_value);
        row->addWidget(TrackBar_Interval_speed, 1);
    }
    TrackBar_Interval_speed->setEnabled(false);
    Label_Interval_speed_value->setEnabled(false);
    // 24-hours mode is on at start: the silent period applies, interval ventilation does not.
    ListBoxItem_Interval_speed->hide();
    ListBoxItem_Interval_speed_end->hide();
    WrapRowTexts(this);
    Connect();
}

ModesPage::~ModesPage() = default;

void ModesPage::Connect() {
    const std::tuple<ClickFirstCheckBox*, void (ModesPage::*)(), void (ModesPage::*)()> boxes[] = {
        {CheckBox_24_hours_mode, &ModesPage::on24HoursModeClicked,
         &ModesPage::on24HoursModeChanged},
        {CheckBox_Silent_mode, &ModesPage::onSilentModeClicked,
         &ModesPage::onSilentModeChanged},
        {CheckBox_Interval_speed, &ModesPage::onIntervalSpeedClicked,
         &ModesPage::onIntervalSpeedChanged},
    };
    for (const auto& [box, click, change] : boxes) {
        connect(box, &ClickFirstCheckBox::clickBeforeToggle, this, click);
        connect(box, &QCheckBox::toggled, this, change);
    }

    motionLightBar_ = std::make_unique<TrackBarControl>(
        context_, TrackBar_Motion_light_speed, Label_Motion_light_speed_value, kPercentSuffix,
        p::kMotionLightSpeed, ListBox_Modes);
    boostBar_ =
        std::make_unique<TrackBarControl>(context_, TrackBar_Boost_speed, Label_Boost_speed_value,
                                          kPercentSuffix, p::kBoostSpeed, ListBox_Modes);
    intervalBar_ = std::make_unique<TrackBarControl>(context_, TrackBar_Interval_speed,
                                                     Label_Interval_speed_value, kPercentSuffix,
                                                     p::kIntervalSpeed, ListBox_Modes);
    BindTrackBar(*motionLightBar_, TrackBar_Motion_light_speed);
    BindTrackBar(*boostBar_, TrackBar_Boost_speed);
    BindTrackBar(*intervalBar_, TrackBar_Interval_speed);

    const std::pair<TimeEditor*, void (ModesPage::*)()> editors[] = {
        {TimeEdit_Silent_mode_from, &ModesPage::onSilentModeFromPickerClosed},
        {TimeEdit_Silent_mode_to, &ModesPage::onSilentModeToPickerClosed},
        {TimeEdit_Silent_mode_current_time,
         &ModesPage::onCurrentTimePickerClosed},
    };
    for (const auto& [editor, handler] : editors) {
        editor->SetPickerTexts(context_.buttons.ok, context_.buttons.cancel);
        connect(editor, &TimeEditor::closePicker, this, handler);
    }

    const std::pair<SvgImage*, void (ModesPage::*)()> helps[] = {
        {Image_24_hours_mode_help, &ModesPage::on24HoursModeHelpClicked},
        {Image_Silent_mode_help, &ModesPage::onSilentModeHelpClicked},
        {Image_Interval_speed_help, &ModesPage::onIntervalSpeedHelpClicked},
    };
    for (const auto& [image, handler] : helps)
        connect(image, &SvgImage::clicked, this, handler);
    context_.userChange.OnPeriodEnd([list = ListBox_Modes] { SetTouchScrolling(list, true); });
}

void ModesPage::on24HoursModeClicked() {
    SendSwitchClick(context_, p::k24HoursMode, CheckBox_24_hours_mode);
}

void ModesPage::onSilentModeClicked() {
    SendSwitchClick(context_, p::kSilentMode, CheckBox_Silent_mode);
}

void ModesPage::onIntervalSpeedClicked() {
    SendSwitchClick(context_, p::kIntervalVentilation, CheckBox_Interval_speed);
}

void ModesPage::onMotionLightSpeedSliderChanged() {
    motionLightBar_->Change();
}

void ModesPage::onMotionLightSpeedSliderClicked() {
    motionLightBar_->Click();
}

void ModesPage::onBoostSpeedSliderChanged() {
    boostBar_->Change();
}

void ModesPage::onBoostSpeedSliderClicked() {
    boostBar_->Click();
}

void ModesPage::onIntervalSpeedSliderChanged() {
    intervalBar_->Change();
}

void ModesPage::onIntervalSpeedSliderClicked() {
    intervalBar_->Click();
}

void ModesPage::onSilentModeFromPickerClosed() {
    SendTimeOfDay(context_, p::kSilentFrom, TimeEdit_Silent_mode_from, false);
}

void ModesPage::onSilentModeToPickerClosed() {
    SendTimeOfDay(context_, p::kSilentTo, TimeEdit_Silent_mode_to, false);
}

void ModesPage::onCurrentTimePickerClosed() {
    SendTimeOfDay(context_, p::kClock, TimeEdit_Silent_mode_current_time, true);
}

void ModesPage::on24HoursModeHelpClicked() {
    context_.showMessage(context_.text(messages::TwentyFourHoursHelp));
}

void ModesPage::onSilentModeHelpClicked() {
    context_.showMessage(context_.text(messages::SilentModeHelp));
}

void ModesPage::onIntervalSpeedHelpClicked() {
    context_.showMessage(context_.text(messages::IntervalVentilationHelp));
}

void ModesPage::on24HoursModeChanged() {
    // Around the clock the silent period applies; otherwise interval ventilation does.
    const bool allDay = CheckBox_24_hours_mode->isChecked();
    ListBoxItem_Interval_speed->setVisible(!allDay);
    ListBoxItem_Interval_speed_end->setVisible(!allDay);
    ListBoxItem_Silent_mode->setVisible(allDay);
    ListBoxItem_Silent_mode_end->setVisible(allDay);
}

void ModesPage::onSilentModeChanged() {
    const bool on = CheckBox_Silent_mode->isChecked();
    for (QWidget* control : {static_cast<QWidget*>(Label_Silent_mode_period),
                             static_cast<QWidget*>(TimeEdit_Silent_mode_from),
                             static_cast<QWidget*>(TimeEdit_Silent_mode_to),
                             static_cast<QWidget*>(Label_Silent_mode_current_time),
                             static_cast<QWidget*>(TimeEdit_Silent_mode_current_time)})
        control->setEnabled(on);
}

void ModesPage::onIntervalSpeedChanged() {
    const bool on = CheckBox_Interval_speed->isChecked();
    TrackBar_Interval_speed->setEnabled(on);
    Label_Interval_speed_value->setEnabled(on);
}

void ModesPage::fitToWindow(int windowWidth, int windowHeight) {
    ListBox_Modes->setGeometry(
        SettingsListRect(size(), windowWidth, windowHeight, kCentreAboveHeight, kListHeight));
    FitItemLayouts(ListBox_Modes, windowWidth);
}

void ModesPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitToWindow(width(), window()->height());
}

void ModesPage::SetTexts() {
    Label_Silent_mode->setText(context_.text(messages::DoNotDisturb));
    Label_Silent_mode_period->setText(context_.text(messages::Period));
    Label_Silent_mode_current_time->setText(context_.text(messages::CurrentTime));
    Label_Interval_speed->setText(context_.text(messages::IntervalVentilation));
}

} // namespace talso::screens
