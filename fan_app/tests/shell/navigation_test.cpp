/*
 * Drives the shell of a real main window and compares what it shows with what menu taps, keys,
 * swipes and widths should give. Qt Test runs init and cleanup around each test function and each
 * data row, so no row inherits pages, drawer state or answers from another. Most tests act through
 * nav_, which belongs to the window held by harness_, and then read back page widgets, the
 * navigation state or the top bar. Drawer moves are brought to their end with settleDrawer, while
 * the list-scroll and keyboard delays are ended by calling their handlers directly. The top bar
 * tests need no navigation and measure a separate TopBar.
 */
#include "shell_harness.h"

#include "protocol/parameters.h"
#include "screens/modes_page.h"
#include "screens/sensors_page.h"
#include "screens/widgets.h"
#include "shell/connection_dialog.h"
#include "shell/connection_page.h"
#include "shell/drawer_menu.h"
#include "shell/info_pages.h"
#include "shell/layout_rules.h"
#include "shell/navigation.h"
#include "shell/top_bar.h"
#include "shell/wifi_setup_page.h"
#include "texts/messages.h"
#include "texts/text_table.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace talso;
using namespace talso::shell;
using testing::settleDrawer;
using testing::ShellHarness;

namespace {

// Reads each page's own hidden flag rather than isVisible, so the answer does not depend on
// whether the window around it is on screen. Names come in Page order and null pages are skipped.
// Comparing the result with a one-element list proves two things at once: the expected page is
// open and no other page stayed open beside it.
QStringList visiblePages(Navigation& nav) {
    QStringList shown;
    for (int i = 0; i < kPageCount; ++i)
        if (QWidget* page = nav.pageWidget(static_cast<Page>(i)); page && !page->isHidden())
            shown << page->objectName();
    return shown;
}

// Emits the row's click signal itself instead of sending mouse events. Position, folding and
// drawer state therefore play no part, and a row can be tapped while the drawer is closed or its
// group is folded.
void tapItem(Navigation& nav, MenuItem item) {
    emit nav.menu()->row(item).rectangle->clicked();
}

} // namespace

class NavigationTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startUp_opensTheDrawerUnseenOnceWithTheConnectionGroupUnfolded();
    void menuItem_opensItsPageWithTitleAndPolledReadSet_data();
    void menuItem_opensItsPageWithTitleAndPolledReadSet();
    void menuTap_ignoredWhileTheListScrolls_acceptedOnceItSettled();
    void folding_keepsOneGroupUnfoldedAndTheOpenedPageSelected();
    void drawerClose_whileLinkDown_showsTheOverlayOnlyOnFanPages_data();
    void drawerClose_whileLinkDown_showsTheOverlayOnlyOnFanPages();
    void backKey_walksTheLadder();
    void backKey_inTheWizardStepsBackOrGoesHome();
    void menuKeyAndEdgeSwipe_openTheDrawer();
    void edgeTap_reachesWhatLiesUnderTheStrip();
    void keyboardClosed_restoresTheWifiRowsOfTheCheckedMode_data();
    void keyboardClosed_restoresTheWifiRowsOfTheCheckedMode();
    void drawerWidth_followsTheWindow_data();
    void drawerWidth_followsTheWindow();
    void pageBlocks_followTheWindowWidth_data();
    void pageBlocks_followTheWindowWidth();
    void settingsLists_startAtTheTopOfTheirPage_data();
    void settingsLists_startAtTheTopOfTheirPage();
    void topBarTitle_neverRunsUnderTheImages_data();
    void topBarTitle_neverRunsUnderTheImages();
    void topBarTitles_fitWholeInEveryLanguage_data();
    void topBarTitles_fitWholeInEveryLanguage();

private:
    // Owns the window, and through it everything nav_ points to.
    std::unique_ptr<ShellHarness> harness_;
    // Borrowed from the current window: set in init and dangling after cleanup until the next
    // init.
    Navigation* nav_ = nullptr;
};

