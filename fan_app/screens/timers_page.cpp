/*
 * Shows two groups of radio buttons, one per delay timer, and sends a write whenever the user
 * clicks one. The constructor builds both rows with one helper, sets the starting choices and
 * connects each button to its own handler. Every handler passes a parameter and a fixed code to
 * send(), which hands them to sendUserChange(). The wording is filled in separately by setTexts(),
 * and resizing refits the rows to the page width.
 */
#include "screens/timers_page.h"

#include "protocol/parameters.h"
#include "screens/list_widgets.h"
#include "screens/settings_controls.h"
#include "screens/widgets.h"
#include "texts/messages.h"
#include "texts/screen_texts.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace talso::screens {

namespace {
constexpr std::uint8_t kFunctionWrite = 3;
constexpr std::uint8_t kTurnOffDelay = protocol::param::kTurnOffDelay;
constexpr std::uint8_t kTurnOnDelay = protocol::param::kTurnOnDelay;
} // namespace

TimersPage::TimersPage(ScreenContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
    initScreenResources();
    setObjectName("Layout_Timers");
    setStyleSheet(settingsPageStyle());
    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    ListBox list = makeListBox(this, "ListBox_Timers");
    listBoxTimers = list.area;
    page->addWidget(list.area);

    // Builds one row: a title with its buttons below, in the order given. The buttons come as
    // addresses of the page's own pointers, so the helper fills those members directly, and the
    // title is returned for the caller to keep.
    auto addGroup = [&](const char* item, int height, const char* layout, const char* label,
                        const char* groupName, std::initializer_list<QRadioButton**> buttons,
                        std::initializer_list<const char*> names) {
        ListItem row = addListItem(list, item, height, layout);
        auto* column = new QVBoxLayout(row.layout);
        column->setContentsMargins(0, 4, 0, 4);
        // The title starts empty and stays so until setTexts() runs.
        auto* title = makeLabel(row.layout, label, {}, 18);
        column->addWidget(title);
        // A button group is exclusive by default, so choosing a delay clears the others of the
        // same timer and leaves the other timer's choice alone.
        auto* group = new QButtonGroup(this);
        group->setObjectName(groupName);
        // Names are taken in step with the buttons. Both lists must have the same length and
        // order; a shorter name list would be read past its end.
        auto name = names.begin();
        for (QRadioButton** button : buttons) {
            *button = makeRadioButton(row.layout, *name++, false);
            group->addButton(*button);
            column->addWidget(*button);
        }
        return title;
    };
    labelTurnOffDelayTimer = addGroup(
        "ListBoxItem_Turn_off_delay_timer", 185, "Layout_Turn_off_delay_timer",
        "Label_Turn_off_delay_timer", "Turn off delay timer",
        {&radioButtonTurnOffDelayTimer5Min, &radioButtonTurnOffDelayTimer15Min,
         &radioButtonTurnOffDelayTimer30Min, &radioButtonTurnOffDelayTimer60Min},
        {"RadioButton_turn_off_delay_timer_5_min", "RadioButton_turn_off_delay_timer_15_min",
         "RadioButton_turn_off_delay_timer_30_min", "RadioButton_turn_off_delay_timer_60_min"});
    labelTurnOnDelayTimer =
        addGroup("ListBoxItem_Turn_on_delay_timer", 150, "Layout_Turn_on_delay_timer",
                 "Label_Turn_on_delay_timer", "Switch delay timer",
                 {&radioButtonTurnOnDelayTimer2Min, &radioButtonTurnOnDelayTimer5Min,
                  &radioButtonTurnOnDelayTimer0Min},
                 {"RadioButton_Turn_on_delay_timer_2_min", "RadioButton_Turn_on_delay_timer_5_min",
                  "RadioButton_Turn_on_delay_timer_0_min"});
    // Starting choices for the screen only. setChecked() does not emit clicked(), so nothing is
    // sent for them.
    radioButtonTurnOffDelayTimer5Min->setChecked(true);
    radioButtonTurnOnDelayTimer0Min->setChecked(true);
    wrapRowTexts(this);

    // Pairs each button with its member function, so that one loop makes all connections. A new
    // button needs an entry here as well as in its group, or clicking it would select it without
    // sending anything.
    const std::pair<QRadioButton*, void (TimersPage::*)()> clicks[] = {
        {radioButtonTurnOffDelayTimer5Min, &TimersPage::onTurnOffDelayTimer5MinClicked},
        {radioButtonTurnOffDelayTimer15Min, &TimersPage::onTurnOffDelayTimer15MinClicked},
        {radioButtonTurnOffDelayTimer30Min, &TimersPage::onTurnOffDelayTimer30MinClicked},
        {radioButtonTurnOffDelayTimer60Min, &TimersPage::onTurnOffDelayTimer60MinClicked},
        {radioButtonTurnOnDelayTimer0Min, &TimersPage::onTurnOnDelayTimer0MinClicked},
        {radioButtonTurnOnDelayTimer2Min, &TimersPage::onTurnOnDelayTimer2MinClicked},
        {radioButtonTurnOnDelayTimer5Min, &TimersPage::onTurnOnDelayTimer5MinClicked},
    };
    for (const auto& [button, handler] : clicks)
        connect(button, &QRadioButton::clicked, this, handler);
}

