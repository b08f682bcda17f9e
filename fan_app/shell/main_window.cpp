#include "shell/main_window.h"

#include "protocol/parameters.h"
#include "screens/home_page.h"
#include "texts/messages.h"
#include "screens/modes_page.h"
#include "screens/sensors_page.h"
#include "screens/timers_page.h"
#include "screens/widgets.h"
#include "shell/button_texts.h"
#include "shell/connection_dialog.h"
#include "shell/connection_page.h"
#include "shell/firmware_page.h"
#include "shell/info_pages.h"
#include "shell/keyboard_controls.h"
#include "shell/navigation.h"
#include "shell/no_connection_overlay.h"
#include "texts/text_table.h"
#include "shell/top_bar.h"
#include "shell/wait_animation.h"
#include "shell/wifi_setup_page.h"
#include "shell/wifi_wizard.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace talso::shell {

namespace {
constexpr int kWatchdogMs = 1000;
} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent), userChange_(state_), showMessage_(InWindowDialogs(this).showMessage),
      confirm_(InWindowDialogs(this).confirm),
      context_{[](int k) { return texts::Text(k); },
               [this](std::uint8_t function, std::vector<std::uint8_t> data) {
                   QueueCommand(function, std::move(data));
               },
               [this](const QString& text) { showMessage_(text); }, state_, userChange_,
               {ButtonText(StandardButton::Ok), ButtonText(StandardButton::Cancel),
                IconText(IconName::Power)}} {
    screens::InitScreenResources();
    setObjectName("Form1");
    setWindowTitle("Talso Fan");
    resize(360, 640);
    BuildFrameOfWindow();
    BuildPages();
    BuildNavigation();
    SetTexts();
    loadConnectionList();
    ConnectDispatcher();
    link_.Start();
    ShowStartPage();
    watchdogTimer_.setObjectName("Timer1");
    watchdogTimer_.setInterval(kWatchdogMs);
    connect(&watchdogTimer_, &QTimer::timeout, this, &MainWindow::WatchdogTick);
    watchdogTimer_.start();
    QueueCommand(protocol::kFunctionRead,
                 {protocol::HomeReadSet.begin(), protocol::HomeReadSet.end()});
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildFrameOfWindow() {
    auto* grid = new QVBoxLayout(this);
    grid->setObjectName("Grid_Main");
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    topBar_ = new TopBar(this);
    Rectangle_Main = new screens::ColorRect(this, "Rectangle_Main", screens::kWhite);
    grid->addWidget(topBar_, 12);
    grid->addWidget(Rectangle_Main, 88);
    // The bar's shadow falls on the page area.
    topBar_->raise();

    Rectangle_minor = new screens::ColorRect(this, "Rectangle_minor", QColor::fromRgba(0x78000000));
    waitAnimation_ = new WaitAnimation(Rectangle_minor);
    waitAnimation_->hide();
    Rectangle_minor->hide();
}

void MainWindow::BuildPages() {
    auto* pages = new QGridLayout(Rectangle_Main);
    pages->setContentsMargins(0, 0, 0, 0);
    home_ = new screens::HomePage(context_, Rectangle_Main);
    sensors_ = new screens::SensorsPage(context_, Rectangle_Main);
    modes_ = new screens::ModesPage(context_, Rectangle_Main);
    timers_ = new screens::TimersPage(context_, Rectangle_Main);
    firmware_ = new FirmwarePage(Rectangle_Main);
    wifi_ = new WifiSetupPage(Rectangle_Main);
    for (QWidget* page :
         std::initializer_list<QWidget*>{home_, sensors_, modes_, timers_, firmware_, wifi_}) {
        pages->addWidget(page, 0, 0);
        page->hide();
    }
    noConnection_ = new NoConnectionOverlay(Rectangle_Main);
    BuildShellPages(pages);
    // The overlay lies over every page.
    noConnection_->raise();
    wifi_->OnWaitEnded([this] { HideWait(); });
}

void MainWindow::BuildShellPages(QGridLayout* pages) {
    // The pages reach the current handlers, so a test may replace them at any time.
    const Dialogs dialogs{[this](const QString& text) { showMessage_(text); },
                          [this](const QString& text, std::function<void()> onYes) {
                              confirm_(text, std::move(onYes));
                          }};
    ConnectionListPage::Hooks listHooks;
    listHooks.veil = Rectangle_minor;
    listHooks.showWait = [this] { ShowWait(); };
    listHooks.hideWait = [this] { HideWait(); };
    listHooks.barTapped = [this] { wifiWizard_->onSetupStep1BottomClicked(); };
    connectionList_ =
        new ConnectionListPage(connections_, link_, dialogs, std::move(listHooks), Rectangle_Main);
    wifiStep1_ = new QuickSetupStep(1, Rectangle_Main);
    wifiStep2_ = new QuickSetupStep(2, Rectangle_Main);
    factoryReset_ = new FactoryResetPage(link_.Status(), context_.queue, dialogs, Rectangle_Main);
    about_ = new AboutPage(Rectangle_Main);
    for (QWidget* page : std::initializer_list<QWidget*>{connectionList_, wifiStep1_, wifiStep2_,
                                                         factoryReset_, about_}) {
        pages->addWidget(page, 0, 0);
        page->hide();
    }
    WifiWizard::Hooks wizardHooks;
    wizardHooks.topBar = topBar_;
    wizardHooks.Rectangle_No_connection = noConnection_;
    wizardHooks.showWait = [this] { ShowWait(); };
    wizardHooks.hideWait = [this] { HideWait(); };
    wizardHooks.goHome = [this] { GoHome(); };
    wizardHooks.selectDefaultConnection = [this] {
        connectionList_->onDefaultConnectionClicked(0);
    };
    wizardHooks.selectedDeviceId = [this] {
        return connections_.deviceId(connections_.selected());
    };
    wizardHooks.pageShown = [this](link::Page page) { link_.SetVisiblePage(page); };
    wifiWizard_ = new WifiWizard(*wifi_, *wifiStep1_, *wifiStep2_, link_.Status(), context_.queue,
                                 dialogs, std::move(wizardHooks), this);
}

void MainWindow::ShowWait() {
    connectionList_->Rectangle_add_edit_conn->hide();
    Rectangle_minor->show();
    Rectangle_minor->raise();
    waitAnimation_->show();
    waitAnimation_->Start();
}

void MainWindow::HideWait() {
    waitAnimation_->hide();
    waitAnimation_->Stop();
    Rectangle_minor->hide();
}

void MainWindow::GoHome() {
    navigation_->GoHome();
}

void MainWindow::BuildNavigation() {
    NavigationTargets targets;
    targets.window = this;
    targets.topBar = topBar_;
    targets.Rectangle_No_connection = noConnection_;
    targets.Rectangle_minor = Rectangle_minor;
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
        if (QListWidgetItem* item = connectionList_->ListBox_Connection->currentItem())
            connectionList_->ListBox_Connection->scrollToItem(item);
    };
    targets.resetWifiSetup = [this] { wifiWizard_->ResetSettingsPage(); };
    targets.applyWifiRowVisibility = [this] { wifiWizard_->ApplyRowVisibility(); };
    targets.centreConnectionDialog = [this] { connectionList_->Rectangle_add_edit_conn->Centre(); };
    targets.text = [](int k) { return texts::Text(k); };
    targets.queue = context_.queue;
    targets.confirm = [this](const QString& text, std::function<void()> onYes) {
        confirm_(text, std::move(onYes));
    };
    targets.closeWindow = [this] { close(); };
    navigation_ = new Navigation(std::move(targets), link_, this);
    LeadFocusThroughDrawer(navigation_->Menu(), topBar_->Image_main_menu);
}

