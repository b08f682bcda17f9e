/*
 * Checks the main window as a user meets it: scroll bars, the greying of a lost fan, names for
 * icon controls, use by keyboard alone, the tab order, and texts that fit the smallest window.
 * Each test builds a harness of its own, prepares settings, language and fan as needed, and only
 * then opens the window. Tests that use the drawer let it settle before and after each opening,
 * because it is still moving when the click or key returns. The helpers act from outside, by
 * object name, pixels and key presses.
 */
#include "screens/modes_page.h"
#include "screens/overlay_sheet.h"
#include "screens/sensors_page.h"
#include "screens/timers_page.h"
#include "shell/connection_page.h"
#include "shell/info_pages.h"
#include "shell/navigation.h"
#include "shell/no_connection_overlay.h"
#include "shell/wifi_setup_page.h"
#include "shell_harness.h"
#include "texts/messages.h"
#include "texts/text_table.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QtTest>

using namespace talso;

namespace {

// Clicks the middle of a named widget. An unknown name fails the check and returns before the null
// pointer is used, with the name as the message.
void tap(QWidget& window, const char* name) {
    auto* widget = window.findChild<QWidget*>(QString::fromLatin1(name));
    QVERIFY2(widget, name);
    // Where a finger lands: on whatever lies in the middle of it.
    const QPoint middle = widget->rect().center();
    // childAt() gives the innermost visible child at that point, or null if the widget has none
    // there. The click position is then converted to the coordinates of whichever widget receives
    // it.
    QWidget* touched = widget->childAt(middle);
    QWidget* target = touched ? touched : widget;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(widget, middle));
}

// How colourful the window looks in the middle of a widget: the saturation of its pixels there.
int saturationAt(QWidget& window, QWidget* widget) {
    // The picture is taken from the window and not from the widget, so anything drawn over the
    // widget counts too. A middle at (100, 50) gives the 9 by 9 square from (96, 46) to (104, 54).
    const QPoint middle = widget->mapTo(&window, widget->rect().center());
    const QImage picture = window.grab(QRect(middle - QPoint(4, 4), QSize(9, 9))).toImage();
    // The highest value counts: one colourful pixel is enough for a high result, while a low one
    // means that the whole square is nearly grey. Grey has saturation 0 and a pure colour 255.
    int most = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            most = std::max(most, picture.pixelColor(x, y).hsvSaturation());
    return most;
}

// Presses Tab until the focus reaches the target, as a keyboard user would; false if it never
// comes round to it.
bool tabTo(QWidget& window, QWidget* target) {
    // The limit ends the search if the target can't be reached by Tab. The focus is read anew
    // before each press because the press moves it; with no focus anywhere the key goes to the
    // window.
    for (int press = 0; press < 200; ++press) {
        QWidget* focused = QApplication::focusWidget();
        if (focused == target)
            return true;
        QTest::keyClick(focused ? focused : &window, Qt::Key_Tab);
    }
    return false;
}

} // namespace

// There is no init() here. Each test has its harness as a local variable, which ends the window
// and the fan when the test returns, also after a failed check.
class WindowLookTest : public QObject {
    Q_OBJECT
private slots:
    void scrollBars_areThinAndLieOverTheList_data();
    void scrollBars_areThinAndLieOverTheList();
    void lostFan_greysTheLastValuesUntilItAnswersAgain();
    void iconControls_sayWhatTheyAreInTheChosenLanguage_data();
    void iconControls_sayWhatTheyAreInTheChosenLanguage();
    void keyboardAlone_resetsTheFanThroughTheDrawer();
    void keyboardAlone_choosesAFanFromTheList();
    void tabOrder_followsThePageFromTopToBottom_data();
    void tabOrder_followsThePageFromTopToBottom();
    void pageTexts_showWholeInTheSmallestWindow_data();
    void pageTexts_showWholeInTheSmallestWindow();
};

void WindowLookTest::scrollBars_areThinAndLieOverTheList_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("menuItem"); // empty: the drawer's own list
    QTest::addColumn<int>("fans");         // in the list besides the default connection
    QTest::newRow("drawer") << "ListBox_Menu" << QString() << 0;
    QTest::newRow("sensors page") << "ListBox_Sensors"
                                  << "Rectangle_m_Sensors" << 0;
    // Seven stored fans and the default connection make eight rows, enough to overflow the list in
    // the small window.
    QTest::newRow("a house of fans") << "ListBox_Connection"
                                     << "Rectangle_m_List" << 7;
}

