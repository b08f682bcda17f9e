// Opens every page of the window in the language of the environment (LANG), against a simulated
// fan on loopback, and saves a picture of each. Run under Xvfb (not part of ctest):
// page_screenshots OUTPUT_FOLDER
#include "shell/navigation.h"
#include "shell/text_table.h"
#include "shell_harness.h"

#include <QApplication>
#include <QTextStream>
#include <QtTest>

using namespace talso;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: page_screenshots OUTPUT_FOLDER\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    shell::testing::ShellHarness harness;
    shell::ChooseLanguageFromSystem();
    harness.StartFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    shell::TForm1& window = harness.OpenWindow();
    shell::Navigation& nav = *window.navigation();
    shell::testing::SettleDrawer(nav);
    shell::testing::SaveScreenshot(window, folder, "01_home");
    nav.Image_main_menuClick();
    shell::testing::SettleDrawer(nav);
    shell::testing::SaveScreenshot(window, folder, "02_drawer_connection_group");
    nav.Rectangle_m_SettingsClick();
    shell::testing::SaveScreenshot(window, folder, "03_drawer_settings_group");
    nav.Rectangle_m_SensorsClick();
    shell::testing::SettleDrawer(nav);
    shell::testing::SaveScreenshot(window, folder, "04_sensors");
    nav.Rectangle_m_ModesClick();
    shell::testing::SaveScreenshot(window, folder, "05_modes");
    nav.Rectangle_m_TimersClick();
    shell::testing::SaveScreenshot(window, folder, "06_timers");
    nav.Rectangle_m_ResetClick();
    shell::testing::SaveScreenshot(window, folder, "07_reset");
    nav.Rectangle_m_ListClick();
    shell::testing::SaveScreenshot(window, folder, "08_list");
    nav.Rectangle_m_wifi_setupClick();
    shell::testing::SaveScreenshot(window, folder, "09_wifi_settings");
    nav.Rectangle_m_Engineer_firmwareClick();
    shell::testing::SaveScreenshot(window, folder, "10_firmware");
    nav.Rectanglem_m_InformationClick();
    shell::testing::SaveScreenshot(window, folder, "11_about");
    harness.CloseWindow();
    return 0;
}