void MainWindow::SetTexts() {
    topBar_->Label_Top_location->setText(texts::Text(messages::HomePage));
    home_->SetTexts();
    sensors_->SetTexts();
    modes_->SetTexts();
    timers_->SetTexts();
    firmware_->SetTexts(texts::Text(messages::FirmwareVersion), texts::Text(messages::FirmwareDate));
    wifi_->SetTexts([](int k) { return texts::Text(k); });
    connectionList_->SetTexts();
    navigation_->SetTexts();
    wifiWizard_->SetTexts();
    factoryReset_->SetTexts();
    about_->SetTexts();
    noConnection_->SetTexts(texts::Text(messages::Warning), texts::Text(messages::NoCommunication));
    MakeControlsKeyboardReady(this);
    LetKeysChooseFromList(connectionList_->ListBox_Connection);
}

void MainWindow::loadConnectionList() {
    // Selecting the loaded choice writes the file back, which also repairs a damaged file.
    connectionList_->loadConnectionList();
}

void MainWindow::ConnectDispatcher() {
    screens::DispatchTargets targets;
    targets.home = home_;
    targets.sensors = sensors_;
    targets.modes = modes_;
    targets.timers = timers_;
    targets.Rectangle_No_connection = noConnection_;
    targets.Label_Firmware_Version = firmware_->Label_Firmware_Version;
    targets.Label_Firmware_Date = firmware_->Label_Firmware_Date;
    targets.RadioButton_wifi_mode_access = wifi_->RadioButton_wifi_mode_access;
    targets.RadioButton_wifi_mode_client = wifi_->RadioButton_wifi_mode_client;
    targets.Edit_wifi_name = wifi_->Edit_wifi_name;
    targets.Edit_wifi_password = wifi_->Edit_wifi_password;
    targets.ComboEdit_type_of_security = wifi_->ComboEdit_type_of_security;
    targets.ComboEdit_type_IP_address = wifi_->ComboEdit_type_IP_address;
    targets.Edit_IP = wifi_->Edit_IP;
    targets.endWifiReadWait = [this] { wifi_->EndWifiReadWait(); };
    targets.switchHost = [this](const QString& address) { link_.SwitchHost(address); };
    targets.discoveryDeviceType = [this](std::uint16_t type) {
        connectionList_->DiscoveredDeviceType(type);
    };
    targets.discoveryDeviceId = [this](const QString& id) {
        connectionList_->AddDiscoveredDevice(id);
    };
    dispatcher_ = std::make_unique<screens::ResponseDispatcher>(
        std::move(targets), link_.Status(), state_, [](int k) { return texts::Text(k); });
    link_.SetDispatcher(
        [this](const protocol::Frame& frame) { return dispatcher_->Dispatch(frame); });
}

