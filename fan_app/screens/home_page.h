#pragma once

#include "screens/screen_context.h"

#include <QWidget>

#include <array>

class QLabel;

namespace talso::screens {

class SvgImage;
class ColorRect;

// One column of the status row: an off and an on picture at the same place.
struct StatusIcon {
    QWidget* layout = nullptr;
    SvgImage* off = nullptr;
    SvgImage* on = nullptr;
    void show(bool active);
};

// Layout_Home: status row, power button, room climate and the blue boost area.
class HomePage : public QWidget {
    Q_OBJECT
public:
    HomePage(ScreenContext& context, QWidget* parent = nullptr);

    // Texts of the chosen language (start-up).
    void setTexts();
    // Sizes that follow the window's client height.
    void fitToWindow(int windowHeight);

    // Handlers of the page's commands.
    void onPowerOffClicked();
    void onPowerOnClicked();
    void onBoostDisableClicked();
    void onBoostOnClicked();
    void onAlarmOnClicked();

    // Indicators the dispatcher drives.
    enum Status {
        AnyTimer,
        Humidity,
        Light,
        Temperature,
        Alarm,
        ExternalSwitch,
        Motion,
        IntervalVentilation,
        SilentMode,
        StatusCount
    };
    StatusIcon& status(Status which) { return status_[which]; }
    void showPower(bool running);
    void showBoost(bool running);
    // message 119 ": " rpm " " message 595
    void showSpeedRpm(unsigned rpm);
    void showBoostTimeLeft(const QString& text);
    void showHumidity(const QString& text);
    void showTemperature(const QString& text);

private:
    QWidget* buildStatusRow();
    QWidget* buildMiddle();
    ColorRect* buildBoostArea();
    void placeBoostChildren();
    void setBoostFonts();
    bool eventFilter(QObject* watched, QEvent* event) override;

    ScreenContext& context_;
    unsigned rpm_ = 0;
    std::array<StatusIcon, StatusCount> status_{};
    SvgImage* powerOff_ = nullptr;
    SvgImage* powerOn_ = nullptr;
    QLabel* powerState_ = nullptr;
    bool powerRunning_ = false;
    QLabel* humidity_ = nullptr;
    QLabel* temperature_ = nullptr;
    ColorRect* boostArea_ = nullptr;
    QLabel* speed_ = nullptr;
    QWidget* boostSquare_ = nullptr;
    QLabel* boostLabel_ = nullptr;
    QLabel* boostTime_ = nullptr;
    SvgImage* boostOff_ = nullptr;
    SvgImage* boostOn_ = nullptr;
    int boostTimeTop_ = 60;
    bool boostRunning_ = false;
};

} // namespace talso::screens
