// Talso_Fan with the first design's link (three sleeping threads) in place of its own, as the
// baseline that fan_app_process measures. It takes the same loopback overrides; the window's
// own link polls a local port nobody answers, the literal link talks to TALSO_FAN_PORT.

#include "literal_link.h"
#include "shell/main_window.h"
#include "shell/splash_page.h"

#include <QApplication>
#include <QPointer>
#include <QUdpSocket>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[]) {
    const QByteArray fanPort = qgetenv("TALSO_FAN_PORT");
    // A benchmark only: it never goes near a real fan.
    if (qgetenv("TALSO_FAN_AP_HOST") != "127.0.0.1" ||
        !qgetenv("TALSO_FAN_BROADCAST_HOST").startsWith("127.") || fanPort.isEmpty()) {
        std::fprintf(stderr, "set TALSO_FAN_AP_HOST=127.0.0.1, TALSO_FAN_BROADCAST_HOST=127.x.x.x "
                             "and TALSO_FAN_PORT\n");
        return 2;
    }
    QApplication app(argc, argv);
    QUdpSocket deadEnd;
    deadEnd.bind(QHostAddress::LocalHost, 0);
    qputenv("TALSO_FAN_PORT", QByteArray::number(deadEnd.localPort()));

    auto* splash = new talso::shell::SplashPage;
    QPointer<talso::shell::MainWindow> mainWindow;
    std::unique_ptr<talso::bench::LiteralLink> link;
    QObject::connect(splash, &talso::shell::SplashPage::loadMainForm, [&] {
        mainWindow = new talso::shell::MainWindow;
        mainWindow->show();
        link = std::make_unique<talso::bench::LiteralLink>(
            mainWindow, static_cast<std::uint16_t>(fanPort.toUInt()),
            [&](const talso::protocol::Frame& frame) {
                mainWindow->link().status().noteReply(mainWindow->dispatcher().dispatch(frame));
            });
        link->start();
        splash->deleteLater();
    });
    splash->show();
    const int result = app.exec();
    link.reset();
    delete mainWindow;
    return result;
}
