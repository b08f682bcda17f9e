#include "shell/main_window.h"
#include "shell/start_page.h"

#include <QApplication>
#include <QPointer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.setApplicationName("Talso Fan");
    app.setApplicationVersion(talso::shell::ProgramVersion());
    // Lets the desktop give the window its menu entry's name and icon (Wayland's app ID).
    app.setDesktopFileName(QStringLiteral(TALSO_FAN_DESKTOP_ID));

    auto* splash = new talso::shell::TForm2;
    QPointer<talso::shell::TForm1> mainWindow;
    QObject::connect(splash, &talso::shell::TForm2::loadMainForm, [&] {
        mainWindow = new talso::shell::TForm1;
        mainWindow->setAttribute(Qt::WA_DeleteOnClose);
        mainWindow->show();
        // The splash form ends once the main window exists.
        splash->deleteLater();
    });
    splash->show();
    return app.exec();
}
