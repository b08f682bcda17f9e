// Opens every page, dialog, picker and help message of the window in the language of the
// environment (LANG) at the size asked (360x640 by default), against simulated fans on loopback,
// tapping and typing through the display server what a user taps and types, and saves a picture
// of each. Run under Xvfb with xdotool (not part of ctest):
// page_screenshots OUTPUT_FOLDER [WIDTHxHEIGHT]
#include "screen_taps.h"
#include "screens/time_editor.h"
#include "screens/widgets.h"
#include "shell/connection_page.h"
#include "shell/navigation.h"
#include "shell_harness.h"
#include "texts/text_table.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTextStream>
#include <QtTest>

#include <functional>

using namespace talso;

namespace {

void tap(QWidget& window, const char* name) {
    shell::testing::tapOnScreen(window, name);
}

bool shown(QWidget& window, const char* name) {
    auto* widget = window.findChild<QWidget*>(QString::fromLatin1(name));
    return widget && widget->isVisible();
}

// Waits for the fan's answer to show; says so when it does not.
void awaitShown(QWidget& window, const char* name) {
    if (!QTest::qWaitFor([&] { return shown(window, name); }, 10000))
        QTextStream(stderr) << name << " did not show\n";
}

// A help icon's message, and the tap that closes it.
void helpMessage(QWidget& window, const char* icon, const std::function<void()>& save) {
    tap(window, icon);
    awaitShown(window, "OverlaySheet_ok");
    save();
    tap(window, "OverlaySheet_ok");
}

// Opens the drawer, taps the item, and lets the drawer slide shut.
void throughDrawer(shell::MainWindow& window, const char* item) {
    tap(window, "Image_main_menu");
    shell::testing::settleDrawer(*window.navigation());
    tap(window, item);
    shell::testing::settleDrawer(*window.navigation());
}

void tapRow(QListWidget* list, int row) {
    shell::testing::tapOnScreen(list->viewport(), list->visualItemRect(list->item(row)).center());
}

// The add and edit dialogs, the device search and its result, and the quick Wi-Fi setup.
void walkConnectionList(shell::MainWindow& window, const std::function<void(const char*)>& save) {
    shell::ConnectionListPage* page = window.connectionList();
    helpMessage(window, "Image_default_conn_help", [&] { save("12_help_default_connection"); });
    tap(window, "Image_Add");
    tap(window, "Edit_name_conn");
    shell::testing::typeOnScreen(QStringLiteral("Kitchen"));
    tap(window, "Edit_ID_device");
    shell::testing::typeOnScreen(QStringLiteral("3a-z0123456789abcd"));
    save("12_add_dialog");
    tap(window, "Rectangle_confirm_add_conn");
    save("12_list_with_kitchen");
    tap(window, "Image_Edit_OFF");
    save("12_edit_dialog");
    tap(window, "Rectangle_cancel_edit_conn");
    tap(window, "Image_search");
    save("12_searching");
    if (!QTest::qWaitFor([page] { return !page->discovery().active(); }, 15000))
        QTextStream(stderr) << "the search did not end\n";
    awaitShown(window, "OverlaySheet_ok");
    save("12_search_result");
    tap(window, "OverlaySheet_ok");
    save("12_list_after_search");
    // The quick setup talks to the fan's own access point.
    tapRow(page->listBoxConnection, 0);
    // The bar's left end, under the drawer's swipe strip: a tap there reaches the bar.
    QWidget* bar = page->rectangleListConnectionBottom;
    shell::testing::tapOnScreen(bar, QPoint(3, bar->height() / 2));
    save("12_quick_setup_step_1");
    tap(window, "Rectangle_Setup_step_1_bottom");
    save("12_quick_setup_step_2");
    tap(window, "Rectangle_Setup_step_2_bottom");
    save("12_quick_setup_step_3");
    for (int step = 0; step < 3 && !shown(window, "Image_main_menu"); ++step)
        tap(window, "Image_main_back");
}

QSize sizeFrom(const char* text) {
    const QStringList parts = QString::fromLatin1(text).split('x');
    return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QSize size = argc > 2 ? sizeFrom(argv[2]) : QSize(360, 640);
    if (argc < 2 || !size.isValid()) {
        QTextStream(stderr) << "usage: page_screenshots OUTPUT_FOLDER [WIDTHxHEIGHT]\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    shell::testing::ShellHarness harness;
    harness.realDialogs = true;
    texts::chooseLanguageFromSystem();
    simulator::FanSimulator& fan =
        harness.startFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    // Two fans on the home network for the device search.
    harness.startFan("127.0.0.2", "00AA00AA00AA00AA");
    harness.startFan("127.0.0.3", "11BB11BB11BB11BB");
    shell::MainWindow& window = harness.openWindow();
    window.move(0, 0);
    window.resize(size);
    window.activateWindow();
    if (!QTest::qWaitForWindowExposed(&window))
        QTextStream(stderr) << "the window did not show\n";
    const auto save = [&](const char* name) {
        shell::testing::saveScreenshot(window, folder, QString::fromLatin1(name));
    };
    shell::Navigation& nav = *window.navigation();
    shell::testing::settleDrawer(nav);
    if (!QTest::qWaitFor([&] { return window.link().status().linkUp == 1; }, 10000))
        QTextStream(stderr) << "the simulated fan did not answer\n";
    save("01_home");
    tap(window, "Image_Boost_disable");
    awaitShown(window, "Image_Boost_on");
    save("01_home_boost_running");
    tap(window, "Image_Boost_on");
    awaitShown(window, "Image_Boost_disable");
    tap(window, "Image_Button_power_on");
    awaitShown(window, "Image_Button_power_off");
    save("01_home_power_off");
    tap(window, "Image_Button_power_off");
    awaitShown(window, "Image_Button_power_on");
    fan.model().setLowBattery(true);
    awaitShown(window, "Image_Alarm_on");
    save("01_home_low_battery");
    helpMessage(window, "Image_Alarm_on", [&] { save("01_low_battery_message"); });
    fan.model().setLowBattery(false);
    awaitShown(window, "Image_Alarm_off");
    tap(window, "Image_main_menu");
    shell::testing::settleDrawer(nav);
    save("02_drawer_connection_group");
    tap(window, "Rectangle_m_Settings");
    save("03_drawer_settings_group");
    tap(window, "Rectangle_m_Sensors");
    shell::testing::settleDrawer(nav);
    save("04_sensors");
    helpMessage(window, "Image_External_switch_help", [&] { save("04_help_external_switch"); });
    helpMessage(window, "Image_Humidity_sensor_help", [&] { save("04_help_humidity_sensor"); });
    throughDrawer(window, "Rectangle_m_Modes");
    save("05_modes");
    helpMessage(window, "Image_Interval_speed_help", [&] { save("05_help_interval_speed"); });
    // The silent period belongs to the 24-hours mode, which the simulated fan starts without.
    tap(window, "CheckBox_24_hours_mode");
    if (!QTest::qWaitFor([&] {
            const auto* from = window.findChild<QWidget*>("TimeEdit_Silent_mode_from");
            return from->isVisible() && from->isEnabled();
        }))
        QTextStream(stderr) << "the silent period stayed off\n";
    window.findChild<QScrollArea*>("ListBox_Modes")
        ->ensureWidgetVisible(window.findChild<QWidget*>("TimeEdit_Silent_mode_current_time"));
    save("05_modes_silent_period");
    tap(window, "TimeEdit_Silent_mode_from");
    save("06_picker_period_start");
    tap(window, "TimeEdit_Silent_mode_from_picker_ok");
    tap(window, "TimeEdit_Silent_mode_current_time");
    save("07_picker_clock");
    tap(window, "TimeEdit_Silent_mode_current_time_picker_cancel");
    tap(window, "Image_Silent_mode_help");
    save("08_message");
    tap(window, "OverlaySheet_ok");
    throughDrawer(window, "Rectangle_m_Timers");
    save("09_timers");
    throughDrawer(window, "Rectangle_m_Reset");
    save("10_reset");
    tap(window, "Rectangle_Restore_to_factory");
    save("11_question");
    tap(window, "OverlaySheet_no");
    tap(window, "Image_main_menu");
    shell::testing::settleDrawer(nav);
    tap(window, "Rectangle_m_Connection");
    tap(window, "Rectangle_m_List");
    shell::testing::settleDrawer(nav);
    save("12_list");
    walkConnectionList(window, save);
    throughDrawer(window, "Rectangle_m_wifi_setup");
    save("13_wifi_settings");
    helpMessage(window, "Image_wifi_mode_help", [&] { save("13_help_wifi_mode"); });
    tap(window, "RadioButton_wifi_mode_client");
    save("13_wifi_client");
    tap(window, "RadioButton_wifi_mode_access");
    throughDrawer(window, "Rectangle_m_Engineer_firmware");
    save("14_firmware");
    throughDrawer(window, "Rectanglem_m_Information");
    save("15_about");
    throughDrawer(window, "Rectanglem_m_home");
    tap(window, "Image_main_menu");
    shell::testing::settleDrawer(nav);
    tap(window, "Rectangle_m_Language");
    save("15_drawer_language");
    // The unfolded group scrolls into view; a tap counts once the list has come to rest.
    if (!QTest::qWaitFor([&] { return nav.state().menuScrolling == 0; }))
        QTextStream(stderr) << "the drawer kept scrolling\n";
    // Another language than the walk's own, and back, both applied at once.
    const bool english = texts::languageIndex() == texts::LanguageEnglish;
    tap(window, english ? "Rectangle_m_Language_de" : "Rectangle_m_Language_en");
    save("15_drawer_language_changed");
    tap(window, "Rectangle_m_Language_system");
    tap(window, "Image_back");
    shell::testing::settleDrawer(nav);
    // The fan falls silent; the watchdog's ticks count it as lost.
    simulator::FaultOptions silent;
    silent.drop = 1.0;
    fan.setFaults(silent);
    for (int tick = 0; tick <= 10; ++tick)
        window.watchdogTick();
    save("16_no_connection");
    harness.closeWindow();
    return 0;
}