void WindowLookTest::scrollBars_areThinAndLieOverTheList() {
    QFETCH(QString, name);
    QFETCH(QString, menuItem);
    QFETCH(int, fans);
    shell::testing::ShellHarness harness;
    std::vector<std::pair<QString, QString>> list;
    // Gives each fan its own name and a 16-digit ID padded with zeros: fan 3 is "Room 3" with
    // 0000000000000003.
    for (int i = 1; i <= fans; ++i)
        list.push_back({QString("Room %1").arg(i), QString("%1").arg(i, 16, 10, QChar('0'))});
    // Has to be written before openWindow(), so that the window starts with these connections.
    harness.writeSettingsFile(shell::testing::settingsBytes(0, list));
    harness.startFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    shell::MainWindow& window = harness.openWindow();
    // A window this small leaves the lists too little height, so that they have to scroll.
    window.resize(300, 500);
    // The pages fill with the fan's answers, and the start-up has handed over to the home page.
    QVERIFY(QTest::qWaitFor([&] { return window.link().status().linkUp == 1; },
                            shell::testing::kArrivalTimeoutMs));
    // The start-up opens the drawer once, hidden. That has to be over before the menu is tapped,
    // or the two movements would overlap.
    shell::testing::settleDrawer(*window.navigation());
    tap(window, "Image_main_menu");
    shell::testing::settleDrawer(*window.navigation());
    // With the settings group open the drawer holds more than fits.
    tap(window, "Rectangle_m_Settings");
    if (!menuItem.isEmpty()) {
        tap(window, "Rectangle_m_Connection");
        tap(window, qPrintable(menuItem));
        shell::testing::settleDrawer(*window.navigation());
    }
    auto* area = window.findChild<QAbstractScrollArea*>(name);
    QVERIFY(area);

    // Layout takes a few rounds of the event loop, so this is retried. A maximum above 0 means
    // that the content really overflows; without that the width checks below would say nothing
    // about a scroll bar in use.
    QTRY_VERIFY(area->isVisible() && area->verticalScrollBar()->maximum() > 0);
    // The list keeps its whole width: the bar is drawn over it, a few pixels wide.
    QCOMPARE(area->viewport()->width(), area->width() - 2 * area->frameWidth());
    QVERIFY(area->verticalScrollBar()->width() <= 8);
}

void WindowLookTest::lostFan_greysTheLastValuesUntilItAnswersAgain() {
    shell::testing::ShellHarness harness;
    simulator::FanSimulator& fan =
        harness.startFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    shell::MainWindow& window = harness.openWindow();
    // Both conditions are needed before the colours are measured: the fan has answered, and the
    // overlay shown until then has gone.
    QTRY_VERIFY(window.link().status().linkUp == 1);
    QTRY_VERIFY(!window.noConnection()->isVisible());
    // The fan button is one of two images, depending on whether the fan runs. The visible one is
    // picked once and measured at all three stages.
    QWidget* fanButton = window.findChild<QWidget*>("Image_Button_power_off")->isVisible()
                             ? window.findChild<QWidget*>("Image_Button_power_off")
                             : window.findChild<QWidget*>("Image_Button_power_on");
    // The starting point: without proof of strong colour here, the low value measured later could
    // belong to a button that was grey all along.
    QVERIFY(saturationAt(window, fanButton) > 100);
    // The fan falls silent; ten watchdog ticks without an answer count it as lost.
    simulator::FaultOptions silent;
    silent.drop = 1.0;
    fan.setFaults(silent);
    // At most eleven ticks, ending as soon as the overlay shows. The check after the loop fails if
    // it never came.
    for (int tick = 0; tick <= 10 && !window.noConnection()->isVisible(); ++tick)
        window.watchdogTick();
    QVERIFY(window.noConnection()->isVisible());
    QVERIFY(saturationAt(window, fanButton) < 25);
    // The fan's next answer brings the colours back.
    fan.setFaults({});
    // The test doesn't tap or send anything here: the window keeps asking a lost fan, and the next
    // answer removes the overlay by itself.
    QTRY_VERIFY(!window.noConnection()->isVisible());
    QVERIFY(saturationAt(window, fanButton) > 100);
}

void WindowLookTest::iconControls_sayWhatTheyAreInTheChosenLanguage_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    // Names the language explicitly, because the rows are built before the test switches the
    // program to German.
    const auto german = [](int message) { return texts::text(message, texts::LanguageGerman); };
    QTest::newRow("menu") << "Image_main_menu" << german(messages::Menu);
    // Literal words in this table pin the exact German text, while the other rows follow the text
    // table. QtTest reads such a literal as UTF-8, so this file has to stay in that encoding.
    QTest::newRow("back") << "Image_main_back"
                          << "Zurück";
    QTest::newRow("drawer back") << "Image_back"
                                 << "Zurück";
    QTest::newRow("search") << "Image_search"
                            << "Suchen";
    QTest::newRow("add") << "Image_Add" << german(messages::Add);
    QTest::newRow("low battery") << "Image_Alarm_on" << german(messages::LowBattery);
    QTest::newRow("motion status") << "Image_Motion_off" << german(messages::MotionSensor);
    QTest::newRow("fan button") << "Image_Button_power_off"
                                << "Ein/Aus";
    QTest::newRow("help") << "Image_Silent_mode_help"
                          << "Hilfe";
}