// Settling comes last so that the drawer's start-up opening has run its course. Each test then
// begins on the home page with the drawer closed.
void NavigationTest::init() {
    harness_ = std::make_unique<ShellHarness>();
    harness_->startFan("127.0.0.1", "DEFAULT_DEVICEID");
    MainWindow& window = harness_->openWindow();
    nav_ = window.navigation();
    settleDrawer(*nav_);
}

void NavigationTest::cleanup() {
    harness_.reset();
}

// Checks the state that init leaves behind, so it makes no move of its own before the first
// comparisons.
void NavigationTest::startUp_opensTheDrawerUnseenOnceWithTheConnectionGroupUnfolded() {
    const NavigationState& state = nav_->state();
    QCOMPARE(state.menuFirstShow, 0);
    QCOMPARE(state.menuShown, 0);
    QVERIFY(!nav_->menu()->isVisible());
    // Unfolding a group and selecting a row are separate: the Connection group stands open while
    // the selection is on Home.
    QVERIFY(nav_->menu()->groupUnfolded(MenuItem::Connection));
    QVERIFY(!nav_->menu()->groupUnfolded(MenuItem::Settings));
    QCOMPARE(nav_->menu()->selectedIndex(), int(MenuItem::Home));
    QCOMPARE(state.lastMenuIndex, int(MenuItem::Home));
    QCOMPARE(visiblePages(*nav_), QStringList{"Layout_Home"});
    // After the unseen opening the drawer has its normal look.
    nav_->onMainMenuClicked();
    QVERIFY(nav_->menu()->shade->isVisible());
}

// The title column holds a number in the text table, not the text, so the expected wording comes
// from the same table the application uses. An empty readSet marks a page for which no polling is
// checked.
void NavigationTest::menuItem_opensItsPageWithTitleAndPolledReadSet_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("title");
    QTest::addColumn<protocol::Frame>("readSet");
    // Copies each read set into a Frame, so that sets of different container types fit the one
    // column type.
    auto set = [](const auto& s) { return protocol::Frame(s.begin(), s.end()); };
    QTest::newRow("sensors") << int(MenuItem::Sensors) << "Layout_Sensors" << 42
                             << set(protocol::SensorsReadSet);
    QTest::newRow("modes") << int(MenuItem::Modes) << "Layout_Modes" << 49
                           << set(protocol::ModesReadSet);
    QTest::newRow("timers") << int(MenuItem::Timers) << "Layout_Timers" << 56
                            << set(protocol::TimersReadSet);
    QTest::newRow("firmware") << int(MenuItem::EngineerFirmware) << "Layout_Engineer_Firmware" << 0
                              << set(protocol::FirmwareReadSet);
    QTest::newRow("reset") << int(MenuItem::Reset) << "Layout_Restore_to_factory" << 63
                           << protocol::Frame{};
    QTest::newRow("list") << int(MenuItem::List) << "Layout_List" << 91 << protocol::Frame{};
    QTest::newRow("wifi") << int(MenuItem::WifiSetup) << "Layout_Quick_setup_step_3" << 98
                          << protocol::Frame{};
    QTest::newRow("information") << int(MenuItem::Information) << "Layout_Information" << 105
                                 << protocol::Frame{};
}

void NavigationTest::menuItem_opensItsPageWithTitleAndPolledReadSet() {
    QFETCH(int, item);
    QFETCH(QString, page);
    QFETCH(int, title);
    QFETCH(protocol::Frame, readSet);
    // The drawer is opened first so that menuShown being 0 further down proves that the tap closed
    // it.
    nav_->onMainMenuClicked();
    settleDrawer(*nav_);
    tapItem(*nav_, static_cast<MenuItem>(item));
    settleDrawer(*nav_);
    QCOMPARE(visiblePages(*nav_), QStringList{page});
    QCOMPARE(harness_->window().topBar()->labelTopLocation->text(), texts::text(title));
    QCOMPARE(nav_->menu()->selectedIndex(), item);
    QCOMPARE(nav_->state().menuShown, 0);
    // The link keeps its own record of the visible page. It has to agree with the widgets, or the
    // page on screen and the one the link works for would drift apart.
    QCOMPARE(nav_->pageWidget(harness_->window().link().uiState().visiblePage())->objectName(),
             page);
    // An empty set skips the check; it does not prove that nothing is polled.
    if (!readSet.empty())
        QVERIFY(harness_->waitForRequest(protocol::kFunctionRead, readSet));
}

