/*
 * Declares a page that exposes its controls as public pointers, so the response dispatcher can
 * write reported values straight into the check boxes, sliders, value labels and time editors. A
 * control can therefore change in two ways, by the user's hand or by a device reply, and the click
 * handlers and change handlers are kept apart for that reason. The page owns its three slider
 * helpers and borrows the screen context.
 */
#pragma once

#include "screens/click_first_check_box.h"
#include "screens/screen_context.h"
#include "screens/time_editor.h"

#include <QWidget>

#include <memory>

class QFrame;
class QLabel;
class QScrollArea;
class QSlider;

namespace talso::screens {

class SvgImage;
class TrackBarControl;

// Layout_Modes: 24-hours mode, speeds, silent period with the fan's clock, interval ventilation.
class ModesPage : public QWidget {
    Q_OBJECT
public:
    ModesPage(ScreenContext& context, QWidget* parent = nullptr);
    // Declared here because TrackBarControl is only a forward declaration in this header: the
    // unique_ptr members need its full type wherever the destructor is defined.
    ~ModesPage() override;
    void setTexts();

    // Click handlers: each marks a user change and sends its write frame.
    void on24HoursModeClicked();
    void onSilentModeClicked();
    void onIntervalSpeedClicked();
    void onMotionLightSpeedSliderChanged();
    void onMotionLightSpeedSliderClicked();
    void onBoostSpeedSliderChanged();
    void onBoostSpeedSliderClicked();
    void onIntervalSpeedSliderChanged();
    void onIntervalSpeedSliderClicked();
    void onSilentModeFromPickerClosed();
    void onSilentModeToPickerClosed();
    void onCurrentTimePickerClosed();
    void on24HoursModeHelpClicked();
    void onSilentModeHelpClicked();
    void onIntervalSpeedHelpClicked();

    // Change handlers: follow every state change, by the user or by the dispatcher.
    void on24HoursModeChanged();
    void onSilentModeChanged();
    void onIntervalSpeedChanged();

    // The list fills the page from its top; its rows take the window's width.
    void fitToWindow(int windowWidth);

    QScrollArea* listBoxModes = nullptr;
    QFrame* listBoxItem24HoursMode = nullptr;
    // The dispatcher passes the page's check boxes on as QCheckBox pointers, so ClickFirstCheckBox
    // has to stay derived from that class.
    ClickFirstCheckBox* checkBox24HoursMode = nullptr;
    QLabel* label24HoursMode = nullptr;
    SvgImage* image24HoursModeHelp = nullptr;
    QLabel* labelMotionLightSpeed = nullptr;
    // The dispatcher writes a slider and its value label as a pair; if either pointer is null, it
    // updates neither.
    QLabel* labelMotionLightSpeedValue = nullptr;
    QSlider* trackBarMotionLightSpeed = nullptr;
    QLabel* labelBoostSpeed = nullptr;
    QLabel* labelBoostSpeedValue = nullptr;
    QSlider* trackBarBoostSpeed = nullptr;
    QFrame* listBoxItemSilentMode = nullptr;
    ClickFirstCheckBox* checkBoxSilentMode = nullptr;
    QLabel* labelSilentMode = nullptr;
    SvgImage* imageSilentModeHelp = nullptr;
    QFrame* listBoxItemSilentModeEnd = nullptr;
    QLabel* labelSilentModePeriod = nullptr;
    // The three time editors are handed to the dispatcher as QTimeEdit pointers, and it sets them
    // with seconds included.
    TimeEditor* timeEditSilentModeFrom = nullptr;
    TimeEditor* timeEditSilentModeTo = nullptr;
    QLabel* labelSilentModeCurrentTime = nullptr;
    TimeEditor* timeEditSilentModeCurrentTime = nullptr;
    QFrame* listBoxItemIntervalSpeed = nullptr;
    ClickFirstCheckBox* checkBoxIntervalSpeed = nullptr;
    QLabel* labelIntervalSpeed = nullptr;
    SvgImage* imageIntervalSpeedHelp = nullptr;
    QFrame* listBoxItemIntervalSpeedEnd = nullptr;
    QLabel* labelIntervalSpeedValue = nullptr;
    QSlider* trackBarIntervalSpeed = nullptr;

private:
    void connectControls();
    void resizeEvent(QResizeEvent* event) override;

    // Kept as a reference, so the context must outlive the page.
    ScreenContext& context_;
    std::unique_ptr<TrackBarControl> motionLightBar_;
    std::unique_ptr<TrackBarControl> boostBar_;
    std::unique_ptr<TrackBarControl> intervalBar_;
};

} // namespace talso::screens