void WindowLookTest::iconControls_sayWhatTheyAreInTheChosenLanguage() {
    QFETCH(QString, control);
    QFETCH(QString, name);
    shell::testing::ShellHarness harness;
    // Chosen before the window opens, so that the controls get their names in German from the
    // start.
    texts::setLanguageIndex(texts::LanguageGerman);
    shell::MainWindow& window = harness.openWindow();
    auto* widget = window.findChild<QWidget*>(control);
    QVERIFY(widget);
    // An empty expected name would match a control that has no name at all, and the comparison
    // below would pass for the wrong reason.
    QVERIFY(!name.isEmpty());
    QCOMPARE(widget->accessibleName(), name);
}

void WindowLookTest::keyboardAlone_resetsTheFanThroughTheDrawer() {
    shell::testing::ShellHarness harness;
    // Lets the confirmation sheet really open, so that the keyboard has to answer it instead of
    // the harness.
    harness.realDialogs = true;
    harness.startFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    shell::MainWindow& window = harness.openWindow();
    window.activateWindow();
    // Keyboard focus needs an active window; before that, QApplication::focusWidget() may return
    // null.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY(window.link().status().linkUp == 1);
    QTRY_VERIFY(!window.noConnection()->isVisible());
    QVERIFY(harness.outboxDrained());
    // The start-up's own hidden first opening of the drawer runs to its end.
    shell::testing::settleDrawer(*window.navigation());
    const auto find = [&](const char* name) { return window.findChild<QWidget*>(name); };

    QVERIFY(tabTo(window, find("Image_main_menu")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    shell::testing::settleDrawer(*window.navigation());
    // The drawer takes the focus to its first item.
    QCOMPARE(QApplication::focusWidget(), find("Rectanglem_m_home"));
    QVERIFY(tabTo(window, find("Rectangle_m_Settings")));
    // Space and Return are used in turn along the way, so that both are shown to work on the
    // controls.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(tabTo(window, find("Rectangle_m_Reset")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    shell::testing::settleDrawer(*window.navigation());
    QTRY_VERIFY(window.factoryReset()->isVisible());
    // Once the drawer has closed, the focus is back on the button that opened it and not lost with
    // the hidden item.
    QCOMPARE(QApplication::focusWidget(), find("Image_main_menu"));

    QVERIFY(tabTo(window, find("Rectangle_Restore_to_factory")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_VERIFY(window.findChild<screens::OverlaySheet*>());
    // Return is pressed without tabbing first, so the sheet has to put the focus on its confirming
    // control when it opens. The write request awaited below follows from that.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(harness.waitForRequest(protocol::kFunctionWrite, {0x25, 0x00}));
}

void WindowLookTest::keyboardAlone_choosesAFanFromTheList() {
    shell::testing::ShellHarness harness;
    // The file lists two fans and chooses 0, the default connection, which the list shows as an
    // extra first row; hence the count of 3.
    harness.writeSettingsFile(shell::testing::settingsBytes(
        0, {{"Kitchen", "00AA00AA00AA00AA"}, {"Bathroom", "11BB11BB11BB11BB"}}));
    shell::MainWindow& window = harness.openWindow();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    harness.showPage(window.connectionList());
    auto* list = window.findChild<QListWidget*>("ListBox_Connection");
    QCOMPARE(list->count(), 3);
    QVERIFY(tabTo(window, list));
    // Two presses move the current row from 0 to 2, the Bathroom fan, without choosing it.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    // The frame moved; the highlight still shows the chosen connection.
    QCOMPARE(list->currentRow(), 2);
    QCOMPARE(window.connections().selected(), 0);
    QCOMPARE(list->selectedItems(), QList<QListWidgetItem*>{list->item(0)});
    // Return turns the current row into the choice: the connection, the highlight and the settings
    // file all change together.
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(window.connections().selected(), 2);
    QCOMPARE(list->selectedItems(), QList<QListWidgetItem*>{list->item(2)});
    QVERIFY(harness.settingsFile().contains("Chosen number of connection=2"));
}

void WindowLookTest::tabOrder_followsThePageFromTopToBottom_data() {
    QTest::addColumn<QString>("menuItem");
    QTest::newRow("sensors") << "Rectangle_m_Sensors";
    QTest::newRow("modes") << "Rectangle_m_Modes";
    QTest::newRow("timers") << "Rectangle_m_Timers";
    QTest::newRow("reset") << "Rectangle_m_Reset";
    QTest::newRow("connection list") << "Rectangle_m_List";
    QTest::newRow("Wi-Fi settings") << "Rectangle_m_wifi_setup";
}

void WindowLookTest::tabOrder_followsThePageFromTopToBottom() {
    QFETCH(QString, menuItem);
    shell::testing::ShellHarness harness;
    harness.startFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    shell::MainWindow& window = harness.openWindow();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY(window.link().status().linkUp == 1);
    QTRY_VERIFY(!window.noConnection()->isVisible());
    shell::testing::settleDrawer(*window.navigation());
    tap(window, "Image_main_menu");
    shell::testing::settleDrawer(*window.navigation());
    tap(window, "Rectangle_m_Settings");
    tap(window, "Rectangle_m_Connection");
    tap(window, qPrintable(menuItem));
    shell::testing::settleDrawer(*window.navigation());
    QWidget* menu = window.findChild<QWidget*>("Image_main_menu");
    // Starts at the menu button, so that the round has a known beginning and its return there
    // marks the end.
    QVERIFY(tabTo(window, menu));
    // Round the page once: each stop lies below the one before, or beside it to the right.
    QPoint previous(-1, -1);
    QStringList stops;
    // The round ends when the focus is back on the menu button or on nothing. The limit of 60
    // keeps a loop that misses the menu from running for ever.
    for (int press = 0; press < 60; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        if (!focused || focused == menu)
            break;
        // Uses the left edge at half height, so that a tall and a short control in the same row
        // compare as level.
        const QPoint at = focused->mapTo(&window, QPoint(0, focused->height() / 2));
        stops << focused->objectName();
        // Up to 4 pixels of difference count as the same row: after a stop at y 100, one at 103
        // has to lie further right, while one at 105 is below and may start anywhere.
        const bool below = at.y() > previous.y() + 4;
        const bool beside = std::abs(at.y() - previous.y()) <= 4 && at.x() > previous.x();
        // A negative previous y marks the first stop, which has nothing to be compared with. On
        // failure the message lists the stops so far, ending with the one out of order.
        QVERIFY2(below || beside || previous.y() < 0, qPrintable(stops.join(" > ")));
        previous = at;
    }
    // Without this check a page that takes no focus at all would pass, as the loop would end at
    // once.
    QVERIFY2(!stops.isEmpty(), "Tab reaches nothing on the page");
}

void WindowLookTest::pageTexts_showWholeInTheSmallestWindow_data() {
    QTest::addColumn<int>("language");
    // Indexed by language number, so the order has to match the language indexes and each language
    // needs an entry here.
    const char* names[] = {"Russian", "English", "Chinese", "Ukrainian",
                           "German",  "Danish",  "Polish"};
    for (int language = 0; language < texts::LanguageCount; ++language)
        QTest::newRow(names[language]) << language;
}

void WindowLookTest::pageTexts_showWholeInTheSmallestWindow() {
    QFETCH(int, language);
    shell::testing::ShellHarness harness;
    texts::setLanguageIndex(static_cast<std::uint8_t>(language));
    shell::MainWindow& window = harness.openWindow();
    window.resize(300, 500);
    for (QWidget* page : std::initializer_list<QWidget*>{window.sensors(), window.modes(),
                                                         window.timers(), window.wifi()}) {
        harness.showPage(page);
        // Carries out the pending layout requests at once, so that the sizes read below belong to
        // this page at this window size and not to the state before.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (QWidget* text : page->findChildren<QWidget*>()) {
            if (!text->isVisible())
                continue;
            const auto* label = qobject_cast<QLabel*>(text);
            const auto* button = qobject_cast<QAbstractButton*>(text);
            // Leaves widgets that are neither a label nor a button with some text of its own;
            // icons and containers are skipped.
            if ((!label || label->text().isEmpty()) && (!button || button->text().isEmpty()))
                continue;
            const QString what = page->objectName() + " / " + text->objectName();
            // Every line gets its room, and nothing runs past the window's edge.
            if (label && label->wordWrap())
                QVERIFY2(label->height() >= label->heightForWidth(label->width()) - 1,
                         qPrintable(what));
            else
                QVERIFY2(text->width() >= text->sizeHint().width() - 1, qPrintable(what));
            // Checks the right edge in window coordinates: a text starting at 280 and 30 wide ends
            // at 310, outside a window of 300.
            QVERIFY2(text->mapTo(&window, QPoint(text->width(), 0)).x() <= window.width(),
                     qPrintable(what));
        }
    }
}

QTEST_MAIN(WindowLookTest)
#include "window_look_test.moc"
