// Opens every page, dialog and picker of the window in the language of the environment (LANG)
// at the size asked (360x640 by default), against a simulated fan on loopback, tapping what a
// user taps, and saves a picture of each. Run under Xvfb (not part of ctest):
// page_screenshots OUTPUT_FOLDER [WIDTHxHEIGHT]
#include "screens/time_editor.h"
#include "shell/navigation.h"
#include "texts/text_table.h"
#include "shell_harness.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QTextStream>
#include <QtTest>

using namespace talso;

namespace {

// A tap in the middle of the widget of that name, on whatever lies there.
void Tap(QWidget& window, const char* name) {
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
void ThroughDrawer(shell::MainWindow& window, const char* item) {
    Tap(window, "Image_main_menu");
    shell::testing::SettleDrawer(*window.navigation());
    Tap(window, item);
    shell::testing::SettleDrawer(*window.navigation());
}

QSize SizeFrom(const char* text) {
    const QStringList parts = QString::fromLatin1(text).split('x');
    return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QSize size = argc > 2 ? SizeFrom(argv[2]) : QSize(360, 640);
    if (argc < 2 || !size.isValid()) {
        QTextStream(stderr) << "usage: page_screenshots OUTPUT_FOLDER [WIDTHxHEIGHT]\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    shell::testing::ShellHarness harness;
    harness.realDialogs = true;
    texts::ChooseLanguageFromSystem();
    simulator::FanSimulator& fan =
        harness.StartFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    shell::MainWindow& window = harness.OpenWindow();
    window.resize(size);
    const auto save = [&](const char* name) {
        shell::testing::SaveScreenshot(window, folder, QString::fromLatin1(name));
    };
    shell::Navigation& nav = *window.navigation();
    shell::testing::SettleDrawer(nav);
    if (!QTest::qWaitFor([&] { return window.Link().Status().LinkUp == 1; }, 10000))
        QTextStream(stderr) << "the simulated fan did not answer\n";
    save("01_home");
    Tap(window, "Image_main_menu");
    shell::testing::SettleDrawer(nav);
    save("02_drawer_connection_group");
    Tap(window, "Rectangle_m_Settings");
    save("03_drawer_settings_group");
    Tap(window, "Rectangle_m_Sensors");
    shell::testing::SettleDrawer(nav);
    save("04_sensors");
    ThroughDrawer(window, "Rectangle_m_Modes");
    save("05_modes");
    // The silent period belongs to the 24-hours mode, which the simulated fan starts without.
    Tap(window, "CheckBox_24_hours_mode");
    if (!QTest::qWaitFor([&] {
            const auto* from = window.findChild<QWidget*>("TimeEdit_Silent_mode_from");
            return from->isVisible() && from->isEnabled();
        }))
        QTextStream(stderr) << "the silent period stayed off\n";
    window.findChild<QScrollArea*>("ListBox_Modes")
        ->ensureWidgetVisible(window.findChild<QWidget*>("TimeEdit_Silent_mode_current_time"));
    save("05_modes_silent_period");
    Tap(window, "TimeEdit_Silent_mode_from");
    save("06_picker_period_start");
    Tap(window, "TimeEdit_Silent_mode_from_picker_ok");
    Tap(window, "TimeEdit_Silent_mode_current_time");
    save("07_picker_clock");
    Tap(window, "TimeEdit_Silent_mode_current_time_picker_cancel");
    Tap(window, "Image_Silent_mode_help");
    save("08_message");
    Tap(window, "OverlaySheet_ok");
    ThroughDrawer(window, "Rectangle_m_Timers");
    save("09_timers");
    ThroughDrawer(window, "Rectangle_m_Reset");
    save("10_reset");
    Tap(window, "Rectangle_Restore_to_factory");
    save("11_question");
    Tap(window, "OverlaySheet_no");
    Tap(window, "Image_main_menu");
    shell::testing::SettleDrawer(nav);
    Tap(window, "Rectangle_m_Connection");
    Tap(window, "Rectangle_m_List");
    shell::testing::SettleDrawer(nav);
    save("12_list");
    ThroughDrawer(window, "Rectangle_m_wifi_setup");
    save("13_wifi_settings");
    ThroughDrawer(window, "Rectangle_m_Engineer_firmware");
    save("14_firmware");
    ThroughDrawer(window, "Rectanglem_m_Information");
    save("15_about");
    ThroughDrawer(window, "Rectanglem_m_home");
    // The fan falls silent; the watchdog's ticks count it as lost.
    simulator::FaultOptions silent;
    silent.drop = 1.0;
    fan.setFaults(silent);
    for (int tick = 0; tick <= 10; ++tick)
        window.WatchdogTick();
    save("16_no_connection");
    harness.CloseWindow();
    return 0;
}
