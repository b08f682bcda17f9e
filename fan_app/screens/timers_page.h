#pragma once

#include "screens/screen_context.h"

#include <QWidget>

#include <cstdint>

class QLabel;
class QRadioButton;
class QScrollArea;

namespace talso::screens {

// Layout_Timers: the turn-off and turn-on delay timers.
class TimersPage : public QWidget {
    Q_OBJECT
public:
    TimersPage(ScreenContext& context, QWidget* parent = nullptr);
    void SetTexts();

    // Click handlers: each marks a user change and sends the button's fixed value.
    void onTurnOffDelayTimer5MinClicked();
    void onTurnOffDelayTimer15MinClicked();
    void onTurnOffDelayTimer30MinClicked();
    void onTurnOffDelayTimer60MinClicked();
    void onTurnOnDelayTimer0MinClicked();
    void onTurnOnDelayTimer2MinClicked();
    void onTurnOnDelayTimer5MinClicked();

    QScrollArea* ListBox_Timers = nullptr;
    QLabel* Label_Turn_off_delay_timer = nullptr;
    QRadioButton* RadioButton_turn_off_delay_timer_5_min = nullptr;
    QRadioButton* RadioButton_turn_off_delay_timer_15_min = nullptr;
    QRadioButton* RadioButton_turn_off_delay_timer_30_min = nullptr;
    QRadioButton* RadioButton_turn_off_delay_timer_60_min = nullptr;
    QLabel* Label_Turn_on_delay_timer = nullptr;
    QRadioButton* RadioButton_Turn_on_delay_timer_2_min = nullptr;
    QRadioButton* RadioButton_Turn_on_delay_timer_5_min = nullptr;
    QRadioButton* RadioButton_Turn_on_delay_timer_0_min = nullptr;

    // The rows follow the window: W wide, at most 800.
    void fitToWindow(int windowWidth);

private:
    void resizeEvent(QResizeEvent* event) override;
    void Send(std::uint8_t parameter, std::uint8_t value);

    ScreenContext& context_;
};

} // namespace talso::screens
