/*
 * Builds the settings list for the fan's operating modes and links each control to one device
 * parameter. User input goes out through the click, slider and picker handlers, while the handlers
 * for toggled boxes just show, hide or enable the rows that depend on them. The check box for
 * 24-hours mode decides which of two row pairs is visible: silent mode with its period, or
 * interval ventilation with its speed. The constructor sets a matching start state before it
 * connects anything, and setTexts() has to run afterwards to fill the labels.
 */
#include "screens/modes_page.h"

#include "protocol/parameters.h"
#include "screens/accessible_controls.h"
#include "screens/list_widgets.h"
#include "screens/settings_controls.h"
#include "screens/user_change_debounce.h"
#include "screens/widgets.h"
#include "texts/messages.h"
#include "texts/screen_texts.h"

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

struct SpeedRow {
    QLabel* label;
    QLabel* value;
    QSlider* bar;
};

// Adds a row with a name and a percentage above a slider. The start value goes separately into the
// text and the bar, so it must lie between minimum and maximum: with a range of 30 to 70, a value
// of 80 would show "80 %" beside a bar clamped to 70.
SpeedRow addSpeedRow(ListBox& list, const char* item, const char* layout, const char* label,
                     const char* valueName, const char* barName, int minimum, int maximum,
                     int value) {
    ListItem row = addListItem(list, item, 98, layout);
    SpeedRow speed{makeLabel(row.layout, label, {}, 18),
                   makeLabel(row.layout, valueName, QString::number(value) + " %", 18, true),
                   makeTrackBar(row.layout, barName, minimum, maximum, value)};
    auto* grid = new QGridLayout(row.layout);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(speed.label, 0, 0);
    grid->addWidget(speed.value, 0, 1, Qt::AlignRight);
    // Row 1, column 0, one row high and two columns wide: the bar runs below both the name and the
    // value.
    grid->addWidget(speed.bar, 1, 0, 1, 2);
    return speed;
}

// The label alone has a stretch, so it takes the spare width and pushes the help picture to the
// right edge. The widget passed in must not have a layout yet, since Qt refuses a second one.
QHBoxLayout* checkRow(QWidget* layout, ClickFirstCheckBox* box, QLabel* label, QWidget* help) {
    auto* row = new QHBoxLayout(layout);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(box);
    row->addWidget(label, 1);
    row->addWidget(help);
    return row;
}

} // namespace

