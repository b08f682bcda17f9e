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
    void setTexts();

    // Click handlers: each marks a user change and sends the button's fixed value.
    void onTurnOffDelayTimer5MinClicked();
    void onTurnOffDelayTimer15MinClicked();
    void onTurnOffDelayTimer30MinClicked();
    void onTurnOffDelayTimer60MinClicked();
    void onTurnOnDelayTimer0MinClicked();
    void onTurnOnDelayTimer2MinClicked();
    void onTurnOnDelayTimer5MinClicked();

    QScrollArea* listBoxTimers = nullptr;
    QLabel* labelTurnOffDelayTimer = nullptr;
    QRadioButton* radioButtonTurnOffDelayTimer5Min = nullptr;
    QRadioButton* radioButtonTurnOffDelayTimer15Min = nullptr;
    QRadioButton* radioButtonTurnOffDelayTimer30Min = nullptr;
    QRadioButton* radioButtonTurnOffDelayTimer60Min = nullptr;
    QLabel* labelTurnOnDelayTimer = nullptr;
    QRadioButton* radioButtonTurnOnDelayTimer2Min = nullptr;
    QRadioButton* radioButtonTurnOnDelayTimer5Min = nullptr;
    QRadioButton* radioButtonTurnOnDelayTimer0Min = nullptr;

    // The rows follow the window: W wide, at most 800.
    void fitToWindow(int windowWidth);

private:
    void resizeEvent(QResizeEvent* event) override;
    void send(std::uint8_t parameter, std::uint8_t value);

    ScreenContext& context_;
};

} // namespace talso::screens
