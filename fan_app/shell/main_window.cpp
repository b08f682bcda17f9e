/*
 * Builds the main window and joins its parts: pages, drawer navigation, Wi-Fi wizard, language
 * menu and link. A user's action reaches queueCommand() through context_, which puts a frame for
 * the selected fan in the link's outbox; a frame that comes back goes through the handler set in
 * connectDispatcher() to the dispatcher, which holds the pages' controls. The parts reach one
 * another through hooks that read the window's members when called, so a hook may name a part that
 * is built later.
 */
#include "shell/main_window.h"

#include "protocol/parameters.h"
#include "screens/home_page.h"
#include "screens/keyboard_focus.h"
#include "screens/modes_page.h"
#include "screens/sensors_page.h"
#include "screens/timers_page.h"
#include "screens/widgets.h"
#include "settings/connection_settings.h"
#include "shell/button_texts.h"
#include "shell/connection_dialog.h"
#include "shell/connection_page.h"
#include "shell/firmware_page.h"
#include "shell/info_pages.h"
#include "shell/keyboard_controls.h"
#include "shell/label_texts.h"
#include "shell/language_menu.h"
#include "shell/navigation.h"
#include "shell/no_connection_overlay.h"
#include "shell/top_bar.h"
#include "shell/wait_animation.h"
#include "shell/wifi_setup_page.h"
#include "shell/wifi_wizard.h"
#include "texts/messages.h"
#include "texts/text_table.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QVBoxLayout>

namespace talso::shell {

namespace {
constexpr int kWatchdogMs = 1000;

// The pages' own words in the chosen language, read again whenever it changes.
screens::ButtonWords screenButtonWords() {
    return {buttonText(StandardButton::Ok), buttonText(StandardButton::Cancel),
            iconText(IconName::Power)};
}

screens::SpeedWords screenSpeedWords() {
    return {labelText(LabelText::SilentSpeed), labelText(LabelText::MaxSpeed)};
}
} // namespace

// state_ is declared before userChange_ and context_, which take it here, and members are
// initialised in the order of declaration. The build steps lean on earlier ones: buildNavigation()
// copies page pointers, buildLanguageMenu() needs the drawer that Navigation creates, and
// setTexts() calls into both and the pages. The dispatcher is in place before link_.start(), so
// the first reply finds its targets.
MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent), userChange_(state_), showMessage_(inWindowDialogs(this).showMessage),
      confirm_(inWindowDialogs(this).confirm), context_{[](int k) { return texts::text(k); },
                                                        [this](std::uint8_t function,
                                                               std::vector<std::uint8_t> data) {
                                                            queueCommand(function, std::move(data));
                                                        },
                                                        [this](const QString& text) {
                                                            showMessage_(text);
                                                        },
                                                        state_,
                                                        userChange_,
                                                        screenButtonWords(),
                                                        screenSpeedWords()} {
    screens::initScreenResources();
    screens::showFocusRingsAfterKeysOnly();
    setObjectName("Form1");
    setWindowTitle("Talso Fan");
    // The window is still hidden, and Qt delivers a hidden widget's resize event when it is shown;
    // by then home_, navigation_ and the shade, which resizeEvent() uses without a null check,
    // exist.
    resize(360, 640);
    buildFrameOfWindow();
    buildPages();
    buildNavigation();
    buildLanguageMenu();
    setTexts();
    letKeysChooseFromList(connectionList_->listBoxConnection);
    loadConnectionList();
    connectDispatcher();
    link_.start();
    showStartPage();
    watchdogTimer_.setObjectName("Timer1");
    watchdogTimer_.setInterval(kWatchdogMs);
    connect(&watchdogTimer_, &QTimer::timeout, this, &MainWindow::watchdogTick);
    watchdogTimer_.start();
    // The first read asks for the start page's values. It comes after loadConnectionList(),
    // because queueCommand() puts the selected connection's id in the frame.
    queueCommand(protocol::kFunctionRead,
                 {protocol::HomeReadSet.begin(), protocol::HomeReadSet.end()});
}

MainWindow::~MainWindow() = default;

void MainWindow::buildFrameOfWindow() {
    auto* grid = new QVBoxLayout(this);
    grid->setObjectName("Grid_Main");
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    topBar_ = new TopBar(this);
    pageArea_ = new screens::ColorRect(this, "Rectangle_Main", screens::kWhite);
    // The stretch factors add up to 100, so they act as percentages: in a window 640 high the bar
    // gets about 77 and the page area about 563, within their own size limits.
    grid->addWidget(topBar_, 12);
    grid->addWidget(pageArea_, 88);
    // The bar's shadow falls on the page area.
    topBar_->raise();

    // The shade is no part of the layout, so it can cover the bar as well. It is black with alpha
    // 0x78, 120 of 255 or about 47 percent. The animation is its child and disappears with it.
    waitShade_ = new screens::ColorRect(this, "Rectangle_minor", QColor::fromRgba(0x78000000));
    waitAnimation_ = new WaitAnimation(waitShade_);
    waitAnimation_->hide();
    waitShade_->hide();
}

