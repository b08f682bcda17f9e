#pragma once

#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollArea;
class QToolButton;

namespace talso::screens {
class ColorRect;
class SvgImage;
} // namespace talso::screens

namespace talso::shell {

// Layout_Quick_setup_step_3: the fan's Wi-Fi settings and the Receive / Apply bar.
class WifiSetupPage : public QWidget {
    Q_OBJECT
public:
    explicit WifiSetupPage(QWidget* parent = nullptr);
    using TextLookup = std::function<QString(int)>;
    void setTexts(const TextLookup& text);

    // The answer arrived (or waiting was given up): wait indication off, retries stopped.
    void endWifiReadWait();
    // The list fills the room above the buttons from its top.
    void fitToWindow(int windowWidth);

    // How the window hides its wait indication.
    void onWaitEnded(std::function<void()> hideWait) { hideWait_ = std::move(hideWait); }

    std::uint8_t wifiReadWait = 0;
    QTimer timerCancelWait;

    QScrollArea* listBoxWifiSettings = nullptr;
    QFrame* listBoxItemWifiMode = nullptr;
    QLabel* labelWifiMode = nullptr;
    QRadioButton* radioButtonWifiModeClient = nullptr;
    QRadioButton* radioButtonWifiModeAccess = nullptr;
    screens::SvgImage* imageWifiModeHelp = nullptr;
    QFrame* listBoxItemWifiName = nullptr;
    QLabel* labelWifiName = nullptr;
    QLineEdit* editWifiName = nullptr;
    QFrame* listBoxItemTypeOfSecurity = nullptr;
    QLabel* labelTypeOfSecurity = nullptr;
    QComboBox* comboEditTypeOfSecurity = nullptr;
    QFrame* listBoxItemWifiPassword = nullptr;
    QLabel* labelWifiPassword = nullptr;
    QLineEdit* editWifiPassword = nullptr;
    QAction* actionRevealWifiPassword = nullptr;
    QToolButton* buttonRevealWifiPassword = nullptr;
    QFrame* listBoxItemIpAddress = nullptr;
    QFrame* listBoxItemIpAddressEnd = nullptr;
    QLabel* labelIpAddress = nullptr;
    QComboBox* comboEditTypeIpAddress = nullptr;
    std::array<QLineEdit*, 4> editIp{};
    screens::ColorRect* rectangleSetupStep3Get = nullptr;
    QLabel* labelSetupStep3Get = nullptr;
    screens::ColorRect* rectangleSetupStep3Apply = nullptr;
    QLabel* labelSetupStep3Apply = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void revealPassword(bool reveal);

    QWidget* listRoom_ = nullptr;

    std::function<void()> hideWait_;
};

} // namespace talso::shell