void MainWindow::ShowStartPage() {
    navigation_->ShowPage(Page::Home);
    noConnection_->show();
    noConnection_->raise();
    navigation_->StartUp();
}

int MainWindow::LastMenuIndex() const {
    return navigation_->State().LastMenuIndex;
}

void MainWindow::WatchdogTick() {
    if (link_.WatchdogTick() == link::WatchdogOutcome::ShowNoConnection) {
        noConnection_->show();
        noConnection_->raise();
    }
}

void MainWindow::QueueCommand(std::uint8_t function, std::vector<std::uint8_t> data) {
    const std::string selectedId = connections_.deviceId(connections_.selected()).toStdString();
    link_.QueueFrame(protocol::BuildFrame(function, data, 0, {}, {}, selectedId));
}

void MainWindow::SetMessageHandler(screens::ShowMessage handler) {
    showMessage_ = std::move(handler);
}

void MainWindow::SetConfirmHandler(AskConfirmation handler) {
    confirm_ = std::move(handler);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    home_->fitToWindow(height());
    navigation_->fitToWindow(width(), height());
    Rectangle_minor->setGeometry(rect());
    waitAnimation_->move((width() - waitAnimation_->width()) / 2,
                         (height() - waitAnimation_->height()) / 2);
}

} // namespace talso::shell