void MainWindow::buildPages() {
    auto* pages = new QGridLayout(pageArea_);
    pages->setContentsMargins(0, 0, 0, 0);
    home_ = new screens::HomePage(context_, pageArea_);
    sensors_ = new screens::SensorsPage(context_, pageArea_);
    modes_ = new screens::ModesPage(context_, pageArea_);
    timers_ = new screens::TimersPage(context_, pageArea_);
    firmware_ = new FirmwarePage(pageArea_);
    wifi_ = new WifiSetupPage(pageArea_);
    for (QWidget* page :
         std::initializer_list<QWidget*>{home_, sensors_, modes_, timers_, firmware_, wifi_}) {
        // The pages share one grid cell and lie on top of each other, so the visible one is chosen
        // by hiding and showing; a page left unhidden here could cover the start page.
        pages->addWidget(page, 0, 0);
        page->hide();
    }
    // Built before the shell pages, since the wizard is handed its pointer. Pages created later in
    // pageArea_ lie above it, hence the raise() after buildShellPages().
    noConnection_ = new NoConnectionOverlay(pageArea_);
    buildShellPages(pages);
    // The overlay lies over every page.
    noConnection_->raise();
    wifi_->onWaitEnded([this] { hideWait(); });
}

void MainWindow::buildShellPages(QGridLayout* pages) {
    // The pages reach the current handlers, so a test may replace them at any time.
    const Dialogs dialogs{[this](const QString& text) { showMessage_(text); },
                          [this](const QString& text, std::function<void()> onYes) {
                              confirm_(text, std::move(onYes));
                          }};
    ConnectionListPage::Hooks listHooks;
    listHooks.veil = waitShade_;
    listHooks.showWait = [this] { showWait(); };
    listHooks.hideWait = [this] { hideWait(); };
    // wifiWizard_ is still null here and is created at the end of this method; the hook reads the
    // member at the tap.
    listHooks.barTapped = [this] { wifiWizard_->openFromConnectionList(); };
    connectionList_ =
        new ConnectionListPage(connections_, link_, dialogs, std::move(listHooks), pageArea_);
    wifiStep1_ = new QuickSetupStep(1, pageArea_);
    wifiStep2_ = new QuickSetupStep(2, pageArea_);
    factoryReset_ = new FactoryResetPage(link_.status(), context_.queue, dialogs, pageArea_);
    about_ = new AboutPage(pageArea_);
    for (QWidget* page : std::initializer_list<QWidget*>{connectionList_, wifiStep1_, wifiStep2_,
                                                         factoryReset_, about_}) {
        pages->addWidget(page, 0, 0);
        page->hide();
    }
    WifiWizard::Hooks wizardHooks;
    wizardHooks.topBar = topBar_;
    wizardHooks.rectangleNoConnection = noConnection_;
    wizardHooks.showWait = [this] { showWait(); };
    wizardHooks.hideWait = [this] { hideWait(); };
    wizardHooks.goHome = [this] { goHome(); };
    wizardHooks.selectDefaultConnection = [this] { connectionList_->selectDefaultConnection(); };
    wizardHooks.selectedDeviceId = [this] {
        return connections_.deviceId(connections_.selected());
    };
    // A page the wizard reports goes to the link just as in Navigation::showPage(), because the
    // link's poll picks its read set by the visible page.
    wizardHooks.pageShown = [this](link::Page page) { link_.setVisiblePage(page); };
    wifiWizard_ = new WifiWizard(*wifi_, *wifiStep1_, *wifiStep2_, link_.status(), context_.queue,
                                 dialogs, std::move(wizardHooks), this);
}

// Hides the add/edit box first and lifts the shade over its siblings, so the controls below it get
// no clicks during the wait. hideWait() doesn't bring the box back.
void MainWindow::showWait() {
    connectionList_->rectangleAddEditConn->hide();
    waitShade_->show();
    waitShade_->raise();
    waitAnimation_->show();
    waitAnimation_->start();
}

void MainWindow::hideWait() {
    waitAnimation_->hide();
    waitAnimation_->stop();
    waitShade_->hide();
}

void MainWindow::goHome() {
    navigation_->goHome();
}