// Simulates a scroll by calling its handler, then taps both a page row and a group row, since
// either could be hit by the finger that is scrolling. Neither may act: Home stays open and
// Settings stays folded. After endMenuScroll the same tap on List goes through.
void NavigationTest::menuTap_ignoredWhileTheListScrolls_acceptedOnceItSettled() {
    nav_->onMenuScrolled();
    QVERIFY(nav_->scrollTimer().isActive());
    tapItem(*nav_, MenuItem::List);
    tapItem(*nav_, MenuItem::Settings);
    QCOMPARE(visiblePages(*nav_), QStringList{"Layout_Home"});
    QVERIFY(!nav_->menu()->groupUnfolded(MenuItem::Settings));
    // Ends the scroll at once instead of waiting for the timer checked above.
    nav_->endMenuScroll();
    QCOMPARE(nav_->state().menuScrolling, 0);
    tapItem(*nav_, MenuItem::List);
    QCOMPARE(visiblePages(*nav_), QStringList{"Layout_List"});
}

// Starts with Connection unfolded. Tapping Settings folds Connection, tapping Connection folds
// Settings, and a second tap on Connection leaves both folded, so at most one group is open and
// none is allowed too. Group rows open no page, which is why the selection stays on List
// throughout.
void NavigationTest::folding_keepsOneGroupUnfoldedAndTheOpenedPageSelected() {
    DrawerMenu& menu = *nav_->menu();
    tapItem(*nav_, MenuItem::List);
    tapItem(*nav_, MenuItem::Settings);
    QVERIFY(menu.groupUnfolded(MenuItem::Settings));
    QVERIFY(!menu.groupUnfolded(MenuItem::Connection));
    // isVisibleTo asks whether the arrow would show if the menu did. The drawer is closed here, so
    // plain isVisible would be false for both arrows and tell nothing.
    QVERIFY(menu.imageSettingsMArrowUp->isVisibleTo(&menu) &&
            !menu.imageSettingsMArrowDown->isVisibleTo(&menu));
    QVERIFY(menu.imageMConnectionArrowDown->isVisibleTo(&menu));
    QCOMPARE(menu.selectedIndex(), int(MenuItem::List));
    tapItem(*nav_, MenuItem::Connection);
    QVERIFY(menu.groupUnfolded(MenuItem::Connection) && !menu.groupUnfolded(MenuItem::Settings));
    QCOMPARE(menu.selectedIndex(), int(MenuItem::List));
    tapItem(*nav_, MenuItem::Connection);
    QVERIFY(!menu.groupUnfolded(MenuItem::Connection) && !menu.groupUnfolded(MenuItem::Settings));
    QVERIFY(menu.imageMConnectionArrowDown->isVisibleTo(&menu));
}

// The Wi-Fi page counts as a fan page and gets the overlay, although it belongs to the setup
// steps. The connection list and the information page must stay usable without a fan, so they
// expect none.
void NavigationTest::drawerClose_whileLinkDown_showsTheOverlayOnlyOnFanPages_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("overlay");
    QTest::newRow("sensors") << int(MenuItem::Sensors) << true;
    QTest::newRow("firmware") << int(MenuItem::EngineerFirmware) << true;
    QTest::newRow("wifi") << int(MenuItem::WifiSetup) << true;
    QTest::newRow("list") << int(MenuItem::List) << false;
    QTest::newRow("information") << int(MenuItem::Information) << false;
}

void NavigationTest::drawerClose_whileLinkDown_showsTheOverlayOnlyOnFanPages() {
    QFETCH(int, item);
    QFETCH(bool, overlay);
    // The link is marked down before the drawer opens, so the closing that follows the tap already
    // finds it down.
    harness_->window().link().status().linkUp = 0;
    nav_->onMainMenuClicked();
    settleDrawer(*nav_);
    tapItem(*nav_, static_cast<MenuItem>(item));
    settleDrawer(*nav_);
    QCOMPARE(harness_->find("Rectangle_No_connection")->isVisible(), overlay);
}

