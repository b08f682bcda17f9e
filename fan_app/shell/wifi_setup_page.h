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
    void SetTexts(const TextLookup& text);

    // The answer arrived (or waiting was given up): wait indication off, retries stopped.
    void EndWifiReadWait();
    // The list fills the room above the buttons; on tall windows it is centred, 350 high.
    void fitToWindow(int windowWidth, int windowHeight);

    // How the window hides its wait indication.
    void OnWaitEnded(std::function<void()> hideWait) { hideWait_ = std::move(hideWait); }

    std::uint8_t WifiReadWait = 0;
    QTimer Timer_Cancel_wait;

    QScrollArea* ListBox_wifi_settings = nullptr;
    QFrame* ListBoxItem_wifi_mode = nullptr;
    QLabel* Label_wifi_mode = nullptr;
    QRadioButton* RadioButton_wifi_mode_client = nullptr;
    QRadioButton* RadioButton_wifi_mode_access = nullptr;
    screens::SvgImage* Image_wifi_mode_help = nullptr;
    QFrame* ListBoxItem_wifi_name = nullptr;
    QLabel* Label_wifi_name = nullptr;
    QLineEdit* Edit_wifi_name = nullptr;
    QFrame* ListBoxItem_type_of_security = nullptr;
    QLabel* Label_type_of_security = nullptr;
    QComboBox* ComboEdit_type_of_security = nullptr;
    QFrame* ListBoxItem_wifi_password = nullptr;
    QLabel* Label_wifi_password = nullptr;
    QLineEdit* Edit_wifi_password = nullptr;
    QAction* Action_reveal_wifi_password = nullptr;
    QFrame* ListBoxItem_IP_address = nullptr;
    QFrame* ListBoxItem_IP_address_end = nullptr;
    QLabel* Label_IP_address = nullptr;
    QComboBox* ComboEdit_type_IP_address = nullptr;
    std::array<QLineEdit*, 4> Edit_IP{};
    screens::ColorRect* Rectangle_Setup_step_3_Get = nullptr;
    QLabel* Label_Setup_step_3_Get = nullptr;
    screens::ColorRect* Rectangle_Setup_step_3_Apply = nullptr;
    QLabel* Label_Setup_step_3_apply = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RevealPassword(bool reveal);

    QWidget* listRoom_ = nullptr;

    std::function<void()> hideWait_;
};

} // namespace talso::shell
