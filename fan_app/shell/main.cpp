#include "shell/main_window.h"
#include "shell/splash_page.h"

#include <QApplication>
#include <QPointer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.setApplicationName("Talso Fan");
    app.setApplicationVersion(talso::shell::programVersion());
    // Lets the desktop give the window its menu entry's name and icon (Wayland's app ID).
    app.setDesktopFileName(QStringLiteral(TALSO_FAN_DESKTOP_ID));

    auto* splash = new talso::shell::SplashPage;
    QPointer<talso::shell::MainWindow> mainWindow;
    QObject::connect(splash, &talso::shell::SplashPage::loadMainForm, [&] {
        mainWindow = new talso::shell::MainWindow;
        mainWindow->setAttribute(Qt::WA_DeleteOnClose);
        mainWindow->show();
        // The splash form ends once the main window exists.
        splash->deleteLater();
    });
    splash->show();
    return app.exec();
}
