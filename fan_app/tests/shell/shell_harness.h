#pragma once

#include "protocol/frame.h"
#include "shell/main_window.h"
#include "simulator/fan_simulator.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace talso::shell {
class Navigation;
}

namespace talso::shell::testing {

inline constexpr int kArrivalTimeoutMs = 5000;

// A request as a simulated fan received it.
struct Request {
    std::uint8_t function = 0;
    std::string deviceId;
    protocol::Frame data;
};

// The main window on loopback: settings in a temporary Documents folder, the access point and
// broadcast overrides pointed at 127.0.0.1 / 127.255.255.255, simulated fans on one port, and
// message boxes recorded (questions answered with `answerYes`) unless `realDialogs` keeps the
// window's own dialogs.
class ShellHarness {
public:
    ShellHarness();
    ~ShellHarness();

    // A simulated fan on address (and the loopback broadcast), started before openWindow().
    simulator::FanSimulator& startFan(const char* address, const std::string& deviceId,
                                      std::uint16_t deviceType = 6);
    MainWindow& openWindow();
    void closeWindow();
    MainWindow& window() { return *window_; }
    // Makes a page the visible one, as the drawer menu does, so taps land on it.
    void showPage(QWidget* page);

    template <typename T = QWidget> T* find(const char* objectName) const {
        return window_->findChild<T*>(QString::fromLatin1(objectName));
    }

    // Waits until the send role has taken whatever the window queued.
    bool outboxDrained() const;
    // True once a fan received a request with this function and data area.
    bool waitForRequest(std::uint8_t function, const protocol::Frame& data) const;
    bool received(std::uint8_t function, const protocol::Frame& data) const;

    QByteArray settingsFile() const;
    void writeSettingsFile(const QByteArray& bytes) const;
    QString settingsPath() const;

    QStringList messages;
    QStringList questions;
    bool answerYes = true;
    bool realDialogs = false;
    std::vector<Request> requests;

private:
    QTemporaryDir documents_;
    quint16 port_ = 0;
    std::vector<std::unique_ptr<simulator::FanSimulator>> fans_;
    std::unique_ptr<MainWindow> window_;
};

// What every named widget of the window says: "NAME.text" of labels and buttons,
// "NAME.placeholderText" of edits, "NAME.accessibleName" where one is set.
std::map<QString, QString> namedTexts(QWidget& window);

// Runs the drawer's slides to their end instead of waiting for them.
void settleDrawer(Navigation& nav);

// For the screenshot walks: lets the window settle, saves it as NAME.png and prints NAME.
void saveScreenshot(QWidget& window, const QString& folder, const QString& name);

// The settings file a list of fans gives: BOM, CR LF, one section per fan.
QByteArray settingsBytes(int chosen, const std::vector<std::pair<QString, QString>>& fans);

} // namespace talso::shell::testing
