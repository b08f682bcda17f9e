// Walks the connection list, the device search, the Wi-Fi setup and the reset page as a user
// would, tapping and typing through the display server, against simulated fans on loopback, and
// saves a picture of the window at each step.
// Run under Xvfb with xdotool (not part of ctest): connection_screenshots OUTPUT_FOLDER
#include "screen_taps.h"
#include "screens/widgets.h"
#include "shell/connection_page.h"
#include "shell/navigation.h"
#include "shell/wifi_setup_page.h"
#include "shell_harness.h"

#include <QApplication>
#include <QListWidget>
#include <QTextStream>
#include <QtTest>

using namespace talso;
using shell::testing::tapOnScreen;
using shell::testing::typeOnScreen;

namespace {

void throughDrawer(shell::MainWindow& window, std::initializer_list<const char*> items) {
    tapOnScreen(window, "Image_main_menu");
    shell::testing::settleDrawer(*window.navigation());
    for (const char* item : items)
        tapOnScreen(window, item);
    shell::testing::settleDrawer(*window.navigation());
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: connection_screenshots OUTPUT_FOLDER\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    shell::testing::ShellHarness harness;
    harness.startFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    harness.startFan("127.0.0.2", "00AA00AA00AA00AA");
    harness.startFan("127.0.0.3", "11BB11BB11BB11BB");
    shell::MainWindow& window = harness.openWindow();
    window.move(0, 0);
    window.resize(360, 640);
    window.activateWindow();
    if (!QTest::qWaitForWindowExposed(&window))
        QTextStream(stderr) << "the window did not show\n";
    shell::testing::settleDrawer(*window.navigation());
    shell::ConnectionListPage* list = window.connectionList();
    // The drawer opens with its connection group unfolded.
    throughDrawer(window, {"Rectangle_m_List"});
    shell::testing::saveScreenshot(window, folder, "01_list_default");

    tapOnScreen(window, "Image_Add");
    tapOnScreen(window, "Edit_name_conn");
    typeOnScreen("Kitchen");
    tapOnScreen(window, "Edit_ID_device");
    typeOnScreen("3a-z0123456789abcd");
    shell::testing::saveScreenshot(window, folder, "02_add_dialog");
    tapOnScreen(window, "Rectangle_confirm_add_conn");
    shell::testing::saveScreenshot(window, folder, "03_list_with_kitchen");

    tapOnScreen(window, "Image_search");
    shell::testing::saveScreenshot(window, folder, "04_searching");
    if (!QTest::qWaitFor([list] { return !list->discovery().active(); }, 10000))
        QTextStream(stderr) << "the search did not end\n";
    shell::testing::saveScreenshot(window, folder, "05_search_done");
    QTextStream(stdout) << "messages: " << harness.messages.join(" / ") << '\n';

    // The quick setup talks to the fan's own access point. The bar's left end lies under the
    // drawer's swipe strip, which passes a tap on to it.
    QListWidget* rows = list->listBoxConnection;
    tapOnScreen(rows->viewport(), rows->visualItemRect(rows->item(0)).center());
    QWidget* bar = list->rectangleListConnectionBottom;
    tapOnScreen(bar, QPoint(3, bar->height() / 2));
    shell::testing::saveScreenshot(window, folder, "06_wifi_step_1");
    tapOnScreen(window, "Rectangle_Setup_step_1_bottom");
    shell::testing::saveScreenshot(window, folder, "06_wifi_step_2");
    tapOnScreen(window, "Rectangle_Setup_step_2_bottom");
    shell::testing::saveScreenshot(window, folder, "07_wifi_settings");

    tapOnScreen(window, "Rectangle_Setup_step_3_Get");
    if (!QTest::qWaitFor([&] { return window.wifi()->wifiReadWait == 0; }, 10000))
        QTextStream(stderr) << "the Wi-Fi settings did not come\n";
    shell::testing::saveScreenshot(window, folder, "08_wifi_received");
    tapOnScreen(window, "RadioButton_wifi_mode_client");
    tapOnScreen(window, "Edit_wifi_name");
    typeOnScreen("HomeNet");
    shell::testing::saveScreenshot(window, folder, "09_wifi_client");

    for (int step = 0; step < 3 && !window.findChild<QWidget*>("Image_main_menu")->isVisible();
         ++step)
        tapOnScreen(window, "Image_main_back");
    throughDrawer(window, {"Rectangle_m_Settings", "Rectangle_m_Reset"});
    shell::testing::saveScreenshot(window, folder, "10_reset");
    tapOnScreen(window, "Rectangle_Restore_to_factory");
    throughDrawer(window, {"Rectanglem_m_Information"});
    shell::testing::saveScreenshot(window, folder, "11_about");
    QTextStream(stdout) << "questions: " << harness.questions.join(" / ") << '\n'
                        << "messages: " << harness.messages.join(" / ") << '\n';
    return 0;
}