// Rows appear in the order they are added here. Checked states, slider values and times are all
// set before connectControls(), so building the page triggers none of its handlers. For the same
// reason nothing adjusts the dependent rows automatically: what is hidden or disabled has to be
// set by hand to agree with the start state of the three boxes.
ModesPage::ModesPage(ScreenContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    initScreenResources();
    setObjectName("Layout_Modes");
    setStyleSheet(settingsPageStyle());
    // The struct is a local helper for building. Afterwards the area pointer is enough, because
    // the area owns the content and its column.
    ListBox list = makeListBox(this, "ListBox_Modes");
    listBoxModes = list.area;

    ListItem day = addListItem(list, "ListBoxItem_24_hours_mode", 57, "Layout_24_hours_mode");
    listBoxItem24HoursMode = day.item;
    checkBox24HoursMode = makeCheckBox(day.layout, "CheckBox_24_hours_mode", true);
    // Labels created with {} stay empty until setTexts() supplies the chosen language.
    label24HoursMode = makeLabel(day.layout, "Label_24_hours_mode", {}, 18);
    image24HoursModeHelp = makeHelpImage(day.layout, "Image_24_hours_mode_help");
    checkRow(day.layout, checkBox24HoursMode, label24HoursMode, image24HoursModeHelp);

    // As built here, this bar ends at 70 and the boost bar starts there, so the boost speed cannot
    // be set below the motion and light speed.
    const SpeedRow motion =
        addSpeedRow(list, "ListBoxItem_Motion_light_speed", "Layout_Motion_light_speed",
                    "Label_Motion_light_speed", "Label_Motion_light_speed_value",
                    "TrackBar_Motion_light_speed", 30, 70, 70);
    labelMotionLightSpeed = motion.label;
    labelMotionLightSpeedValue = motion.value;
    trackBarMotionLightSpeed = motion.bar;

    const SpeedRow boost =
        addSpeedRow(list, "ListBoxItem_Boost_speed", "Layout_Boost_speed", "Label_Boost_speed",
                    "Label_Boost_speed_value", "TrackBar_Boost_speed", 70, 100, 100);
    labelBoostSpeed = boost.label;
    labelBoostSpeedValue = boost.value;
    trackBarBoostSpeed = boost.bar;

    ListItem silent = addListItem(list, "ListBoxItem_Silent_mode", 52, "Layout_Silent_mode");
    listBoxItemSilentMode = silent.item;
    checkBoxSilentMode = makeCheckBox(silent.layout, "CheckBox_Silent_mode", false);
    labelSilentMode = makeLabel(silent.layout, "Label_Silent_mode", {}, 18);
    imageSilentModeHelp = makeHelpImage(silent.layout, "Image_Silent_mode_help");
    checkRow(silent.layout, checkBoxSilentMode, labelSilentMode, imageSilentModeHelp);

    ListItem period =
        addListItem(list, "ListBoxItem_Silent_mode_end", 100, "Layout_Silent_mode_end");
    listBoxItemSilentModeEnd = period.item;
    labelSilentModePeriod = makeLabel(period.layout, "Label_Silent_mode_period", {}, 17);
    timeEditSilentModeFrom =
        makeTimeEdit(period.layout, "TimeEdit_Silent_mode_from", "HH:mm", "23:00");
    timeEditSilentModeTo = makeTimeEdit(period.layout, "TimeEdit_Silent_mode_to", "HH:mm", "06:00");
    labelSilentModeCurrentTime = makeLabel(period.layout, "Label_Silent_mode_current_time", {}, 17);
    timeEditSilentModeCurrentTime =
        makeTimeEdit(period.layout, "TimeEdit_Silent_mode_current_time", "HH:mm:ss", "14:20:00");
    {
        auto* grid = new QGridLayout(period.layout);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(labelSilentModePeriod, 0, 0);
        // Needs no parent, because addLayout() below hands it to the grid.
        auto* range = new QHBoxLayout;
        range->addWidget(timeEditSilentModeFrom);
        range->addWidget(makeLabel(period.layout, QString(), "-", 18));
        range->addWidget(timeEditSilentModeTo);
        grid->addLayout(range, 0, 1, Qt::AlignRight);
        grid->addWidget(labelSilentModeCurrentTime, 1, 0);
        grid->addWidget(timeEditSilentModeCurrentTime, 1, 1, Qt::AlignRight);
    }
    // Matches the silent mode box, which starts unchecked. The casts give the braces one common
    // element type, without which the loop would not compile. onSilentModeChanged() repeats this
    // list, so a control added to the period row belongs in both places.
    for (QWidget* control : {static_cast<QWidget*>(labelSilentModePeriod),
                             static_cast<QWidget*>(timeEditSilentModeFrom),
                             static_cast<QWidget*>(timeEditSilentModeTo),
                             static_cast<QWidget*>(labelSilentModeCurrentTime),
                             static_cast<QWidget*>(timeEditSilentModeCurrentTime)})
        control->setEnabled(false);

    ListItem interval =
        addListItem(list, "ListBoxItem_Interval_speed", 52, "Layout_Interval_speed");
    listBoxItemIntervalSpeed = interval.item;
    checkBoxIntervalSpeed = makeCheckBox(interval.layout, "CheckBox_Interval_speed", false);
    labelIntervalSpeed = makeLabel(interval.layout, "Label_Interval_speed", {}, 18);
    imageIntervalSpeedHelp = makeHelpImage(interval.layout, "Image_Interval_speed_help");
    checkRow(interval.layout, checkBoxIntervalSpeed, labelIntervalSpeed, imageIntervalSpeedHelp);

    ListItem intervalEnd =
        addListItem(list, "ListBoxItem_Interval_speed_end", 50, "Layout_Interval_speed_end");
    listBoxItemIntervalSpeedEnd = intervalEnd.item;
    labelIntervalSpeedValue =
        makeLabel(intervalEnd.layout, "Label_Interval_speed_value", "70 %", 18, true);
    trackBarIntervalSpeed =
        makeTrackBar(intervalEnd.layout, "TrackBar_Interval_speed", 30, 100, 70);
    {
        auto* row = new QHBoxLayout(intervalEnd.layout);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(labelIntervalSpeedValue);
        row->addWidget(trackBarIntervalSpeed, 1);
    }
    // Matches the unchecked interval box; from then on onIntervalSpeedChanged() keeps the bar and
    // its value in step with it.
    trackBarIntervalSpeed->setEnabled(false);
    labelIntervalSpeedValue->setEnabled(false);
    // 24-hours mode is on at start: the silent period applies, interval ventilation does not.
    listBoxItemIntervalSpeed->hide();
    listBoxItemIntervalSpeedEnd->hide();
    // Has to follow the last row, since labels created later would not wrap.
    wrapRowTexts(this);
    connectControls();
}

