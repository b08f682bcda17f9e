// Opens every page, dialog and picker of the window in the language of the environment (LANG)
// at the size asked (360x640 by default), against a simulated fan on loopback, tapping what a
// user taps, and saves a picture of each. Run under Xvfb (not part of ctest):
// page_screenshots OUTPUT_FOLDER [WIDTHxHEIGHT]
#include "screens/time_editor.h"
#include "shell/navigation.h"
#include "shell_harness.h"
#include "texts/text_table.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QTextStream>
#include <QtTest>

using namespace talso;

namespace {

// A tap in the middle of the widget of that name, on whatever lies there.
void tap(QWidget& window, const char* name) {
    auto* widget = window.findChild<QWidget*>(QString::fromLatin1(name));
    if (!widget) {
        QTextStream(stderr) << "no widget " << name << '\n';
        return;
    }
    // Scrolled into view first, as a user would.
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up))
            area->ensureWidgetVisible(widget);
    const QPoint middle = widget->rect().center();
    QWidget* touched = widget->childAt(middle);
    QWidget* target = touched ? touched : widget;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(widget, middle));
}

// Opens the drawer, taps the item, and lets the drawer slide shut.
void throughDrawer(shell::MainWindow& window, const char* item) {
    tap(window, "Image_main_menu");
    shell::testing::settleDrawer(*window.navigation());
    tap(window, item);
    shell::testing::settleDrawer(*window.navigation());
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
    shell::MainWindow& window = harness.openWindow();
    window.resize(size);
    const auto save = [&](const char* name) {
        shell::testing::saveScreenshot(window, folder, QString::fromLatin1(name));
    };
    shell::Navigation& nav = *window.navigation();
    shell::testing::settleDrawer(nav);
    if (!QTest::qWaitFor([&] { return window.link().status().linkUp == 1; }, 10000))
        QTextStream(stderr) << "the simulated fan did not answer\n";
    save("01_home");
    tap(window, "Image_main_menu");
    shell::testing::settleDrawer(nav);
    save("02_drawer_connection_group");
    tap(window, "Rectangle_m_Settings");
    save("03_drawer_settings_group");
    tap(window, "Rectangle_m_Sensors");
    shell::testing::settleDrawer(nav);
    save("04_sensors");
    throughDrawer(window, "Rectangle_m_Modes");
    save("05_modes");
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
    throughDrawer(window, "Rectangle_m_wifi_setup");
    save("13_wifi_settings");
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