void MainWindow::buildNavigation() {
    NavigationTargets targets;
    targets.window = this;
    targets.topBar = topBar_;
    targets.rectangleNoConnection = noConnection_;
    targets.waitShade = waitShade_;
    // Fills the slot that belongs to the page's enum value. The lambda holds targets by reference,
    // so its calls must come before the std::move below; Navigation skips a slot left null.
    auto page = [&targets](Page which, QWidget* widget) {
        targets.pages[static_cast<int>(which)] = widget;
    };
    page(Page::Home, home_);
    page(Page::Sensors, sensors_);
    page(Page::Modes, modes_);
    page(Page::Timers, timers_);
    page(Page::RestoreToFactory, factoryReset_);
    page(Page::List, connectionList_);
    page(Page::QuickSetupStep3, wifi_);
    page(Page::QuickSetupStep1, wifiStep1_);
    page(Page::QuickSetupStep2, wifiStep2_);
    page(Page::EngineerFirmware, firmware_);
    page(Page::Information, about_);
    targets.sensors = sensors_;
    targets.modes = modes_;
    targets.scrollConnectionList = [this] {
        if (QListWidgetItem* item = connectionList_->listBoxConnection->currentItem())
            connectionList_->listBoxConnection->scrollToItem(item);
    };
    targets.resetWifiSetup = [this] { wifiWizard_->resetSettingsPage(); };
    targets.applyWifiRowVisibility = [this] { wifiWizard_->applyRowVisibility(); };
    targets.centreConnectionDialog = [this] { connectionList_->rectangleAddEditConn->centre(); };
    targets.text = [](int k) { return texts::text(k); };
    targets.queue = context_.queue;
    targets.confirm = [this](const QString& text, std::function<void()> onYes) {
        confirm_(text, std::move(onYes));
    };
    targets.closeWindow = [this] { close(); };
    navigation_ = new Navigation(std::move(targets), link_, this);
    leadFocusThroughDrawer(navigation_->menu(), topBar_->imageMainMenu);
}

void MainWindow::buildLanguageMenu() {
    languageMenu_ = new LanguageMenu(navigation_->menu());
    navigation_->menu()->addSection(languageMenu_);
    languageMenu_->showChoice(texts::storedLanguageChoice());
    // Like the menu's own items, a tap that ends a scroll of the drawer does nothing.
    connect(languageMenu_, &LanguageMenu::headerTapped, this, [this] {
        if (navigation_->state().menuScrolling == 1)
            return;
        languageMenu_->setUnfolded(!languageMenu_->unfolded());
        if (languageMenu_->unfolded())
            // Once the rows are laid out, the group comes into view, its header kept in sight.
            QTimer::singleShot(0, this, [this] {
                QScrollArea* list = navigation_->menu()->listBoxMenu;
                // The order of the two calls matters. The second has the last word, so in a drawer
                // too short for the whole group the header stays in view and the Polish row may
                // not.
                list->ensureWidgetVisible(
                    languageMenu_->choiceRow(texts::LanguageChoice{texts::LanguagePolish}), 0, 0);
                list->ensureWidgetVisible(languageMenu_->header, 0, 0);
            });
    });
    connect(languageMenu_, &LanguageMenu::choiceTapped, this, [this](texts::LanguageChoice choice) {
        if (navigation_->state().menuScrolling != 1)
            chooseLanguage(choice);
    });
}

// The index is set before setTexts(), which fetches the texts again and would otherwise get them
// in the old language. The choice and the language are separate values: languageForChoice() turns
// one into the other, and the menu marks the choice.
void MainWindow::chooseLanguage(texts::LanguageChoice choice) {
    // An unwritable preferences file still leaves the choice in force until the program ends.
    texts::storeLanguageChoice(choice);
    texts::setLanguageIndex(texts::languageForChoice(choice));
    languageMenu_->showChoice(choice);
    setTexts();
}

void MainWindow::setTexts() {
    context_.buttons = screenButtonWords();
    context_.speeds = screenSpeedWords();
    home_->setTexts();
    sensors_->setTexts();
    modes_->setTexts();
    timers_->setTexts();
    firmware_->setTexts(texts::text(messages::FirmwareVersion),
                        texts::text(messages::FirmwareDate));
    wifi_->setTexts([](int k) { return texts::text(k); });
    connectionList_->setTexts();
    navigation_->setTexts();
    // Nine titles come from the drawer's pages and three from the wizard's steps, so the bar is
    // given twelve: the whole set, not just the title now shown.
    QStringList titles = navigation_->pageTitles();
    for (int step = 1; step <= 3; ++step)
        titles << WifiWizard::stepTitle(step);
    topBar_->setPageTitles(titles);
    wifiWizard_->setTexts();
    factoryReset_->setTexts();
    about_->setTexts();
    noConnection_->setTexts(texts::text(messages::Warning), texts::text(messages::NoCommunication));
    languageMenu_->setTexts();
    makeControlsKeyboardReady(this);
}