// Destroying the bar controls needs the complete TrackBarControl type, which is known at this
// point.
ModesPage::~ModesPage() = default;

// Runs once, at the end of the constructor, when every control it uses exists. Running it twice
// would connect each signal twice and send each command twice.
void ModesPage::connectControls() {
    // Each box has two handlers with separate jobs: the click handler sends the command, the
    // change handler adapts the page. QCheckBox::toggled also fires when code calls setChecked(),
    // so the change handlers must not send anything, or a state set by the program would go out as
    // if the user had chosen it.
    const std::tuple<ClickFirstCheckBox*, void (ModesPage::*)(), void (ModesPage::*)()> boxes[] = {
        {checkBox24HoursMode, &ModesPage::on24HoursModeClicked, &ModesPage::on24HoursModeChanged},
        {checkBoxSilentMode, &ModesPage::onSilentModeClicked, &ModesPage::onSilentModeChanged},
        {checkBoxIntervalSpeed, &ModesPage::onIntervalSpeedClicked,
         &ModesPage::onIntervalSpeedChanged},
    };
    for (const auto& [box, click, change] : boxes) {
        connect(box, &ClickFirstCheckBox::clickBeforeToggle, this, click);
        connect(box, &QCheckBox::toggled, this, change);
    }

    // Each of these joins a slider, its percentage label and one device parameter. They must exist
    // before the slider handlers can run, because change() and click() are called on them without
    // a null check.
    motionLightBar_ = std::make_unique<TrackBarControl>(context_, trackBarMotionLightSpeed,
                                                        labelMotionLightSpeedValue, kPercentSuffix,
                                                        p::kMotionLightSpeed, listBoxModes);
    boostBar_ =
        std::make_unique<TrackBarControl>(context_, trackBarBoostSpeed, labelBoostSpeedValue,
                                          kPercentSuffix, p::kBoostSpeed, listBoxModes);
    intervalBar_ =
        std::make_unique<TrackBarControl>(context_, trackBarIntervalSpeed, labelIntervalSpeedValue,
                                          kPercentSuffix, p::kIntervalSpeed, listBoxModes);
    bindTrackBar(*motionLightBar_, trackBarMotionLightSpeed);
    bindTrackBar(*boostBar_, trackBarBoostSpeed);
    bindTrackBar(*intervalBar_, trackBarIntervalSpeed);

    // The times are sent when a picker closes, not while the user is still turning through values.
    const std::pair<TimeEditor*, void (ModesPage::*)()> editors[] = {
        {timeEditSilentModeFrom, &ModesPage::onSilentModeFromPickerClosed},
        {timeEditSilentModeTo, &ModesPage::onSilentModeToPickerClosed},
        {timeEditSilentModeCurrentTime, &ModesPage::onCurrentTimePickerClosed},
    };
    for (const auto& [editor, handler] : editors)
        connect(editor, &TimeEditor::pickerClosed, this, handler);

    const std::pair<SvgImage*, void (ModesPage::*)()> helps[] = {
        {image24HoursModeHelp, &ModesPage::on24HoursModeHelpClicked},
        {imageSilentModeHelp, &ModesPage::onSilentModeHelpClicked},
        {imageIntervalSpeedHelp, &ModesPage::onIntervalSpeedHelpClicked},
    };
    for (const auto& [image, handler] : helps)
        connect(image, &SvgImage::clicked, this, handler);
    // Touch scrolling comes back on when the user's period of changes ends. The lambda holds a
    // copy of the list pointer and not the page, so the list has to exist for as long as this
    // callback can be called.
    context_.userChange.onPeriodEnd([list = listBoxModes] { setTouchScrolling(list, true); });
}

