#pragma once

#include "link/link_state.h"
#include "screens/screen_context.h"
#include "shell/dialogs.h"
#include "shell/drawer_menu.h"
#include "texts/messages.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace talso::link {
class FanLink;
}
namespace talso::screens {
class ModesPage;
class SensorsPage;
} // namespace talso::screens

namespace talso::shell {

class TopBar;

// The window's page layouts, in the order hideAllPages walks them.
using link::kPageCount;
using link::Page;

// Navigation state, on the UI thread only.
struct NavigationState {
    std::int32_t lastMenuIndex = -1;
    std::uint8_t menuScrolling = 0;
    std::uint8_t menuShown = 0;
    std::uint8_t menuFirstShow = 0;
    std::uint8_t keyboardShown = 0;
};

// What the navigation moves between and reaches. Pages left empty are skipped.
struct NavigationTargets {
    QWidget* window = nullptr;
    TopBar* topBar = nullptr;
    QWidget* rectangleNoConnection = nullptr;
    QWidget* waitShade = nullptr;
    std::array<QWidget*, kPageCount> pages{};
    screens::SensorsPage* sensors = nullptr;
    screens::ModesPage* modes = nullptr;
    // The list page scrolls to the selected connection once it is shown.
    std::function<void()> scrollConnectionList;
    // Opening the Wi-Fi setup starts the wizard's settings page afresh.
    std::function<void()> resetWifiSetup;
    // Shows the Wi-Fi settings rows for the checked mode again.
    std::function<void()> applyWifiRowVisibility;
    // Centres the connection dialog in its overlay again.
    std::function<void()> centreConnectionDialog;
    screens::TextLookup text;
    screens::QueueCommand queue;
    AskConfirmation confirm;
    // Closing the main window ends the application.
    std::function<void()> closeWindow;
};

// Page switching, the drawer menu with its foldable groups, the top bar's back image, the keys
// and the on-screen keyboard. The visible page is copied to the link for its poll.
class Navigation : public QObject {
    Q_OBJECT
public:
    Navigation(NavigationTargets targets, link::FanLink& link, QObject* parent = nullptr);

    void setTexts();
    // The titles of the pages the menu opens, in the chosen language.
    QStringList pageTitles() const;
    // At start-up: the drawer opens once unseen and closes again; the connection group unfolded.
    void startUp();

    // Menu item handlers.
    void openHomePage();
    void foldSettingsGroup();
    void openSensorsPage();
    void openModesPage();
    void openTimersPage();
    void openResetPage();
    void foldConnectionGroup();
    void openConnectionList();
    void openWifiSetup();
    void openFirmwarePage();
    void openAboutPage();

    void onMainMenuClicked();
    void onBackClicked();
    void onMainBackClicked();
    void onMenuShown();
    void onMenuHidden();
    void onMenuScrolled();
    void endMenuScroll();
    // Returns true when the key was handled (the platform must not act on it).
    bool formKeyUp(int key);
    void formVirtualKeyboardShown();
    void formVirtualKeyboardHidden();
    void relayoutAfterKeyboard();
    void fitToWindow(int windowWidth, int windowHeight);

    // Opens the home page whatever the menu is doing (the wizard's Apply, start-up).
    void goHome();

    void clearMenuSelection();
    void hideAllPages();

    // Shows the page (after hideAllPages) and tells the link which page is visible.
    void showPage(Page page);
    QWidget* pageWidget(Page page) const { return targets_.pages[static_cast<int>(page)]; }
    bool pageVisible(Page page) const;

    const NavigationState& state() const { return state_; }
    DrawerMenu* menu() const { return menu_; }
    QTimer& scrollTimer() { return timerScroll_; }
    QTimer& closeKeyboardTimer() { return timerCloseKeyboard_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A tap on a page item; nothing while the menu list moves.
    void tapPageItem(MenuItem item, Page page, std::vector<std::uint8_t> readSet);
    void openFromMenu(MenuItem item, Page page, int title, std::vector<std::uint8_t> readSet);
    void foldGroup(MenuItem header);
    void updateOverlayForLink();
    void setTitle(const QString& title);
    void onItemTapped(int index);

    NavigationTargets targets_;
    link::FanLink& link_;
    NavigationState state_;
    // The top bar's title, shown again in a newly chosen language.
    int titleMessage_ = messages::HomePage;
    DrawerMenu* menu_;
    QTimer timerScroll_;
    QTimer timerCloseKeyboard_;
};

} // namespace talso::shell
