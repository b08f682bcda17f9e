#pragma once

#include "link/fan_link.h"
#include "screens/response_dispatcher.h"
#include "screens/screen_context.h"
#include "screens/screen_state.h"
#include "screens/user_change_debounce.h"
#include "shell/connection_settings.h"

#include <QTimer>
#include <QWidget>

#include <memory>

namespace talso::screens {
class ColorRect;
class HomePage;
class ModesPage;
class SensorsPage;
class TimersPage;
} // namespace talso::screens

namespace talso::shell {

class FirmwarePage;
class NoConnectionOverlay;
class TopBar;
class WaitAnimation;
class WifiSetupPage;

// Form1: the phone-style main window. It owns the screen state, the link and the pages,
// and composes them; each page's controls and handlers live in the page's own class.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The link watchdog's one-second step.
    void Timer1Timer();
    // Builds a frame for the selected fan and places it in the outbox.
    void QueueCommand(std::uint8_t function, std::vector<std::uint8_t> data);

    // Message boxes go through here; tests replace it so that nothing blocks.
    void SetMessageHandler(screens::ShowMessage handler);

    screens::ScreenState& State() { return state_; }
    screens::UserChangeDebounce& UserChange() { return userChange_; }
    screens::ResponseDispatcher& Dispatcher() { return *dispatcher_; }
    link::FanLink& Link() { return link_; }
    const ConnectionList& Connections() const { return connections_; }
    int LastMenuIndex() const { return lastMenuIndex_; }

    screens::HomePage* home() const { return home_; }
    screens::SensorsPage* sensors() const { return sensors_; }
    screens::ModesPage* modes() const { return modes_; }
    screens::TimersPage* timers() const { return timers_; }
    FirmwarePage* firmware() const { return firmware_; }
    WifiSetupPage* wifi() const { return wifi_; }
    TopBar* topBar() const { return topBar_; }
    NoConnectionOverlay* noConnection() const { return noConnection_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildFrameOfWindow();
    void BuildPages();
    void SetTexts();
    void Load_connection_list();
    void ShowStartPage();
    void ConnectDispatcher();

    screens::ScreenState state_;
    screens::UserChangeDebounce userChange_;
    screens::ShowMessage showMessage_;
    screens::ScreenContext context_;
    link::FanLink link_;
    ConnectionList connections_;
    int lastMenuIndex_ = -1;
    QTimer Timer1;

    TopBar* topBar_ = nullptr;
    screens::ColorRect* Rectangle_Main = nullptr;
    NoConnectionOverlay* noConnection_ = nullptr;
    screens::ColorRect* Rectangle_minor = nullptr;
    WaitAnimation* waitAnimation_ = nullptr;
    screens::HomePage* home_ = nullptr;
    screens::SensorsPage* sensors_ = nullptr;
    screens::ModesPage* modes_ = nullptr;
    screens::TimersPage* timers_ = nullptr;
    FirmwarePage* firmware_ = nullptr;
    WifiSetupPage* wifi_ = nullptr;
    std::unique_ptr<screens::ResponseDispatcher> dispatcher_;
};

} // namespace talso::shell
