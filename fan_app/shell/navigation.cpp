/*
 * Moves between the pages and runs the drawer menu, the top bar's buttons and the back and menu
 * keys. A tap on a page item goes through tapPageItem() to openFromMenu(), which marks the item,
 * swaps the page, sets the title and queues the page's read set. Flags in state_ decide what the
 * next event means: the drawer's first show, a running scroll, an open screen keyboard. The
 * no-connection overlay is set again when the drawer has closed and when the back key leads home.
 */
#include "shell/navigation.h"

#include "link/fan_link.h"
#include "protocol/frame.h"
#include "protocol/parameters.h"
#include "screens/modes_page.h"
#include "screens/overlay_sheet.h"
#include "screens/sensors_page.h"
#include "screens/widgets.h"
#include "shell/top_bar.h"
#include "shell/wifi_wizard.h"
#include "texts/messages.h"

#include <QApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace talso::shell {

namespace {

// Counted from the last scroll signal, since start() sets a running timer back: with scrolls at 0
// and 300 ms, taps count again from 800 ms.
constexpr int kScrollSettleMs = 500;
constexpr int kKeyboardSettleMs = 200;

struct MenuText {
    MenuItem item;
    int message;
};
// titleOf() uses a MenuItem's value as the index, so the rows must stand in the enum's order; a
// swapped pair would give two pages each other's titles.
constexpr MenuText kMenuTexts[kMenuItemCount] = {
    {MenuItem::Home, messages::HomePage},
    {MenuItem::Settings, messages::Settings},
    {MenuItem::Sensors, messages::Sensors},
    {MenuItem::Modes, messages::Modes},
    {MenuItem::Timers, messages::Timers},
    {MenuItem::Reset, messages::SettingReset},
    {MenuItem::Connection, messages::Connection},
    {MenuItem::List, messages::ConnectionList},
    {MenuItem::WifiSetup, messages::WifiSetup},
    {MenuItem::EngineerFirmware, messages::FirmwareMenu},
    {MenuItem::Information, messages::AboutApp},
};

int titleOf(MenuItem item) {
    return kMenuTexts[static_cast<int>(item)].message;
}

template <std::size_t N> std::vector<std::uint8_t> readSet(const std::array<std::uint8_t, N>& set) {
    return {set.begin(), set.end()};
}

bool isBackKey(int key) {
    return key == Qt::Key_Escape || key == Qt::Key_Back;
}

bool isMenuKey(int key) {
    return key == Qt::Key_Alt || key == Qt::Key_Menu;
}

} // namespace

// The initialiser of menu_ reads targets_.window, not the parameter, which has been moved from by
// then. Keys arrive through a filter on the whole application, because a key goes first to the
// widget with the focus; eventFilter() narrows that down.
Navigation::Navigation(NavigationTargets targets, link::FanLink& link, QObject* parent)
    : QObject(parent), targets_(std::move(targets)), link_(link),
      menu_(new DrawerMenu(targets_.window)) {
    timerScroll_.setObjectName("Timer_scroll");
    timerScroll_.setInterval(kScrollSettleMs);
    connect(&timerScroll_, &QTimer::timeout, this, &Navigation::endMenuScroll);
    timerCloseKeyboard_.setObjectName("Timer_close_keyboard");
    timerCloseKeyboard_.setInterval(kKeyboardSettleMs);
    connect(&timerCloseKeyboard_, &QTimer::timeout, this, &Navigation::relayoutAfterKeyboard);

    connect(menu_, &DrawerMenu::itemTapped, this, &Navigation::onItemTapped);
    connect(menu_, &DrawerMenu::onMenuShown, this, &Navigation::onMenuShown);
    connect(menu_, &DrawerMenu::onMenuHidden, this, &Navigation::onMenuHidden);
    connect(menu_, &DrawerMenu::onMenuScrolled, this, &Navigation::onMenuScrolled);
    if (targets_.topBar) {
        connect(targets_.topBar->imageMainMenu, &screens::SvgImage::clicked, this,
                &Navigation::onMainMenuClicked);
        connect(targets_.topBar->imageMainBack, &screens::SvgImage::clicked, this,
                &Navigation::onMainBackClicked);
    }
    if (QInputMethod* keyboard = QGuiApplication::inputMethod())
        connect(keyboard, &QInputMethod::visibleChanged, this, [this, keyboard] {
            if (keyboard->isVisible())
                formVirtualKeyboardShown();
            else
                formVirtualKeyboardHidden();
        });
    qApp->installEventFilter(this);
}

// titleMessage_ is the message number kept by openFromMenu(), so the bar's title can be fetched
// again in a new language; titles set through setTitle() are not recorded there.
void Navigation::setTexts() {
    std::array<QString, kMenuItemCount> labels;
    for (const MenuText& entry : kMenuTexts)
        labels[static_cast<int>(entry.item)] = targets_.text(entry.message);
    menu_->setTexts(labels, targets_.text(messages::Menu));
    if (targets_.topBar)
        targets_.topBar->labelTopLocation->setText(targets_.text(titleMessage_));
}

