/*
 * Runs the window against simulated fans on loopback within the test's own process and records
 * what the two exchange. The constructor points the app at a temporary folder and at loopback
 * through environment variables; startFan adds fans whose requests are collected, and openWindow
 * passes on their port and collects messages and questions. Fans are normally started before the
 * window, which gets its port when it opens. The waiting methods keep the event loop running until
 * their condition holds or kArrivalTimeoutMs has passed.
 */
#include "shell_harness.h"

#include "shell/drawer_menu.h"
#include "shell/navigation.h"
#include "texts/text_table.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTextStream>
#include <QUdpSocket>
#include <QtTest>

namespace talso::shell::testing {

// Environment variables belong to the process, so a new harness takes them over from the one
// before it.
ShellHarness::ShellHarness() {
    QVERIFY(documents_.isValid());
    qputenv("TALSO_FAN_DOCUMENTS_DIR", documents_.path().toUtf8());
    // The window's own preferences (the language chosen in the drawer) stay in the test's folder.
    qputenv("TALSO_FAN_CONFIG_DIR", documents_.filePath("config").toUtf8());
    qputenv("TALSO_FAN_AP_HOST", "127.0.0.1");
    qputenv("TALSO_FAN_BROADCAST_HOST", "127.255.255.255");
    // A test that wants another language has to choose it after this, or the choice is
    // overwritten.
    texts::setLanguageIndex(texts::LanguageEnglish);
}

ShellHarness::~ShellHarness() {
    // The window goes first, while the fans and the temporary folder it works with still exist.
    closeWindow();
}

simulator::FanSimulator& ShellHarness::startFan(const char* address, const std::string& deviceId,
                                                std::uint16_t deviceType) {
    simulator::FanConfig config;
    config.deviceId = deviceId;
    config.deviceType = deviceType;
    auto fan = std::make_unique<simulator::FanSimulator>(config);
    const bool started =
        fan->start(QHostAddress(QString::fromLatin1(address)), port_, false, false);
    if (!started)
        qWarning() << "fan did not start:" << fan->errorString();
    port_ = fan->port();
    QObject::connect(fan.get(), &simulator::FanSimulator::requestHandled,
                     [this](const QByteArray& request, const QByteArray&) {
                         // The recorded parts are copied out of this local frame, which ends with
                         // the call. Requests that don't parse as a frame are not recorded.
                         const protocol::Frame bytes(request.begin(), request.end());
                         if (const auto view = protocol::parseFrame(bytes))
                             requests.push_back(
                                 {view->function,
                                  std::string(view->deviceId.begin(), view->deviceId.end()),
                                  protocol::Frame(view->data.begin(), view->data.end())});
                     });
    // The vector holds pointers, so references returned for earlier fans stay good when it grows.
    fans_.push_back(std::move(fan));
    return *fans_.back();
}

MainWindow& ShellHarness::openWindow() {
    if (port_ == 0) {
        // No fan: any free port nobody listens on.
        QUdpSocket probe;
        // Binding to port 0 makes the system choose; the socket closes with the block and leaves
        // the port free. A fan started later takes this same port.
        probe.bind(QHostAddress::LocalHost, 0);
        port_ = probe.localPort();
    }
    qputenv("TALSO_FAN_PORT", QByteArray::number(port_));
    window_ = std::make_unique<MainWindow>();
    // With real dialogs no handlers are set, so messages and questions stay empty.
    if (realDialogs) {
        window_->show();
        return *window_;
    }
    window_->setMessageHandler([this](const QString& text) { messages << text; });
    window_->setConfirmHandler([this](const QString& text, std::function<void()> onYes) {
        questions << text;
        // Read when the question comes, so a test can change the answer between questions.
        if (answerYes)
            onYes();
    });
    window_->show();
    return *window_;
}

// Switches pages without the drawer: hides the page's siblings, then tells the link which page
// shows. A page that navigation doesn't know is shown, but the link isn't told.
void ShellHarness::showPage(QWidget* page) {
    for (QWidget* sibling :
         page->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        sibling->setVisible(sibling == page);
    for (int shown = 0; shown < link::kPageCount; ++shown)
        if (window_->navigation()->pageWidget(static_cast<link::Page>(shown)) == page)
            window_->link().setVisiblePage(static_cast<link::Page>(shown));
}

void ShellHarness::closeWindow() {
    window_.reset();
}

bool ShellHarness::outboxDrained() const {
    return QTest::qWaitFor([this] { return !window_->link().sendPending(); }, kArrivalTimeoutMs);
}

// Looks through the requests of all fans since the harness began; the data has to match in full,
// so {0x01, 0x01} doesn't match a longer frame that starts with it.
bool ShellHarness::received(std::uint8_t function, const protocol::Frame& data) const {
    return std::any_of(requests.begin(), requests.end(), [&](const Request& request) {
        return request.function == function && request.data == data;
    });
}

bool ShellHarness::waitForRequest(std::uint8_t function, const protocol::Frame& data) const {
    return QTest::qWaitFor([&] { return received(function, data); }, kArrivalTimeoutMs);
}

QString ShellHarness::settingsPath() const {
    return documents_.filePath("Welo config.ini");
}

// Gives the same empty result for a file that can't be opened and for an empty one.
QByteArray ShellHarness::settingsFile() const {
    QFile file(settingsPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void ShellHarness::writeSettingsFile(const QByteArray& bytes) const {
    QFile file(settingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The amount written is one more than the fans given: for two fans it says 3, followed by the
// sections [1] and [2].
QByteArray settingsBytes(int chosen, const std::vector<std::pair<QString, QString>>& fans) {
    QByteArray out("\xEF\xBB\xBF[Parameters]\r\nChosen number of connection=");
    out += QByteArray::number(chosen) +
           "\r\nAmount of connections=" + QByteArray::number(static_cast<int>(fans.size()) + 1) +
           "\r\n\r\n";
    int section = 0;
    for (const auto& [name, id] : fans)
        out += "[" + QByteArray::number(++section) + "]\r\nName of connection=" + name.toUtf8() +
               "\r\nDevice ID=" + id.toUtf8() + "\r\n\r\n";
    return out;
}

// Keys join object name and property, as in "Label_Boost_speed.text". Widgets without a name are
// left out, and of several with one name the last stays.
std::map<QString, QString> namedTexts(QWidget& window) {
    std::map<QString, QString> texts;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        const QString name = widget->objectName();
        if (name.isEmpty())
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts[name + ".text"] = label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts[name + ".text"] = button->text();
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            texts[name + ".placeholderText"] = edit->placeholderText();
        if (!widget->accessibleName().isEmpty())
            texts[name + ".accessibleName"] = widget->accessibleName();
    }
    return texts;
}

void settleDrawer(Navigation& nav) {
    for (int i = 0; i < 3; ++i)
        nav.menu()->finishSlide();
}

void saveScreenshot(QWidget& window, const QString& folder, const QString& name) {
    // The wait keeps the event loop running, so pending layout and painting finish before the
    // picture is taken. The folder has to exist, as saving doesn't create it.
    QTest::qWait(300);
    window.grab().save(QDir(folder).filePath(name + ".png"));
    QTextStream(stdout) << name << '\n';
}

} // namespace talso::shell::testing
