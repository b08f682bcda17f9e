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
    harness.StartFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    harness.StartFan("127.0.0.2", "00AA00AA00AA00AA");
    harness.StartFan("127.0.0.3", "11BB11BB11BB11BB");
    shell::MainWindow& window = harness.OpenWindow();
    shell::ConnectionListPage* list = window.connectionList();
    window.navigation()->OpenConnectionList();
    shell::testing::SaveScreenshot(window, folder, "01_list_default");

    QTest::mouseClick(list->Image_Add, Qt::LeftButton);
    QTest::keyClicks(list->Rectangle_add_edit_conn->Edit_name_conn, "Kitchen");
    QTest::keyClicks(list->Rectangle_add_edit_conn->Edit_ID_device, "3a-z0123456789abcd");
    shell::testing::SaveScreenshot(window, folder, "02_add_dialog");
    QTest::mouseClick(list->Rectangle_add_edit_conn->Rectangle_confirm_add_conn, Qt::LeftButton);
    shell::testing::SaveScreenshot(window, folder, "03_list_with_kitchen");

    QTest::mouseClick(list->Image_search, Qt::LeftButton);
    shell::testing::SaveScreenshot(window, folder, "04_searching");
    QTest::qWaitFor([list] { return !list->Discovery().Active(); }, 10000);
    shell::testing::SaveScreenshot(window, folder, "05_search_done");
    QTextStream(stdout) << "messages: " << harness.messages.join(" / ") << '\n';

    QTest::mouseClick(list->Rectangle_List_connection_bottom, Qt::LeftButton, {}, QPoint(2, 2));
    shell::testing::SaveScreenshot(window, folder, "06_wifi_step_2");
    QTest::mouseClick(window.wifiStep2()->findChild<QWidget*>("Rectangle_Setup_step_2_bottom"),
                      Qt::LeftButton);
    shell::testing::SaveScreenshot(window, folder, "07_wifi_settings");

    window.navigation()->OpenConnectionList();
    QTest::mouseClick(
        list->ListBox_Connection->viewport(), Qt::LeftButton, {},
        list->ListBox_Connection->visualItemRect(list->ListBox_Connection->item(0)).center());
    window.navigation()->OpenWifiSetup();
    QTest::mouseClick(window.wifi()->Rectangle_Setup_step_3_Get, Qt::LeftButton);
    QTest::qWaitFor([&] { return window.wifi()->WifiReadWait == 0; }, 10000);
    shell::testing::SaveScreenshot(window, folder, "08_wifi_received");
    QTest::mouseClick(window.wifi()->RadioButton_wifi_mode_client, Qt::LeftButton, {},
                      QPoint(8, 8));
    QTest::keyClicks(window.wifi()->Edit_wifi_name, "HomeNet");
    shell::testing::SaveScreenshot(window, folder, "09_wifi_client");

    window.navigation()->OpenResetPage();
    shell::testing::SaveScreenshot(window, folder, "10_reset");
    QTest::mouseClick(window.factoryReset()->Rectangle_Restore_to_factory, Qt::LeftButton);
    window.navigation()->OpenAboutPage();
    shell::testing::SaveScreenshot(window, folder, "11_about");
    QTextStream(stdout) << "questions: " << harness.questions.join(" / ") << '\n'
                        << "messages: " << harness.messages.join(" / ") << '\n';
    return 0;
}