// Sends only. The rows swap in on24HoursModeChanged(), once the box has really toggled.
void ModesPage::on24HoursModeClicked() {
    sendSwitchClick(context_, p::k24HoursMode, checkBox24HoursMode);
}

void ModesPage::onSilentModeClicked() {
    sendSwitchClick(context_, p::kSilentMode, checkBoxSilentMode);
}

void ModesPage::onIntervalSpeedClicked() {
    sendSwitchClick(context_, p::kIntervalVentilation, checkBoxIntervalSpeed);
}

// The slider handlers come in pairs, one for a changed value and one for a click, and both pass
// straight to the bar's TrackBarControl. Sending and display logic belongs there, so that the
// three bars behave alike.
void ModesPage::onMotionLightSpeedSliderChanged() {
    motionLightBar_->change();
}

void ModesPage::onMotionLightSpeedSliderClicked() {
    motionLightBar_->click();
}

void ModesPage::onBoostSpeedSliderChanged() {
    boostBar_->change();
}

void ModesPage::onBoostSpeedSliderClicked() {
    boostBar_->click();
}

void ModesPage::onIntervalSpeedSliderChanged() {
    intervalBar_->change();
}

void ModesPage::onIntervalSpeedSliderClicked() {
    intervalBar_->click();
}

// The last argument is false for the two ends of the period, which are edited as "HH:mm", and true
// for the clock alone, whose field also has seconds.
void ModesPage::onSilentModeFromPickerClosed() {
    sendTimeOfDay(context_, p::kSilentFrom, timeEditSilentModeFrom, false);
}

void ModesPage::onSilentModeToPickerClosed() {
    sendTimeOfDay(context_, p::kSilentTo, timeEditSilentModeTo, false);
}

