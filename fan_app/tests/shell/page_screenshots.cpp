// Opens every page of the window in the language of the environment (LANG), against a simulated
// fan on loopback, and saves a picture of each. Run under Xvfb (not part of ctest):
// page_screenshots OUTPUT_FOLDER
#include "shell/drawer_menu.h"
#include "shell/navigation.h"
#include "shell/text_table.h"
#include "shell_harness.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>
#include <QtTest>

using namespace talso;

namespace {

void Save(shell::TForm1& window, const QDir& folder, const QString& name) {
    QTest::qWait(600);
    window.grab().save(folder.filePath(name + ".png"));
    QTextStream(stdout) << name << '\n';
}

void SettleDrawer(shell::Navigation& nav) {
    for (int i = 0; i < 3; ++i)
        nav.Menu()->FinishSlide();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: page_screenshots OUTPUT_FOLDER\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    shell::testing::ShellHarness harness;
    shell::ChooseLanguageFromSystem();
    harness.StartFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    shell::TForm1& window = harness.OpenWindow();
    shell::Navigation& nav = *window.navigation();
    SettleDrawer(nav);
    Save(window, folder, "01_home");
    nav.Image_main_menuClick();
    SettleDrawer(nav);
    Save(window, folder, "02_drawer_connection_group");
    nav.Rectangle_m_SettingsClick();
    Save(window, folder, "03_drawer_settings_group");
    nav.Rectangle_m_SensorsClick();
    SettleDrawer(nav);
    Save(window, folder, "04_sensors");
    nav.Rectangle_m_ModesClick();
    Save(window, folder, "05_modes");
    nav.Rectangle_m_TimersClick();
    Save(window, folder, "06_timers");
    nav.Rectangle_m_ResetClick();
    Save(window, folder, "07_reset");
    nav.Rectangle_m_ListClick();
    Save(window, folder, "08_list");
    nav.Rectangle_m_wifi_setupClick();
    Save(window, folder, "09_wifi_settings");
    nav.Rectangle_m_Engineer_firmwareClick();
    Save(window, folder, "10_firmware");
    nav.Rectanglem_m_InformationClick();
    Save(window, folder, "11_about");
    harness.CloseWindow();
    return 0;
}