// Goes through the back key's priorities from highest to lowest: keyboard, drawer, dialog, page,
// and last the question on Home. Each step clears its own obstacle before the next begins; one
// left open would catch the key meant for a later step.
void NavigationTest::backKey_walksTheLadder() {
    MainWindow& window = harness_->window();
    tapItem(*nav_, MenuItem::Sensors);
    // The keyboard is the platform's to close.
    nav_->formVirtualKeyboardShown();
    // False means the key was not consumed and is left to others. The later steps return true
    // because navigation acted on it.
    QVERIFY(!nav_->formKeyUp(Qt::Key_Escape));
    nav_->formVirtualKeyboardHidden();
    // Called directly so that the delayed work after the keyboard closes is over before the drawer
    // steps start.
    nav_->relayoutAfterKeyboard();
    // An open drawer only closes.
    nav_->onMainMenuClicked();
    settleDrawer(*nav_);
    QVERIFY(nav_->formKeyUp(Qt::Key_Back));
    settleDrawer(*nav_);
    QCOMPARE(nav_->state().menuShown, 0);
    QCOMPARE(visiblePages(*nav_), QStringList{"Layout_Sensors"});
    // An open dialog only closes.
    QWidget* minor = harness_->find("Rectangle_minor");
    minor->show();
    QVERIFY(nav_->formKeyUp(Qt::Key_Escape));
    QVERIFY(minor->isHidden());
    QCOMPARE(visiblePages(*nav_), QStringList{"Layout_Sensors"});
    // Any other page goes home, through the window's own key handling.
    QTest::keyClick(&window, Qt::Key_Escape);
    QCOMPARE(visiblePages(*nav_), QStringList{"Layout_Home"});
    // Going home from another page must not ask anything; this also makes the list below hold just
    // the question from Home.
    QVERIFY(harness_->questions.isEmpty());
    // Home asks before leaving.
    harness_->answerYes = false;
    // The key counts as handled even when the answer is no, and the window stays.
    QVERIFY(nav_->formKeyUp(Qt::Key_Escape));
    QCOMPARE(harness_->questions, QStringList{texts::text(511)});
    QVERIFY(window.isVisible());
    harness_->answerYes = true;
    nav_->formKeyUp(Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

// The back image decides what the key does in the wizard. With it shown, the key walks from step 3
// to 2 to 1 and then to the connection list; with it hidden, the key leaves for home at once.
void NavigationTest::backKey_inTheWizardStepsBackOrGoesHome() {
    TopBar* bar = harness_->window().topBar();
    tapItem(*nav_, MenuItem::WifiSetup);
    // Opening the page from the menu is not the way in that offers a step back, so the image is
    // shown by hand.
    bar->imageMainBack->show();
    QVERIFY(nav_->formKeyUp(Qt::Key_Escape));
    QCOMPARE(visiblePages(*nav_), QStringList{"Layout_Quick_setup_step_2"});
    QVERIFY(nav_->formKeyUp(Qt::Key_Escape));
    QCOMPARE(visiblePages(*nav_), QStringList{"Layout_Quick_setup_step_1"});
    QVERIFY(!bar->imageMainBack->isHidden());
    // Step 1 leads back to the connection list it was opened from.
    QVERIFY(nav_->formKeyUp(Qt::Key_Escape));
    QCOMPARE(visiblePages(*nav_), QStringList{"Layout_List"});
    QVERIFY(bar->imageMainBack->isHidden() && !bar->imageMainMenu->isHidden());
    // Without the back image the wizard is left for home.
    tapItem(*nav_, MenuItem::WifiSetup);
    // With the link down, arriving on Home by the back key has to raise the overlay, just as
    // closing the drawer does on a fan page.
    harness_->window().link().status().linkUp = 0;
    QVERIFY(nav_->formKeyUp(Qt::Key_Escape));
    QCOMPARE(visiblePages(*nav_), QStringList{"Layout_Home"});
    QVERIFY(harness_->find("Rectangle_No_connection")->isVisible());
}

// Alt stands for the menu key and toggles: the first release opens the drawer and the second
// closes it. The swipe then starts from a closed drawer.
void NavigationTest::menuKeyAndEdgeSwipe_openTheDrawer() {
    DrawerMenu& menu = *nav_->menu();
    QVERIFY(nav_->formKeyUp(Qt::Key_Alt));
    settleDrawer(*nav_);
    QCOMPARE(nav_->state().menuShown, 1);
    QVERIFY(nav_->formKeyUp(Qt::Key_Alt));
    settleDrawer(*nav_);
    QCOMPARE(nav_->state().menuShown, 0);
    QTest::mousePress(menu.edgeSwipe, Qt::LeftButton, {}, QPoint(3, 300));
    // The finger travels from x 3 to x 60, so 57 pixels to the right is enough to count as a
    // swipe. A position of (0, 0) afterwards means the drawer has slid in completely.
    QTest::mouseRelease(menu.edgeSwipe, Qt::LeftButton, {}, QPoint(60, 300));
    settleDrawer(*nav_);
    QCOMPARE(nav_->state().menuShown, 1);
    QCOMPARE(menu.pos(), QPoint(0, 0));
}

// The swipe strip lies over the left edge of the page, so without forwarding, a tap there would be
// lost to the widget below. The drawer is opened and closed first, which puts the strip in the
// state it has after normal use.
void NavigationTest::edgeTap_reachesWhatLiesUnderTheStrip() {
    DrawerMenu& menu = *nav_->menu();
    nav_->onMainMenuClicked();
    settleDrawer(*nav_);
    tapItem(*nav_, MenuItem::List);
    settleDrawer(*nav_);
    QWidget* bar = harness_->window().connectionList()->rectangleListConnectionBottom;
    // A finger on the bar's left end lands on the swipe strip first.
    const QPoint onBar = bar->mapToGlobal(QPoint(3, bar->height() / 2));
    const QPoint onStrip = menu.edgeSwipe->mapFromGlobal(onBar);
    // Guards the test itself: if the strip did not cover this point of the bar, the events sent
    // below would prove nothing.
    QVERIFY(menu.edgeSwipe->rect().contains(onStrip));
    QTest::mousePress(menu.edgeSwipe, Qt::LeftButton, {}, onStrip);
    // A movement of 2 pixels is still a tap. The drawer stays closed and the bar's own action
    // opens step 1 of the wizard.
    QTest::mouseRelease(menu.edgeSwipe, Qt::LeftButton, {}, onStrip + QPoint(2, 0));
    settleDrawer(*nav_);
    QCOMPARE(nav_->state().menuShown, 0);
    QVERIFY(visiblePages(*nav_).contains("Layout_Quick_setup_step_1"));
}

// Security matters to the rows in access point mode alone: value 0 hides the password there, while
// the client row expects the password with the same 0. None of the cases shows the two address
// rows.
void NavigationTest::keyboardClosed_restoresTheWifiRowsOfTheCheckedMode_data() {
    QTest::addColumn<bool>("client");
    QTest::addColumn<int>("security");
    QTest::addColumn<QStringList>("shownRows");
    const QString mode = "ListBoxItem_wifi_mode";
    QTest::newRow("access point, WPA")
        << false << 1
        << QStringList{mode, "ListBoxItem_type_of_security", "ListBoxItem_wifi_password"};
    QTest::newRow("access point, open")
        << false << 0 << QStringList{mode, "ListBoxItem_type_of_security"};
    QTest::newRow("client") << true << 0
                            << QStringList{mode, "ListBoxItem_wifi_name",
                                           "ListBoxItem_wifi_password"};
}

void NavigationTest::keyboardClosed_restoresTheWifiRowsOfTheCheckedMode() {
    QFETCH(bool, client);
    QFETCH(int, security);
    QFETCH(QStringList, shownRows);
    tapItem(*nav_, MenuItem::WifiSetup);
    WifiSetupPage* wifi = harness_->window().wifi();
    wifi->comboEditTypeOfSecurity->setCurrentIndex(security);
    (client ? wifi->radioButtonWifiModeClient : wifi->radioButtonWifiModeAccess)->setChecked(true);
    const QList<QFrame*> rows = {wifi->listBoxItemWifiMode,       wifi->listBoxItemWifiName,
                                 wifi->listBoxItemTypeOfSecurity, wifi->listBoxItemWifiPassword,
                                 wifi->listBoxItemIpAddress,      wifi->listBoxItemIpAddressEnd};
    nav_->formVirtualKeyboardShown();
    // Flips all six rows, so each one is wrong before the restore. A row that the handler forgot
    // would keep the wrong state and fail the comparison.
    for (QFrame* row : rows)
        row->setVisible(!row->isVisibleTo(wifi));
    nav_->formVirtualKeyboardHidden();
    // Hiding the keyboard only arms the timer. The rows are restored by relayoutAfterKeyboard,
    // which also has to stop the timer when called early, or the layout would run a second time.
    QVERIFY(nav_->closeKeyboardTimer().isActive());
    nav_->relayoutAfterKeyboard();
    QVERIFY(!nav_->closeKeyboardTimer().isActive());
    // Collected in the order of rows, so the expected lists in the data must follow that order
    // too.
    QStringList shown;
    for (QFrame* row : rows)
        if (!row->isHidden())
            shown << row->objectName();
    QCOMPARE(shown, shownRows);
}

// The values fit four fifths of the window, held between 250 and 400 but no wider than the window.
// 360 gives 288; 300 would give 240 and is raised to 250; 600 would give 480 and is cut to 400; at
// 200 the window itself is the limit.
void NavigationTest::drawerWidth_followsTheWindow_data() {
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<int>("drawerWidth");
    QTest::newRow("200 wide") << 200 << 200;
    QTest::newRow("300 wide") << 300 << 250;
    QTest::newRow("360 wide") << 360 << 288;
    QTest::newRow("600 wide") << 600 << 400;
}

void NavigationTest::drawerWidth_followsTheWindow() {
    QFETCH(int, windowWidth);
    QFETCH(int, drawerWidth);
    QCOMPARE(shell::drawerWidth(windowWidth), drawerWidth);
    // The window's own minimum width may exceed the narrowest cases, so the rule is fed directly.
    nav_->fitToWindow(windowWidth, 640);
    QCOMPARE(nav_->menu()->width(), drawerWidth);
}

// List buttons take the full width up to 450. The information block keeps 30 pixels free and has
// no upper limit, so 1000 gives 970. The dialog keeps the same 30 but stops at 400: 360 gives 330,
// while 600 would give 570 and is cut to 400.
void NavigationTest::pageBlocks_followTheWindowWidth_data() {
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<int>("listButtons");
    QTest::addColumn<int>("information");
    QTest::addColumn<int>("connectionDialog");
    QTest::newRow("200 wide") << 200 << 200 << 170 << 170;
    QTest::newRow("360 wide") << 360 << 360 << 330 << 330;
    QTest::newRow("600 wide") << 600 << 450 << 570 << 400;
    QTest::newRow("1000 wide") << 1000 << 450 << 970 << 400;
}

void NavigationTest::pageBlocks_followTheWindowWidth() {
    QFETCH(int, windowWidth);
    QFETCH(int, listButtons);
    QFETCH(int, information);
    QFETCH(int, connectionDialog);
    MainWindow& window = harness_->window();
    QCOMPARE(listButtonsWidth(windowWidth), listButtons);
    QCOMPARE(informationWidth(windowWidth), information);
    QCOMPARE(connectionDialogWidth(windowWidth), connectionDialog);
    // The window's own minimum width may exceed the narrowest cases, so the rules are fed directly.
    window.connectionList()->fitToWindow(windowWidth);
    QCOMPARE(window.connectionList()->gridListButtons->width(), listButtons);
    window.about()->fitToWindow(windowWidth);
    QCOMPARE(window.about()->layoutInformation->width(), information);
    ConnectionDialog* dialog = window.connectionList()->rectangleAddEditConn;
    // The dialog's fitToWindow takes no width, so the size is given through its parent.
    dialog->parentWidget()->resize(windowWidth, 640);
    dialog->fitToWindow();
    QCOMPARE(dialog->width(), connectionDialog);
    // The dialog is centred: at 360 wide it starts at x 15, at 600 wide at x 100.
    QCOMPARE(dialog->x(), (windowWidth - connectionDialog) / 2);
}

void NavigationTest::settingsLists_startAtTheTopOfTheirPage_data() {
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<int>("item");
    const int sensors = int(MenuItem::Sensors);
    const int modes = int(MenuItem::Modes);
    const int wifi = int(MenuItem::WifiSetup);
    // Four window sizes times three pages give twelve rows, named like "sensors 300 x 500".
    for (const QSize size : {QSize(300, 500), QSize(360, 640), QSize(600, 1000), QSize(1200, 900)})
        for (const auto& [name, item] :
             {std::pair{"sensors", sensors}, std::pair{"modes", modes}, std::pair{"wifi", wifi}})
            QTest::newRow(
                qPrintable(QString("%1 %2 x %3").arg(name).arg(size.width()).arg(size.height())))
                << size << item;
}

void NavigationTest::settingsLists_startAtTheTopOfTheirPage() {
    QFETCH(QSize, windowSize);
    QFETCH(int, item);
    MainWindow& window = harness_->window();
    window.resize(windowSize);
    // Lets the layout catch up with the new size, so that the scroll maximum used below belongs to
    // it.
    QCoreApplication::processEvents();
    QScrollArea* list = item == int(MenuItem::Sensors) ? window.sensors()->listBoxSensors
                        : item == int(MenuItem::Modes) ? window.modes()->listBoxModes
                                                       : window.wifi()->listBoxWifiSettings;
    // Scrolled away earlier: the page still opens at its first row.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    tapItem(*nav_, static_cast<MenuItem>(item));
    QCoreApplication::processEvents();
    QCOMPARE(list->geometry(), list->parentWidget()->rect());
    QWidget* content = list->widget();
    QWidget* first = nullptr;
    // Takes the topmost visible row by its y position, since the order of child widgets need not
    // be the order on screen.
    for (QWidget* row : content->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly))
        if (row->isVisible() && (!first || row->y() < first->y()))
            first = row;
    QVERIFY(first);
    // Measured against the viewport, not the content, so any scrolling left over shows up as a
    // negative y.
    const QPoint top = first->mapTo(list->viewport(), QPoint());
    // The first row whole, no empty band above it.
    QVERIFY2(top.y() >= 0 && top.y() <= 12, qPrintable(QString::number(top.y())));
    QVERIFY(top.y() + first->height() <= list->viewport()->height());
    const QWidget* rowLayout = first->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // The row's inner layout follows the window up to 800 and may lose at most 60 to margins: 240
    // to 300 at a width of 300, and 740 to 800 at 1200.
    QVERIFY(rowLayout->width() <= qMin(windowSize.width(), 800));
    QVERIFY(rowLayout->width() >= qMin(windowSize.width(), 800) - 60);
}

namespace {

// True when the whole title, wrapped at word breaks, fits the bar's title area in its face.
// Real titles take two lines at most; only a made-up longer one takes a third.
bool wholeTitleFits(const TopBar& bar) {
    const QLabel* label = bar.labelTopLocation;
    const QRect room = label->contentsRect();
    const QFontMetrics metrics(bar.titleFont());
    // The bounding rectangle may grow beyond the room passed in: wider when a single word does not
    // fit, higher when there are too many lines. Comparing both sides therefore catches either
    // kind of overflow.
    const QRect need = metrics.boundingRect(QRect(QPoint(), room.size()),
                                            Qt::AlignCenter | Qt::TextWordWrap, label->text());
    // The lower limit of 12 pixels keeps a title from passing merely because its face was shrunk
    // until it fitted.
    return need.width() <= room.width() && need.height() <= room.height() &&
           bar.titleFont().pixelSize() >= 12;
}

} // namespace

// The smaller column tells whether the face has to shrink. The same long title shrinks at 360,
// where the room is narrow, and keeps its full size at 600.
void NavigationTest::topBarTitle_neverRunsUnderTheImages_data() {
    QTest::addColumn<int>("barWidth");
    QTest::addColumn<bool>("backShown");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("smaller");
    const QString list = texts::text(91);
    const QString longTitle = "Werkseinstellungen wiederherstellen und Verbindungsliste";
    QTest::newRow("menu, list title, 360") << 360 << false << list << false;
    QTest::newRow("back, list title, 360") << 360 << true << list << false;
    // A title too long for one line wraps in the full size; only a word wider than the room,
    // or more than two lines, makes it smaller.
    QTest::newRow("back, long title, 360") << 360 << true << longTitle << true;
    QTest::newRow("menu, long title, 600") << 600 << false << longTitle << false;
    QTest::newRow("back, list title, 300") << 300 << true << list << false;
    QTest::newRow("back, German reset title, 300")
        << 300 << true << texts::text(63, texts::LanguageGerman) << false;
    QTest::newRow("back, long title, 300") << 300 << true << longTitle << true;
}

void NavigationTest::topBarTitle_neverRunsUnderTheImages() {
    QFETCH(int, barWidth);
    QFETCH(bool, backShown);
    QFETCH(QString, title);
    QFETCH(bool, smaller);
    TopBar bar;
    bar.resize(barWidth, 76);
    bar.labelTopLocation->setText(title);
    bar.imageMainMenu->setVisible(!backShown);
    bar.imageMainBack->setVisible(backShown);
    bar.show();
    const QRect titleArea = bar.labelTopLocation->geometry();
    // Only the image on show limits the title; the hidden one is passed over.
    for (const QWidget* image : {bar.imageMainMenu, bar.imageMainBack})
        if (!image->isHidden())
            QVERIFY(titleArea.left() >= image->geometry().right());
    QVERIFY(titleArea.right() < barWidth);
    // The title stays centred on the bar.
    QCOMPARE(titleArea.center().x(), (barWidth - 1) / 2);
    QVERIFY(wholeTitleFits(bar));
    // The label's own font keeps the full size, and titleFont is the face chosen to fit. They
    // differ only when the title had to shrink.
    QCOMPARE(bar.titleFont().pixelSize() < bar.labelTopLocation->font().pixelSize(), smaller);
    // The title must be fitted by wrapping or shrinking, never by cutting its text.
    QCOMPARE(bar.labelTopLocation->text(), title);
}

void NavigationTest::topBarTitles_fitWholeInEveryLanguage_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("barWidth");
    // Used for row names only, but indexed by language number: the array needs an entry for each
    // language, in the same order, when LanguageCount grows.
    const char* names[] = {"Russian", "English", "Chinese", "Ukrainian",
                           "German",  "Danish",  "Polish"};
    for (int language = 0; language < texts::LanguageCount; ++language)
        for (int width : {300, 360, 600})
            QTest::addRow("%s, %d", names[language], width) << language << width;
}

void NavigationTest::topBarTitles_fitWholeInEveryLanguage() {
    QFETCH(int, language);
    QFETCH(int, barWidth);
    TopBar bar;
    // The bar takes 12 % of the window, as in the window's own layout.
    bar.resize(barWidth, barWidth * 5 / 3 * 12 / 100);
    bar.imageMainMenu->hide();
    bar.imageMainBack->show();
    bar.show();
    // One bar serves all the titles in turn, so each setText also has to choose the face anew,
    // whatever size the title before it needed.
    for (int message :
         {messages::HomePage, messages::Settings, messages::Sensors, messages::Modes,
          messages::Timers, messages::SettingReset, messages::Connection, messages::ConnectionList,
          messages::WifiSetup, messages::FirmwareMenu, messages::AboutApp}) {
        bar.labelTopLocation->setText(texts::text(message, static_cast<std::uint8_t>(language)));
        QVERIFY2(wholeTitleFits(bar), qPrintable(bar.labelTopLocation->text()));
    }
}

// Supplies main with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(NavigationTest)
#include "navigation_test.moc"