QStringList Navigation::pageTitles() const {
    QStringList titles;
    // The headers Settings and Connection open no page and are left out, so nine of the eleven
    // menu items remain.
    for (MenuItem item :
         {MenuItem::Home, MenuItem::Sensors, MenuItem::Modes, MenuItem::Timers, MenuItem::Reset,
          MenuItem::List, MenuItem::WifiSetup, MenuItem::EngineerFirmware, MenuItem::Information})
        titles << targets_.text(titleOf(item));
    return titles;
}

// The drawer opens once at the start and closes again by itself: menuFirstShow goes from 1 here to
// 2 in onMenuShown(), which closes it, and to 0 in onMenuHidden(), which ends the first-show look.
// It is set before openDrawer(), so the shown signal finds it.
void Navigation::startUp() {
    clearMenuSelection();
    menu_->setSelected(static_cast<int>(MenuItem::Home), true);
    state_.lastMenuIndex = static_cast<int>(MenuItem::Home);
    menu_->showGroup(MenuItem::Settings, false);
    menu_->showGroup(MenuItem::Connection, true);
    state_.menuFirstShow = 1;
    menu_->setFirstShowLook(true);
    menu_->openDrawer();
}

void Navigation::onItemTapped(int index) {
    switch (static_cast<MenuItem>(index)) {
    case MenuItem::Home:
        return openHomePage();
    case MenuItem::Settings:
        return foldSettingsGroup();
    case MenuItem::Sensors:
        return openSensorsPage();
    case MenuItem::Modes:
        return openModesPage();
    case MenuItem::Timers:
        return openTimersPage();
    case MenuItem::Reset:
        return openResetPage();
    case MenuItem::Connection:
        return foldConnectionGroup();
    case MenuItem::List:
        return openConnectionList();
    case MenuItem::WifiSetup:
        return openWifiSetup();
    case MenuItem::EngineerFirmware:
        return openFirmwarePage();
    case MenuItem::Information:
        return openAboutPage();
    }
}

void Navigation::tapPageItem(MenuItem item, Page page, std::vector<std::uint8_t> readSet) {
    // A tap that ends a scroll of the menu opens nothing.
    if (state_.menuScrolling == 1)
        return;
    openFromMenu(item, page, titleOf(item), std::move(readSet));
}

// Skips tapPageItem()'s scroll check, since the wizard and the back key come this way rather than
// a tap in the drawer.
void Navigation::goHome() {
    openFromMenu(MenuItem::Home, Page::Home, titleOf(MenuItem::Home),
                 readSet(protocol::HomeReadSet));
}

// An empty readSet means that no command is queued for the page. hideAllPages() must come before
// showPage(), because it hides the new page too if that one is already open; it also closes the
// drawer and puts the menu button back in place of the back arrow.
void Navigation::openFromMenu(MenuItem item, Page page, int title,
                              std::vector<std::uint8_t> readSet) {
    clearMenuSelection();
    menu_->setSelected(static_cast<int>(item), true);
    state_.lastMenuIndex = static_cast<int>(item);
    hideAllPages();
    showPage(page);
    // The page opens at its first row; on a short window the humidity row is a scroll away.
    if (page == Page::Sensors && targets_.sensors)
        targets_.sensors->listBoxSensors->verticalScrollBar()->setValue(0);
    if (page == Page::Modes && targets_.modes)
        targets_.modes->listBoxModes->ensureWidgetVisible(targets_.modes->listBoxItem24HoursMode);
    if (page == Page::List && targets_.scrollConnectionList)
        // The list lays itself out first.
        QTimer::singleShot(0, this, [this] { targets_.scrollConnectionList(); });
    titleMessage_ = title;
    if (targets_.topBar)
        targets_.topBar->labelTopLocation->setText(targets_.text(title));
    if (!readSet.empty())
        targets_.queue(protocol::kFunctionRead, std::move(readSet));
}

void Navigation::openHomePage() {
    tapPageItem(MenuItem::Home, Page::Home, readSet(protocol::HomeReadSet));
}

void Navigation::openSensorsPage() {
    tapPageItem(MenuItem::Sensors, Page::Sensors, readSet(protocol::SensorsReadSet));
}

void Navigation::openModesPage() {
    tapPageItem(MenuItem::Modes, Page::Modes, readSet(protocol::ModesReadSet));
}

void Navigation::openTimersPage() {
    tapPageItem(MenuItem::Timers, Page::Timers, readSet(protocol::TimersReadSet));
}

void Navigation::openResetPage() {
    tapPageItem(MenuItem::Reset, Page::RestoreToFactory, {});
}

