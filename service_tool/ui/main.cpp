#include "backends/backends.h"
#include "ui/carbon_style.h"
#include "ui/main_window.h"
#include "ui/user_dialogs.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The caption of the application's error boxes.
    QApplication::setApplicationName(QStringLiteral("Kiv_Tarvo_SW"));
    // Lets the desktop give the window its menu entry's name and icon (Wayland's app ID).
    QApplication::setDesktopFileName(QStringLiteral(KIV_TARVO_DESKTOP_ID));
    kiv::ui::applyCarbonStyle(app);

    kiv::ui::MainWindow form1(kiv::makeBridgeBackendFromEnvironment(),
                              std::make_unique<kiv::ui::QtUserDialogs>());
    form1.show();
    return app.exec();
}