void MainWindow::loadConnectionList() {
    // No save runs yet, so a temporary file beside the list is what a killed one left.
    settings::removeInterruptedSaves();
    // Selecting the loaded choice writes the file back, which also repairs a damaged file.
    connectionList_->loadConnectionList();
}

void MainWindow::connectDispatcher() {
    screens::DispatchTargets targets;
    targets.home = home_;
    targets.sensors = sensors_;
    targets.modes = modes_;
    targets.timers = timers_;
    targets.rectangleNoConnection = noConnection_;
    targets.labelFirmwareVersion = firmware_->labelFirmwareVersion;
    targets.labelFirmwareDate = firmware_->labelFirmwareDate;
    targets.radioButtonWifiModeAccess = wifi_->radioButtonWifiModeAccess;
    targets.radioButtonWifiModeClient = wifi_->radioButtonWifiModeClient;
    targets.editWifiName = wifi_->editWifiName;
    targets.editWifiPassword = wifi_->editWifiPassword;
    targets.comboEditTypeOfSecurity = wifi_->comboEditTypeOfSecurity;
    targets.comboEditTypeIpAddress = wifi_->comboEditTypeIpAddress;
    targets.editIp = wifi_->editIp;
    targets.endWifiReadWait = [this] { wifi_->endWifiReadWait(); };
    targets.switchHost = [this](const QString& address) { link_.switchHost(address); };
    targets.discoveryDeviceType = [this](std::uint16_t type) {
        connectionList_->discoveredDeviceType(type);
    };
    targets.discoveryDeviceId = [this](const QString& id) {
        connectionList_->addDiscoveredDevice(id);
    };
    dispatcher_ = std::make_unique<screens::ResponseDispatcher>(
        std::move(targets), link_.status(), state_, [](int k) { return texts::text(k); });
    // With entry 0 selected and no search running, the id in the reply is passed to the list as
    // the default fan's. A frame that can't be parsed skips that step but still goes to the
    // dispatcher, whose result is returned to the link.
    link_.setDispatcher([this](const protocol::Frame& frame) {
        // Discovery replies come from every fan on the network, not from the selected one.
        if (connections_.selected() == 0 && link_.status().searchActive == 0)
            if (const auto view = protocol::parseFrame(frame))
                connectionList_->showDefaultFanId(
                    QString::fromLatin1(reinterpret_cast<const char*>(view->deviceId.data()),
                                        static_cast<qsizetype>(view->deviceId.size())));
        return dispatcher_->dispatch(frame);
    });
}

// Uses showPage(), which queues no read; the constructor does that itself afterwards. The overlay
// is up from the start, and once startUp()'s drawer has closed, onMenuHidden() sets it by the
// state of the link.
void MainWindow::showStartPage() {
    navigation_->showPage(Page::Home);
    noConnection_->show();
    noConnection_->raise();
    navigation_->startUp();
}

int MainWindow::lastMenuIndex() const {
    return navigation_->state().lastMenuIndex;
}

// This can bring the overlay up but doesn't take it down; Navigation does that when it finds the
// link up, and the dispatcher holds the overlay too.
void MainWindow::watchdogTick() {
    if (link_.watchdogTick() == link::WatchdogOutcome::ShowNoConnection) {
        noConnection_->show();
        noConnection_->raise();
    }
}

// The id is fixed in the frame here, so a frame waiting in the outbox keeps its fan when another
// connection is selected later.
void MainWindow::queueCommand(std::uint8_t function, std::vector<std::uint8_t> data) {
    const std::string selectedId = connections_.deviceId(connections_.selected()).toStdString();
    link_.queueFrame(protocol::buildFrame(function, data, 0, {}, {}, selectedId));
}

void MainWindow::setMessageHandler(screens::ShowMessage handler) {
    showMessage_ = std::move(handler);
}

void MainWindow::setConfirmHandler(AskConfirmation handler) {
    confirm_ = std::move(handler);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    home_->fitToWindow(height());
    navigation_->fitToWindow(width(), height());
    // The shade is outside the layouts, so it is sized by hand. It starts at the window's corner,
    // so window coordinates also hold for the animation in it: 60 wide in a window of 360, it
    // would stand at x = 150.
    waitShade_->setGeometry(rect());
    waitAnimation_->move((width() - waitAnimation_->width()) / 2,
                         (height() - waitAnimation_->height()) / 2);
}

} // namespace talso::shell
