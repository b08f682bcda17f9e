#pragma once

#include "link/fan_link.h"
#include "screens/response_dispatcher.h"
#include "screens/screen_context.h"
#include "screens/screen_state.h"
#include "screens/user_change_debounce.h"
#include "settings/connection_settings.h"
#include "shell/dialogs.h"
#include "texts/language_choice.h"

#include <QTimer>
#include <QWidget>

#include <memory>

class QGridLayout;

namespace talso::screens {
class ColorRect;
class HomePage;
class ModesPage;
class SensorsPage;
class TimersPage;
} // namespace talso::screens

namespace talso::shell {

class AboutPage;
class ConnectionListPage;
class FactoryResetPage;
class FirmwarePage;
class LanguageMenu;
class Navigation;
class NoConnectionOverlay;
class QuickSetupStep;
class TopBar;
class WaitAnimation;
class WifiSetupPage;
class WifiWizard;

// The phone-style main window (widget object "Form1"). It owns the screen state, the link and the
// pages, and composes them; each page's controls and handlers live in the page's own class.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The link watchdog's one-second step.
    void watchdogTick();
    // Builds a frame for the selected fan and places it in the outbox.
    void queueCommand(std::uint8_t function, std::vector<std::uint8_t> data);

    // Message boxes go through here; tests replace it so that nothing blocks.
    void setMessageHandler(screens::ShowMessage handler);
    // Yes/No questions go through here; tests answer them at once.
    void setConfirmHandler(AskConfirmation handler);

    screens::ScreenState& state() { return state_; }
    screens::UserChangeDebounce& userChange() { return userChange_; }
    screens::ResponseDispatcher& dispatcher() { return *dispatcher_; }
    link::FanLink& link() { return link_; }
    const settings::ConnectionList& connections() const { return connections_; }
    int lastMenuIndex() const;
    Navigation* navigation() const { return navigation_; }

    screens::HomePage* home() const { return home_; }
    screens::SensorsPage* sensors() const { return sensors_; }
    screens::ModesPage* modes() const { return modes_; }
    screens::TimersPage* timers() const { return timers_; }
    FirmwarePage* firmware() const { return firmware_; }
    WifiSetupPage* wifi() const { return wifi_; }
    ConnectionListPage* connectionList() const { return connectionList_; }
    QuickSetupStep* wifiStep1() const { return wifiStep1_; }
    QuickSetupStep* wifiStep2() const { return wifiStep2_; }
    WifiWizard* wifiWizard() const { return wifiWizard_; }
    FactoryResetPage* factoryReset() const { return factoryReset_; }
    AboutPage* about() const { return about_; }
    TopBar* topBar() const { return topBar_; }
    NoConnectionOverlay* noConnection() const { return noConnection_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildFrameOfWindow();
    void buildPages();
    void setTexts();
    void loadConnectionList();
    void showStartPage();
    void connectDispatcher();
    void buildShellPages(QGridLayout* pages);
    void showWait();
    void hideWait();
    void goHome();
    void buildNavigation();
    void buildLanguageMenu();
    // Applies the language at once to every page, the drawer, the top bar and what opens later,
    // and remembers it for the next start.
    void chooseLanguage(texts::LanguageChoice choice);

    screens::ScreenState state_;
    screens::UserChangeDebounce userChange_;
    screens::ShowMessage showMessage_;
    AskConfirmation confirm_;
    screens::ScreenContext context_;
    link::FanLink link_;
    settings::ConnectionList connections_;
    QTimer watchdogTimer_;

    TopBar* topBar_ = nullptr;
    screens::ColorRect* pageArea_ = nullptr;
    NoConnectionOverlay* noConnection_ = nullptr;
    screens::ColorRect* waitShade_ = nullptr;
    WaitAnimation* waitAnimation_ = nullptr;
    screens::HomePage* home_ = nullptr;
    screens::SensorsPage* sensors_ = nullptr;
    screens::ModesPage* modes_ = nullptr;
    screens::TimersPage* timers_ = nullptr;
    FirmwarePage* firmware_ = nullptr;
    WifiSetupPage* wifi_ = nullptr;
    ConnectionListPage* connectionList_ = nullptr;
    QuickSetupStep* wifiStep1_ = nullptr;
    QuickSetupStep* wifiStep2_ = nullptr;
    WifiWizard* wifiWizard_ = nullptr;
    FactoryResetPage* factoryReset_ = nullptr;
    AboutPage* about_ = nullptr;
    Navigation* navigation_ = nullptr;
    LanguageMenu* languageMenu_ = nullptr;
    std::unique_ptr<screens::ResponseDispatcher> dispatcher_;
};

} // namespace talso::shell
