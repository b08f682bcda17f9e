#include "screens/timers_page.h"

#include "protocol/parameters.h"
#include "screens/list_widgets.h"
#include "texts/messages.h"
#include "screens/settings_controls.h"
#include "screens/widgets.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QLabel>
#include <QRadioButton>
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
    InitScreenResources();
    setObjectName("Layout_Timers");
    setStyleSheet(SettingsPageStyle());
    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    ListBox list = MakeListBox(this, "ListBox_Timers");
    ListBox_Timers = list.area;
    page->addWidget(list.area);

    auto addGroup = [&](const char* item, int height, const char* layout, const char* label,
                        const char* groupName, std::initializer_list<QRadioButton**> buttons,
                        std::initializer_list<const char*> names) {
        ListItem row = AddListItem(list, item, height, layout);
        auto* column = new QVBoxLayout(row.layout);
        column->setContentsMargins(0, 4, 0, 4);
        auto* title = MakeLabel(row.layout, label, {}, 18);
        column->addWidget(title);
        auto* group = new QButtonGroup(this);
        group->setObjectName(groupName);
        auto name = names.begin();
        for (QRadioButton** button : buttons) {
            *button = MakeRadioButton(row.layout, *name++, false);
            group->addButton(*button);
            column->addWidget(*button);
        }
        return title;
    };
    Label_Turn_off_delay_timer = addGroup(
        "ListBoxItem_Turn_off_delay_timer", 185, "Layout_Turn_off_delay_timer",
        "Label_Turn_off_delay_timer", "Turn off delay timer",
        {&RadioButton_turn_off_delay_timer_5_min, &RadioButton_turn_off_delay_timer_15_min,
         &RadioButton_turn_off_delay_timer_30_min, &RadioButton_turn_off_delay_timer_60_min},
        {"RadioButton_turn_off_delay_timer_5_min", "RadioButton_turn_off_delay_timer_15_min",
         "RadioButton_turn_off_delay_timer_30_min", "RadioButton_turn_off_delay_timer_60_min"});
    Label_Turn_on_delay_timer =
        addGroup("ListBoxItem_Turn_on_delay_timer", 150, "Layout_Turn_on_delay_timer",
                 "Label_Turn_on_delay_timer", "Switch delay timer",
                 {&RadioButton_Turn_on_delay_timer_2_min, &RadioButton_Turn_on_delay_timer_5_min,
                  &RadioButton_Turn_on_delay_timer_0_min},
                 {"RadioButton_Turn_on_delay_timer_2_min", "RadioButton_Turn_on_delay_timer_5_min",
                  "RadioButton_Turn_on_delay_timer_0_min"});
    RadioButton_turn_off_delay_timer_5_min->setChecked(true);
    RadioButton_Turn_on_delay_timer_0_min->setChecked(true);
    WrapRowTexts(this);

    const std::pair<QRadioButton*, void (TimersPage::*)()> clicks[] = {
        {RadioButton_turn_off_delay_timer_5_min,
         &TimersPage::onTurnOffDelayTimer5MinClicked},
        {RadioButton_turn_off_delay_timer_15_min,
         &TimersPage::onTurnOffDelayTimer15MinClicked},
        {RadioButton_turn_off_delay_timer_30_min,
         &TimersPage::onTurnOffDelayTimer30MinClicked},
        {RadioButton_turn_off_delay_timer_60_min,
         &TimersPage::onTurnOffDelayTimer60MinClicked},
        {RadioButton_Turn_on_delay_timer_0_min,
         &TimersPage::onTurnOnDelayTimer0MinClicked},
        {RadioButton_Turn_on_delay_timer_2_min,
         &TimersPage::onTurnOnDelayTimer2MinClicked},
        {RadioButton_Turn_on_delay_timer_5_min,
         &TimersPage::onTurnOnDelayTimer5MinClicked},
    };
    for (const auto& [button, handler] : clicks)
        connect(button, &QRadioButton::clicked, this, handler);
}

void TimersPage::fitToWindow(int windowWidth) {
    FitItemLayouts(ListBox_Timers, windowWidth);
}

void TimersPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The list takes its new width first.
    layout()->activate();
    fitToWindow(width());
}

void TimersPage::Send(std::uint8_t parameter, std::uint8_t value) {
    SendUserChange(context_, kFunctionWrite, {parameter, value});
}

void TimersPage::onTurnOffDelayTimer5MinClicked() {
    Send(kTurnOffDelay, 2);
}

void TimersPage::onTurnOffDelayTimer15MinClicked() {
    Send(kTurnOffDelay, 3);
}

void TimersPage::onTurnOffDelayTimer30MinClicked() {
    Send(kTurnOffDelay, 4);
}

// The fan's code for an hour is 6, not 5.
void TimersPage::onTurnOffDelayTimer60MinClicked() {
    Send(kTurnOffDelay, 6);
}

void TimersPage::onTurnOnDelayTimer0MinClicked() {
    Send(kTurnOnDelay, 0);
}

void TimersPage::onTurnOnDelayTimer2MinClicked() {
    Send(kTurnOnDelay, 1);
}

void TimersPage::onTurnOnDelayTimer5MinClicked() {
    Send(kTurnOnDelay, 2);
}

void TimersPage::SetTexts() {
    const QString minutes = context_.text(messages::Minutes);
    Label_Turn_off_delay_timer->setText(context_.text(messages::TurnOffDelayTimer));
    Label_Turn_on_delay_timer->setText(context_.text(messages::TurnOnDelayTimer));
    RadioButton_turn_off_delay_timer_5_min->setText("5 " + minutes);
    RadioButton_turn_off_delay_timer_15_min->setText("15 " + minutes);
    RadioButton_turn_off_delay_timer_30_min->setText("30 " + minutes);
    RadioButton_turn_off_delay_timer_60_min->setText("60 " + minutes);
    RadioButton_Turn_on_delay_timer_2_min->setText("2 " + minutes);
    RadioButton_Turn_on_delay_timer_5_min->setText("5 " + minutes);
    RadioButton_Turn_on_delay_timer_0_min->setText(context_.text(messages::NoDelay));
}

} // namespace talso::screens