void ModesPage::onCurrentTimePickerClosed() {
    sendTimeOfDay(context_, p::kClock, timeEditSilentModeCurrentTime, true);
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

// Runs after the toggle, so isChecked() gives the new state. Exactly one of the two row pairs is
// visible at a time, while the motion and boost speeds stay in both modes. Hiding a row leaves its
// values and its check box as they were, so they are back unchanged when the mode returns.
void ModesPage::on24HoursModeChanged() {
    // Around the clock the silent period applies; otherwise interval ventilation does.
    const bool allDay = checkBox24HoursMode->isChecked();
    listBoxItemIntervalSpeed->setVisible(!allDay);
    listBoxItemIntervalSpeedEnd->setVisible(!allDay);
    listBoxItemSilentMode->setVisible(allDay);
    listBoxItemSilentModeEnd->setVisible(allDay);
}

// Unchecking disables the current time together with the period, so the clock can be edited here
// only while silent mode is on.
void ModesPage::onSilentModeChanged() {
    const bool on = checkBoxSilentMode->isChecked();
    for (QWidget* control : {static_cast<QWidget*>(labelSilentModePeriod),
                             static_cast<QWidget*>(timeEditSilentModeFrom),
                             static_cast<QWidget*>(timeEditSilentModeTo),
                             static_cast<QWidget*>(labelSilentModeCurrentTime),
                             static_cast<QWidget*>(timeEditSilentModeCurrentTime)})
        control->setEnabled(on);
}

// The help picture and the box itself stay enabled; otherwise the user could not switch the mode
// back on.
void ModesPage::onIntervalSpeedChanged() {
    const bool on = checkBoxIntervalSpeed->isChecked();
    trackBarIntervalSpeed->setEnabled(on);
    labelIntervalSpeedValue->setEnabled(on);
}

// The list sits in no layout, so its geometry has to be set by hand. That happens before the rows
// are fitted, so they are fitted inside a list that already has its new size. The width argument
// affects the rows alone; the list takes the page's own rectangle.
void ModesPage::fitToWindow(int windowWidth) {
    // The list fills the page from its top at every size: no band above the first row.
    listBoxModes->setGeometry(rect());
    fitItemLayouts(listBoxModes, windowWidth);
}

// Keeps the list fitted on every later resize, with the page's own width standing for the
// window's.
void ModesPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitToWindow(width());
}

// Fills every text that depends on the language and can run again after a change of language,
// since it only overwrites.
void ModesPage::setTexts() {
    label24HoursMode->setText(context_.text(messages::TwentyFourHoursMode));
    // The two speed rows are named after the context's own speed names, silent and max, instead of
    // a message, so they read the same as those names do elsewhere.
    labelMotionLightSpeed->setText(context_.speeds.silent);
    labelBoostSpeed->setText(context_.speeds.max);
    labelSilentMode->setText(context_.text(messages::DoNotDisturb));
    labelSilentModePeriod->setText(context_.text(messages::Period));
    labelSilentModeCurrentTime->setText(context_.text(messages::CurrentTime));
    labelIntervalSpeed->setText(context_.text(messages::IntervalVentilation));
    using texts::ScreenText;
    // Only the clock's picker receives the text for using the device's time. A period end has no
    // use for the present moment, so both others get a null string in its place.
    const auto pickerTexts = [this](ScreenText title, bool deviceTime) {
        return PickerTexts{texts::screenText(title), context_.buttons.ok, context_.buttons.cancel,
                           deviceTime ? texts::screenText(ScreenText::UseDeviceTime) : QString()};
    };
    timeEditSilentModeFrom->setPickerTexts(pickerTexts(ScreenText::PickerTitleFrom, false));
    timeEditSilentModeTo->setPickerTexts(pickerTexts(ScreenText::PickerTitleTo, false));
    timeEditSilentModeCurrentTime->setPickerTexts(pickerTexts(ScreenText::PickerTitleClock, true));
    // Runs after the labels have their texts, so that the controls are named from the new language
    // and not from empty or old labels.
    nameAfter(checkBox24HoursMode, label24HoursMode);
    nameAfter(trackBarMotionLightSpeed, labelMotionLightSpeed);
    nameAfter(trackBarBoostSpeed, labelBoostSpeed);
    nameAfter(checkBoxSilentMode, labelSilentMode);
    // One label covers the whole period, so both of its ends share that name.
    nameAfter(timeEditSilentModeFrom, labelSilentModePeriod);
    nameAfter(timeEditSilentModeTo, labelSilentModePeriod);
    nameAfter(timeEditSilentModeCurrentTime, labelSilentModeCurrentTime);
    nameAfter(checkBoxIntervalSpeed, labelIntervalSpeed);
    // The slider's own row holds just a percentage, so it borrows the name of the check box row
    // above.
    nameAfter(trackBarIntervalSpeed, labelIntervalSpeed);
}

} // namespace talso::screens