void Navigation::openConnectionList() {
    tapPageItem(MenuItem::List, Page::List, {});
}

void Navigation::openWifiSetup() {
    // tapPageItem() makes the same check but doesn't report it; without this one, a tap that ends
    // a scroll would still reset the Wi-Fi page.
    if (state_.menuScrolling == 1)
        return;
    tapPageItem(MenuItem::WifiSetup, Page::QuickSetupStep3, {});
    if (targets_.resetWifiSetup)
        targets_.resetWifiSetup();
}

void Navigation::openFirmwarePage() {
    tapPageItem(MenuItem::EngineerFirmware, Page::EngineerFirmware,
                readSet(protocol::FirmwareReadSet));
}

void Navigation::openAboutPage() {
    tapPageItem(MenuItem::Information, Page::Information, {});
}

void Navigation::foldSettingsGroup() {
    foldGroup(MenuItem::Settings);
}

void Navigation::foldConnectionGroup() {
    foldGroup(MenuItem::Connection);
}

// A tap on an unfolded header folds it; a tap on a folded one folds the other group first.
// lastMenuIndex remembers the marked item across this. If its group is folded, the mark goes; when
// a header is next unfolded and nothing is marked, the mark is put back from that index.
void Navigation::foldGroup(MenuItem header) {
    if (state_.menuScrolling == 1)
        return;
    // selectedIndex() is negative when nothing is marked, and then the older index must survive.
    if (const int selected = menu_->selectedIndex(); selected >= 0)
        state_.lastMenuIndex = selected;
    // Items that go out of sight lose their selection, as list items do.
    auto fold = [this](MenuItem group) {
        menu_->showGroup(group, false);
        for (MenuItem item : groupItems(group))
            menu_->setSelected(static_cast<int>(item), false);
    };
    if (menu_->groupUnfolded(header)) {
        fold(header);
        return;
    }
    fold(header == MenuItem::Settings ? MenuItem::Connection : MenuItem::Settings);
    menu_->showGroup(header, true);
    if (menu_->selectedIndex() < 0) {
        clearMenuSelection();
        if (state_.lastMenuIndex >= 0)
            menu_->setSelected(state_.lastMenuIndex, true);
    }
}

void Navigation::clearMenuSelection() {
    for (int i = 0; i < kMenuItemCount; ++i)
        menu_->setSelected(i, false);
}

void Navigation::hideAllPages() {
    for (QWidget* page : targets_.pages)
        if (page)
            page->hide();
    menu_->closeDrawer();
    if (targets_.topBar) {
        targets_.topBar->imageMainBack->hide();
        targets_.topBar->imageMainMenu->show();
    }
}

void Navigation::showPage(Page page) {
    QWidget* widget = pageWidget(page);
    if (!widget)
        return;
    widget->show();
    // The poll reads this copy to choose its read set.
    link_.setVisiblePage(page);
}

bool Navigation::pageVisible(Page page) const {
    const QWidget* widget = pageWidget(page);
    // isHidden() tells whether the page itself was hidden, while isVisible() would also be false
    // as long as the window isn't shown.
    return widget && !widget->isHidden();
}

void Navigation::onMainMenuClicked() {
    menu_->openDrawer();
}

void Navigation::onBackClicked() {
    menu_->closeDrawer();
}

void Navigation::onMainBackClicked() {
    // The wizard's steps go back the way they came: 3, 2, 1, then the connection list.
    if (pageVisible(Page::QuickSetupStep1)) {
        pageWidget(Page::QuickSetupStep1)->hide();
        showPage(Page::List);
        setTitle(targets_.text(titleOf(MenuItem::List)));
        if (targets_.topBar) {
            targets_.topBar->imageMainBack->hide();
            targets_.topBar->imageMainMenu->show();
        }
    } else if (pageVisible(Page::QuickSetupStep2)) {
        pageWidget(Page::QuickSetupStep2)->hide();
        showPage(Page::QuickSetupStep1);
        setTitle(WifiWizard::stepTitle(1));
    } else if (pageVisible(Page::QuickSetupStep3)) {
        pageWidget(Page::QuickSetupStep3)->hide();
        showPage(Page::QuickSetupStep2);
        setTitle(WifiWizard::stepTitle(2));
        // Steps 1 and 2 are not among the pages that onMenuHidden() lets the overlay cover, so it
        // goes when step 3 is left.
        if (targets_.rectangleNoConnection)
            targets_.rectangleNoConnection->hide();
    }
}

void Navigation::setTitle(const QString& title) {
    if (targets_.topBar)
        targets_.topBar->labelTopLocation->setText(title);
}

void Navigation::onMenuShown() {
    state_.menuShown = 1;
    if (state_.menuFirstShow == 1) {
        state_.menuFirstShow = 2;
        menu_->closeDrawer();
    }
}