void TimersPage::fitToWindow(int windowWidth) {
    fitItemLayouts(listBoxTimers, windowWidth);
}

void TimersPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The list takes its new width first.
    layout()->activate();
    // The page's own width is passed as the window width.
    fitToWindow(width());
}

void TimersPage::send(std::uint8_t parameter, std::uint8_t value) {
    // The data is two bytes, the parameter first and then its value. Choosing 15 minutes for the
    // turn-off delay sends function 3 with that parameter followed by 3.
    sendUserChange(context_, kFunctionWrite, {parameter, value});
}

void TimersPage::onTurnOffDelayTimer5MinClicked() {
    // The value is a code and not a number of minutes: for this timer 5, 15 and 30 minutes are 2,
    // 3 and 4.
    send(kTurnOffDelay, 2);
}

void TimersPage::onTurnOffDelayTimer15MinClicked() {
    send(kTurnOffDelay, 3);
}

void TimersPage::onTurnOffDelayTimer30MinClicked() {
    send(kTurnOffDelay, 4);
}

// The fan's code for an hour is 6, not 5.
void TimersPage::onTurnOffDelayTimer60MinClicked() {
    send(kTurnOffDelay, 6);
}

void TimersPage::onTurnOnDelayTimer0MinClicked() {
    // The turn-on delay has its own codes: 0 for no delay, 1 for 2 minutes and 2 for 5 minutes.
    // Code 2 happens to mean 5 minutes for both timers, but the two tables differ otherwise and
    // must not be shared.
    send(kTurnOnDelay, 0);
}

void TimersPage::onTurnOnDelayTimer2MinClicked() {
    send(kTurnOnDelay, 1);
}

void TimersPage::onTurnOnDelayTimer5MinClicked() {
    send(kTurnOnDelay, 2);
}

// Reads all texts afresh, so it has to run again after a language change. It leaves the checked
// buttons as they are.
void TimersPage::setTexts() {
    const QString minutes = context_.text(messages::Minutes);
    labelTurnOffDelayTimer->setText(context_.text(messages::TurnOffDelayTimer));
    labelTurnOnDelayTimer->setText(context_.text(messages::TurnOnDelayTimer));
    // The number stays fixed in the code and only the unit is translated, so it must agree with
    // the code its handler sends.
    radioButtonTurnOffDelayTimer5Min->setText("5 " + minutes);
    radioButtonTurnOffDelayTimer15Min->setText("15 " + minutes);
    radioButtonTurnOffDelayTimer30Min->setText("30 " + minutes);
    radioButtonTurnOffDelayTimer60Min->setText("60 " + minutes);
    radioButtonTurnOnDelayTimer2Min->setText("2 " + minutes);
    radioButtonTurnOnDelayTimer5Min->setText("5 " + minutes);
    // The table's text spaces its brackets as no language writes them.
    radioButtonTurnOnDelayTimer0Min->setText(texts::screenText(texts::ScreenText::NoDelay));
}

} // namespace talso::screens
