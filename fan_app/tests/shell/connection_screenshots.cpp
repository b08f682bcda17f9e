// Walks the connection list, the device search, the Wi-Fi setup and the reset page as a user
// would, against simulated fans on loopback, and saves a picture of the window at each step.
// Run under Xvfb (not part of ctest): connection_screenshots OUTPUT_FOLDER
#include "screens/widgets.h"
#include "shell/connection_dialog.h"
#include "shell/connection_page.h"
#include "shell/info_pages.h"
#include "shell/navigation.h"
#include "shell/wifi_setup_page.h"
#include "shell/wifi_wizard.h"
#include "shell_harness.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTextStream>
#include <QtTest>

using namespace talso;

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
    shell::ConnectionListPage* list = window.connectionList();
    window.navigation()->openConnectionList();
    shell::testing::saveScreenshot(window, folder, "01_list_default");

    QTest::mouseClick(list->imageAdd, Qt::LeftButton);
    QTest::keyClicks(list->rectangleAddEditConn->editNameConn, "Kitchen");
    QTest::keyClicks(list->rectangleAddEditConn->editIdDevice, "3a-z0123456789abcd");
    shell::testing::saveScreenshot(window, folder, "02_add_dialog");
    QTest::mouseClick(list->rectangleAddEditConn->rectangleConfirmAddConn, Qt::LeftButton);
    shell::testing::saveScreenshot(window, folder, "03_list_with_kitchen");

    QTest::mouseClick(list->imageSearch, Qt::LeftButton);
    shell::testing::saveScreenshot(window, folder, "04_searching");
    QTest::qWaitFor([list] { return !list->discovery().active(); }, 10000);
    shell::testing::saveScreenshot(window, folder, "05_search_done");
    QTextStream(stdout) << "messages: " << harness.messages.join(" / ") << '\n';

    QTest::mouseClick(list->rectangleListConnectionBottom, Qt::LeftButton, {}, QPoint(2, 2));
    shell::testing::saveScreenshot(window, folder, "06_wifi_step_1");
    QTest::mouseClick(window.findChild<QWidget*>("Rectangle_Setup_step_1_bottom"), Qt::LeftButton);
    shell::testing::saveScreenshot(window, folder, "06_wifi_step_2");
    QTest::mouseClick(window.wifiStep2()->findChild<QWidget*>("Rectangle_Setup_step_2_bottom"),
                      Qt::LeftButton);
    shell::testing::saveScreenshot(window, folder, "07_wifi_settings");

    window.navigation()->openConnectionList();
    QTest::mouseClick(
        list->listBoxConnection->viewport(), Qt::LeftButton, {},
        list->listBoxConnection->visualItemRect(list->listBoxConnection->item(0)).center());
    window.navigation()->openWifiSetup();
    QTest::mouseClick(window.wifi()->rectangleSetupStep3Get, Qt::LeftButton);
    QTest::qWaitFor([&] { return window.wifi()->wifiReadWait == 0; }, 10000);
    shell::testing::saveScreenshot(window, folder, "08_wifi_received");
    QTest::mouseClick(window.wifi()->radioButtonWifiModeClient, Qt::LeftButton, {}, QPoint(8, 8));
    QTest::keyClicks(window.wifi()->editWifiName, "HomeNet");
    shell::testing::saveScreenshot(window, folder, "09_wifi_client");

    window.navigation()->openResetPage();
    shell::testing::saveScreenshot(window, folder, "10_reset");
    QTest::mouseClick(window.factoryReset()->rectangleRestoreToFactory, Qt::LeftButton);
    window.navigation()->openAboutPage();
    shell::testing::saveScreenshot(window, folder, "11_about");
    QTextStream(stdout) << "questions: " << harness.questions.join(" / ") << '\n'
                        << "messages: " << harness.messages.join(" / ") << '\n';
    return 0;
}