void Navigation::onMenuHidden() {
    state_.menuShown = 0;
    if (state_.menuFirstShow == 2) {
        state_.menuFirstShow = 0;
        menu_->setFirstShowLook(false);
    }
    QWidget* overlay = targets_.rectangleNoConnection;
    if (!overlay)
        return;
    // With the link down the overlay covers the pages named here. The connection list, wizard
    // steps 1 and 2 and the information page are not among them, so they can be used without a
    // link.
    bool fanPageShown = false;
    for (Page page : {Page::Home, Page::Sensors, Page::Modes, Page::Timers, Page::QuickSetupStep3,
                      Page::RestoreToFactory, Page::EngineerFirmware})
        fanPageShown = fanPageShown || pageVisible(page);
    if (link_.status().linkUp == 0 && fanPageShown) {
        overlay->show();
        overlay->raise();
    } else {
        overlay->hide();
    }
}

// Tests no page, unlike onMenuHidden(), because it is called after goHome(), and Home is one of
// the pages the overlay covers.
void Navigation::updateOverlayForLink() {
    QWidget* overlay = targets_.rectangleNoConnection;
    if (!overlay)
        return;
    if (link_.status().linkUp == 0) {
        overlay->show();
        overlay->raise();
    } else {
        overlay->hide();
    }
}

void Navigation::onMenuScrolled() {
    state_.menuScrolling = 1;
    timerScroll_.start();
}

void Navigation::endMenuScroll() {
    state_.menuScrolling = 0;
    timerScroll_.stop();
}

// Returns true when the key was used, which makes eventFilter() swallow it. The order of the tests
// is the order in which the back key undoes things: the open drawer, a wizard step, the wait
// shade, a page other than Home; on Home it asks whether to quit.
bool Navigation::formKeyUp(int key) {
    if (isMenuKey(key)) {
        if (state_.menuShown == 1)
            onBackClicked();
        else
            onMainMenuClicked();
        return true;
    }
    if (!isBackKey(key))
        return false;
    if (state_.keyboardShown == 1)
        return false; // the platform closes the keyboard
    if (state_.menuShown == 1) {
        onBackClicked();
        return true;
    }
    if (pageVisible(Page::QuickSetupStep1) || pageVisible(Page::QuickSetupStep2) ||
        pageVisible(Page::QuickSetupStep3)) {
        // Step 3 is also the Wi-Fi page of the drawer. openFromMenu() hides the back arrow, so a
        // visible arrow means that the page was reached through the wizard and has a step to go
        // back to.
        if (targets_.topBar && !targets_.topBar->imageMainBack->isHidden()) {
            onMainBackClicked();
        } else {
            goHome();
            updateOverlayForLink();
        }
        return true;
    }
    if (targets_.waitShade && !targets_.waitShade->isHidden()) {
        targets_.waitShade->hide();
        return true;
    }
    if (!pageVisible(Page::Home)) {
        goHome();
        updateOverlayForLink();
        return true;
    }
    if (targets_.confirm)
        targets_.confirm(targets_.text(messages::ExitQuestion), [this] {
            if (targets_.closeWindow)
                targets_.closeWindow();
        });
    return true;
}

void Navigation::formVirtualKeyboardShown() {
    state_.keyboardShown = 1;
    timerCloseKeyboard_.stop();
}

// The relayout waits 200 ms; if the keyboard returns within that time, formVirtualKeyboardShown()
// stops the timer and no relayout is done.
void Navigation::formVirtualKeyboardHidden() {
    state_.keyboardShown = 0;
    timerCloseKeyboard_.start();
}

void Navigation::relayoutAfterKeyboard() {
    // The keyboard may have pushed rows out of the way.
    if (targets_.applyWifiRowVisibility)
        targets_.applyWifiRowVisibility();
    if (targets_.centreConnectionDialog)
        targets_.centreConnectionDialog();
    // A QTimer repeats by default, so it is stopped here to give one relayout per closing of the
    // keyboard.
    timerCloseKeyboard_.stop();
}

void Navigation::fitToWindow(int windowWidth, int windowHeight) {
    menu_->fitToWindow(windowWidth, windowHeight);
}

bool Navigation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyRelease || !targets_.window)
        return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    // Seen once: by the widget the key went to first, inside this window only.
    QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : targets_.window;
    // A key that a widget ignores is offered to its parents in turn, and the filter sees those
    // deliveries too, so without the comparison one release could go back several steps. Other
    // top-level windows and the repeated releases of a held key are left alone.
    if (watched != first || first->window() != targets_.window || keyEvent->isAutoRepeat())
        return false;
    // An open dialog or picker answers the back key itself.
    if (screens::isSheetOpen(targets_.window))
        return false;
    return formKeyUp(keyEvent->key());
}

} // namespace talso::shell
