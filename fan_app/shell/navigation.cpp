#include "shell/navigation.h"

#include "link/fan_link.h"
#include "protocol/frame.h"
#include "protocol/parameters.h"
#include "texts/messages.h"
#include "screens/modes_page.h"
#include "screens/overlay_sheet.h"
#include "screens/sensors_page.h"
#include "screens/widgets.h"
#include "shell/top_bar.h"

#include <QApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>

namespace talso::shell {

namespace {

constexpr int kScrollSettleMs = 500;
constexpr int kKeyboardSettleMs = 200;

struct MenuText {
    MenuItem item;
    int message;
};
constexpr MenuText kMenuTexts[kMenuItemCount] = {
    {MenuItem::Home, messages::HomePage},         {MenuItem::Settings, messages::Settings},
    {MenuItem::Sensors, messages::Sensors},      {MenuItem::Modes, messages::Modes},
    {MenuItem::Timers, messages::Timers},       {MenuItem::Reset, messages::SettingReset},
    {MenuItem::Connection, messages::Connection},   {MenuItem::List, messages::ConnectionList},
    {MenuItem::WifiSetup, messages::WifiSetup},    {MenuItem::EngineerFirmware, messages::FirmwareMenu},
    {MenuItem::Information, messages::AboutApp},
};

int TitleOf(MenuItem item) {
    return kMenuTexts[static_cast<int>(item)].message;
}

template <std::size_t N> std::vector<std::uint8_t> ReadSet(const std::array<std::uint8_t, N>& set) {
    return {set.begin(), set.end()};
}

bool IsBackKey(int key) {
    return key == Qt::Key_Escape || key == Qt::Key_Back;
}

bool IsMenuKey(int key) {
    return key == Qt::Key_Alt || key == Qt::Key_Menu;
}

} // namespace

Navigation::Navigation(NavigationTargets targets, link::FanLink& link, QObject* parent)
    : QObject(parent), targets_(std::move(targets)), link_(link),
      menu_(new DrawerMenu(targets_.window)) {
    Timer_scroll.setObjectName("Timer_scroll");
    Timer_scroll.setInterval(kScrollSettleMs);
    connect(&Timer_scroll, &QTimer::timeout, this, &Navigation::EndMenuScroll);
    Timer_close_keyboard.setObjectName("Timer_close_keyboard");
    Timer_close_keyboard.setInterval(kKeyboardSettleMs);
    connect(&Timer_close_keyboard, &QTimer::timeout, this, &Navigation::RelayoutAfterKeyboard);

    connect(menu_, &DrawerMenu::itemTapped, this, &Navigation::OnItemTapped);
    connect(menu_, &DrawerMenu::onMenuShown, this, &Navigation::onMenuShown);
    connect(menu_, &DrawerMenu::onMenuHidden, this, &Navigation::onMenuHidden);
    connect(menu_, &DrawerMenu::onMenuScrolled, this,
            &Navigation::onMenuScrolled);
    if (targets_.topBar) {
        connect(targets_.topBar->Image_main_menu, &screens::SvgImage::clicked, this,
                &Navigation::onMainMenuClicked);
        connect(targets_.topBar->Image_main_back, &screens::SvgImage::clicked, this,
                &Navigation::onMainBackClicked);
    }
    if (QInputMethod* keyboard = QGuiApplication::inputMethod())
        connect(keyboard, &QInputMethod::visibleChanged, this, [this, keyboard] {
            if (keyboard->isVisible())
                FormVirtualKeyboardShown();
            else
                FormVirtualKeyboardHidden();
        });
    qApp->installEventFilter(this);
}

void Navigation::SetTexts() {
    std::array<QString, kMenuItemCount> labels;
    for (const MenuText& entry : kMenuTexts)
        labels[static_cast<int>(entry.item)] = targets_.text(entry.message);
    menu_->SetTexts(labels, targets_.text(messages::Menu));
}

void Navigation::StartUp() {
    clearMenuSelection();
    menu_->SetSelected(static_cast<int>(MenuItem::Home), true);
    state_.LastMenuIndex = static_cast<int>(MenuItem::Home);
    menu_->ShowGroup(MenuItem::Settings, false);
    menu_->ShowGroup(MenuItem::Connection, true);
    state_.MenuFirstShow = 1;
    menu_->SetFirstShowLook(true);
    menu_->Open();
}

void Navigation::OnItemTapped(int index) {
    switch (static_cast<MenuItem>(index)) {
    case MenuItem::Home:
        return OpenHomePage();
    case MenuItem::Settings:
        return FoldSettingsGroup();
    case MenuItem::Sensors:
        return OpenSensorsPage();
    case MenuItem::Modes:
        return OpenModesPage();
    case MenuItem::Timers:
        return OpenTimersPage();
    case MenuItem::Reset:
        return OpenResetPage();
    case MenuItem::Connection:
        return FoldConnectionGroup();
    case MenuItem::List:
        return OpenConnectionList();
    case MenuItem::WifiSetup:
        return OpenWifiSetup();
    case MenuItem::EngineerFirmware:
        return OpenFirmwarePage();
    case MenuItem::Information:
        return OpenAboutPage();
    }
}

void Navigation::TapPageItem(MenuItem item, Page page, std::vector<std::uint8_t> readSet) {
    // A tap that ends a scroll of the menu opens nothing.
    if (state_.MenuScrolling == 1)
        return;
    OpenFromMenu(item, page, TitleOf(item), std::move(readSet));
}

void Navigation::GoHome() {
    OpenFromMenu(MenuItem::Home, Page::Home, TitleOf(MenuItem::Home),
                 ReadSet(protocol::HomeReadSet));
}

void Navigation::OpenFromMenu(MenuItem item, Page page, int title,
                              std::vector<std::uint8_t> readSet) {
    clearMenuSelection();
    menu_->SetSelected(static_cast<int>(item), true);
    state_.LastMenuIndex = static_cast<int>(item);
    hideAllPages();
    ShowPage(page);
    if (page == Page::Sensors && targets_.sensors)
        targets_.sensors->ListBox_Sensors->ensureWidgetVisible(
            targets_.sensors->ListBoxItem_Humidity_sensor);
    if (page == Page::Modes && targets_.modes)
        targets_.modes->ListBox_Modes->ensureWidgetVisible(
            targets_.modes->ListBoxItem_24_hours_mode);
    if (page == Page::List && targets_.scrollConnectionList)
        // The list lays itself out first.
        QTimer::singleShot(0, this, [this] { targets_.scrollConnectionList(); });
    if (targets_.topBar)
        targets_.topBar->Label_Top_location->setText(targets_.text(title));
    if (!readSet.empty())
        targets_.queue(protocol::kFunctionRead, std::move(readSet));
}

void Navigation::OpenHomePage() {
    TapPageItem(MenuItem::Home, Page::Home, ReadSet(protocol::HomeReadSet));
}

void Navigation::OpenSensorsPage() {
    TapPageItem(MenuItem::Sensors, Page::Sensors, ReadSet(protocol::SensorsReadSet));
}

void Navigation::OpenModesPage() {
    TapPageItem(MenuItem::Modes, Page::Modes, ReadSet(protocol::ModesReadSet));
}

void Navigation::OpenTimersPage() {
    TapPageItem(MenuItem::Timers, Page::Timers, ReadSet(protocol::TimersReadSet));
}

void Navigation::OpenResetPage() {
    TapPageItem(MenuItem::Reset, Page::RestoreToFactory, {});
}

void Navigation::OpenConnectionList() {
    TapPageItem(MenuItem::List, Page::List, {});
}

void Navigation::OpenWifiSetup() {
    if (state_.MenuScrolling == 1)
        return;
    TapPageItem(MenuItem::WifiSetup, Page::QuickSetupStep3, {});
    if (targets_.resetWifiSetup)
        targets_.resetWifiSetup();
}

void Navigation::OpenFirmwarePage() {
    TapPageItem(MenuItem::EngineerFirmware, Page::EngineerFirmware,
                ReadSet(protocol::FirmwareReadSet));
}

void Navigation::OpenAboutPage() {
    TapPageItem(MenuItem::Information, Page::Information, {});
}

void Navigation::FoldSettingsGroup() {
    FoldGroup(MenuItem::Settings);
}

void Navigation::FoldConnectionGroup() {
    FoldGroup(MenuItem::Connection);
}

void Navigation::FoldGroup(MenuItem header) {
    if (state_.MenuScrolling == 1)
        return;
    if (const int selected = menu_->SelectedIndex(); selected >= 0)
        state_.LastMenuIndex = selected;
    // Items that go out of sight lose their selection, as list items do.
    auto fold = [this](MenuItem group) {
        menu_->ShowGroup(group, false);
        for (MenuItem item : GroupItems(group))
            menu_->SetSelected(static_cast<int>(item), false);
    };
    if (menu_->GroupUnfolded(header)) {
        fold(header);
        return;
    }
    fold(header == MenuItem::Settings ? MenuItem::Connection : MenuItem::Settings);
    menu_->ShowGroup(header, true);
    if (menu_->SelectedIndex() < 0) {
        clearMenuSelection();
        if (state_.LastMenuIndex >= 0)
            menu_->SetSelected(state_.LastMenuIndex, true);
    }
}

void Navigation::clearMenuSelection() {
    for (int i = 0; i < kMenuItemCount; ++i)
        menu_->SetSelected(i, false);
}

void Navigation::hideAllPages() {
    for (QWidget* page : targets_.pages)
        if (page)
            page->hide();
    menu_->Close();
    if (targets_.topBar) {
        targets_.topBar->Image_main_back->hide();
        targets_.topBar->Image_main_menu->show();
    }
}

void Navigation::ShowPage(Page page) {
    QWidget* widget = PageWidget(page);
    if (!widget)
        return;
    widget->show();
    // The poll reads this copy to choose its read set.
    link_.SetVisiblePage(page);
}

bool Navigation::PageVisible(Page page) const {
    const QWidget* widget = PageWidget(page);
    return widget && !widget->isHidden();
}

void Navigation::onMainMenuClicked() {
    menu_->Open();
}

void Navigation::onBackClicked() {
    menu_->Close();
}

void Navigation::onMainBackClicked() {
    if (PageVisible(Page::QuickSetupStep2)) {
        PageWidget(Page::QuickSetupStep2)->hide();
        ShowPage(Page::QuickSetupStep1);
        if (targets_.topBar) {
            targets_.topBar->Image_main_back->hide();
            targets_.topBar->Image_main_menu->show();
        }
    } else if (PageVisible(Page::QuickSetupStep3)) {
        PageWidget(Page::QuickSetupStep3)->hide();
        ShowPage(Page::QuickSetupStep2);
        if (targets_.Rectangle_No_connection)
            targets_.Rectangle_No_connection->hide();
    }
}

void Navigation::onMenuShown() {
    state_.MenuShown = 1;
    if (state_.MenuFirstShow == 1) {
        state_.MenuFirstShow = 2;
        menu_->Close();
    }
}

void Navigation::onMenuHidden() {
    state_.MenuShown = 0;
    if (state_.MenuFirstShow == 2) {
        state_.MenuFirstShow = 0;
        menu_->SetFirstShowLook(false);
    }
    QWidget* overlay = targets_.Rectangle_No_connection;
    if (!overlay)
        return;
    bool fanPageShown = false;
    for (Page page : {Page::Home, Page::Sensors, Page::Modes, Page::Timers, Page::QuickSetupStep3,
                      Page::RestoreToFactory, Page::EngineerFirmware})
        fanPageShown = fanPageShown || PageVisible(page);
    if (link_.Status().LinkUp == 0 && fanPageShown) {
        overlay->show();
        overlay->raise();
    } else {
        overlay->hide();
    }
}

void Navigation::UpdateOverlayForLink() {
    QWidget* overlay = targets_.Rectangle_No_connection;
    if (!overlay)
        return;
    if (link_.Status().LinkUp == 0) {
        overlay->show();
        overlay->raise();
    } else {
        overlay->hide();
    }
}

void Navigation::onMenuScrolled() {
    state_.MenuScrolling = 1;
    Timer_scroll.start();
}

void Navigation::EndMenuScroll() {
    state_.MenuScrolling = 0;
    Timer_scroll.stop();
}

bool Navigation::FormKeyUp(int key) {
    if (IsMenuKey(key)) {
        if (state_.MenuShown == 1)
            onBackClicked();
        else
            onMainMenuClicked();
        return true;
    }
    if (!IsBackKey(key))
        return false;
    if (state_.KeyboardShown == 1)
        return false; // the platform closes the keyboard
    if (state_.MenuShown == 1) {
        onBackClicked();
        return true;
    }
    if (PageVisible(Page::QuickSetupStep2) || PageVisible(Page::QuickSetupStep3)) {
        if (targets_.topBar && !targets_.topBar->Image_main_back->isHidden()) {
            onMainBackClicked();
        } else {
            GoHome();
            UpdateOverlayForLink();
        }
        return true;
    }
    if (targets_.Rectangle_minor && !targets_.Rectangle_minor->isHidden()) {
        targets_.Rectangle_minor->hide();
        return true;
    }
    if (!PageVisible(Page::Home)) {
        GoHome();
        UpdateOverlayForLink();
        return true;
    }
    if (targets_.confirm)
        targets_.confirm(targets_.text(messages::ExitQuestion), [this] {
            if (targets_.closeWindow)
                targets_.closeWindow();
        });
    return true;
}

void Navigation::FormVirtualKeyboardShown() {
    state_.KeyboardShown = 1;
    Timer_close_keyboard.stop();
}

void Navigation::FormVirtualKeyboardHidden() {
    state_.KeyboardShown = 0;
    Timer_close_keyboard.start();
}

void Navigation::RelayoutAfterKeyboard() {
    // The keyboard may have pushed rows out of the way.
    if (targets_.applyWifiRowVisibility)
        targets_.applyWifiRowVisibility();
    if (targets_.centreConnectionDialog)
        targets_.centreConnectionDialog();
    Timer_close_keyboard.stop();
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
    if (watched != first || first->window() != targets_.window || keyEvent->isAutoRepeat())
        return false;
    // An open dialog or picker answers the back key itself.
    if (screens::IsSheetOpen(targets_.window))
        return false;
    return FormKeyUp(keyEvent->key());
}

} // namespace talso::shell
