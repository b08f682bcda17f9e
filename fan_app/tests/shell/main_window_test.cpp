/*
 * Runs the main window against a small UDP fan on loopback, so that requests, taps and answers
 * travel as whole frames through real sockets. The environment carries the folders, hosts and port
 * to the window, which is why it is filled in before a window is built. Each test, and each data
 * row, gets a new fan and a new window. The fan only records until a test calls answer(), so the
 * window stays without a link by default. The lost-link test skips the socket and hands its frame
 * straight to the dispatcher, and the remaining tests compare texts and defaults at start-up.
 */
#include "protocol/frame.h"
#include "shell/main_window.h"
#include "shell/no_connection_overlay.h"
#include "shell/splash_page.h"
#include "texts/text_table.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr int kArrivalTimeoutMs = 5000;

Bytes toBytes(const QByteArray& datagram) {
    return Bytes(datagram.begin(), datagram.end());
}

// A fan on loopback that records what the window sends and can answer its sender.
struct FakeFan {
    QUdpSocket socket;
    std::vector<Bytes> received;
    QHostAddress lastSender;
    quint16 lastSenderPort = 0;

    FakeFan() {
        // Port 0 lets the system pick a free port, so runs side by side do not collide; init()
        // reads the number back and passes it on.
        socket.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            // One readyRead can stand for several datagrams, and the signal does not come again
            // while some are left unread, so the queue is emptied each time.
            while (socket.hasPendingDatagrams()) {
                QByteArray datagram(static_cast<int>(socket.pendingDatagramSize()), '\0');
                // The sender is overwritten with each datagram, so answer() replies to whoever
                // wrote last.
                socket.readDatagram(datagram.data(), datagram.size(), &lastSender, &lastSenderPort);
                received.push_back(toBytes(datagram));
            }
        });
    }
    // Compares whole frames, checksum included, and accepts a match at any place in the record, so
    // other traffic before or after does no harm.
    bool got(const Bytes& frame) const {
        return std::find(received.begin(), received.end(), frame) != received.end();
    }
    // Takes only the data bytes; buildFrame puts the rest of the frame around them. Call it after
    // a datagram has arrived, because until then there is no sender address and the port is 0.
    void answer(const Bytes& data) {
        const talso::protocol::Frame frame = talso::protocol::buildFrame(
            talso::protocol::kFunctionResponse, data, 0, talso::protocol::kDefaultDeviceId, {});
        socket.writeDatagram(reinterpret_cast<const char*>(frame.data()),
                             static_cast<qint64>(frame.size()), lastSender, lastSenderPort);
    }
};

} // namespace

using namespace talso;

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startUp_readsTheHomeSetAndShowsTheOverlay();
    void powerTap_sendsItsWriteToTheFanAndSwapsTheImagesAtOnce();
    void fanAnswer_hidesTheOverlayAndFillsTheHomePage();
    void silentFan_bringsTheOverlayBack();
    void startUp_givesEachControlItsText_data();
    void startUp_givesEachControlItsText();
    void startUp_setsTheSettingsPagesDefaults();
    void programVersion_showsMajorMinorRelease_data();
    void programVersion_showsMajorMinorRelease();

private:
    // Shared by all tests of the run and removed with this object, so files written by one test
    // are still there for the next.
    QTemporaryDir documents_;
    // Declared before the window, so that even without cleanup() the window would be destroyed
    // first.
    std::unique_ptr<FakeFan> fan_;
    std::unique_ptr<shell::MainWindow> window_;
};

void MainWindowTest::initTestCase() {
    QVERIFY(documents_.isValid());
    // Keeps the window's files in the temporary folder, away from the user's own documents.
    qputenv("TALSO_FAN_DOCUMENTS_DIR", documents_.path().toUtf8());
    // The splash page reads the language chosen in the drawer from here: none, so English.
    qputenv("TALSO_FAN_CONFIG_DIR", documents_.filePath("config").toUtf8());
    // Both the direct and the broadcast address stay within the loopback network, so no request
    // reaches a real fan.
    qputenv("TALSO_FAN_AP_HOST", "127.0.0.1");
    qputenv("TALSO_FAN_BROADCAST_HOST", "127.255.255.255");
    texts::setLanguageIndex(texts::LanguageEnglish);
}

void MainWindowTest::init() {
    fan_ = std::make_unique<FakeFan>();
    // The fan has to be bound by now, as its port is known only then, and the window must be built
    // after this line to find it.
    qputenv("TALSO_FAN_PORT", QByteArray::number(fan_->socket.localPort()));
    window_ = std::make_unique<shell::MainWindow>();
    // Messages are dropped, so none of them can hold up a test that does not expect one.
    window_->setMessageHandler([](const QString&) {});
    // The tests ask isVisible(), which is false for every child as long as the window itself is
    // not shown.
    window_->show();
}

void MainWindowTest::cleanup() {
    // The window goes first, so the fan it talks to is there until its end.
    window_.reset();
    fan_.reset();
}

void MainWindowTest::startUp_readsTheHomeSetAndShowsTheOverlay() {
    // FD FD 02, ID, no password, function 1 and the home read set, checksum.
    Bytes read = {0xFD, 0xFD, 0x02, 0x10};
    // The 0x10 before these bytes is the ID's length, 16 characters; the 0x00 after them is the
    // length of the empty password.
    for (char c : std::string_view("DEFAULT_DEVICEID"))
        read.push_back(static_cast<std::uint8_t>(c));
    for (std::uint8_t b : {0x00, 0x01, 0x01, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C,
                           0x0D, 0x0E, 0x02, 0x2E, 0x31})
        read.push_back(b);
    // The checksum adds up all bytes after FD FD and goes out low byte first. Here 0x02 and 0x10
    // give 18, the ID's letters 1185 and the remaining bytes 198: 1401 in all, or 0x0579, sent as
    // 79 05.
    read.push_back(0x79);
    read.push_back(0x05);
    // The request crosses a real socket, so it shows up only once the event loop has run.
    QTRY_VERIFY_WITH_TIMEOUT(fan_->got(read), kArrivalTimeoutMs);
    QCOMPARE(window_->windowTitle(), QString("Talso Fan"));
    QCOMPARE(window_->findChild<QLabel*>("Label_Top_location")->text(), QString("Home page"));
    QCOMPARE(window_->findChild<QLabel*>("Label_Firmware_Version")->text(),
             QString("Firmware version: --"));
    // The fan has recorded the request but answered nothing, so the window still counts as not
    // connected.
    QVERIFY(window_->findChild<QWidget*>("Rectangle_No_connection")->isVisible());
    QVERIFY(window_->findChild<QWidget*>("Layout_Home")->isVisible());
    for (const char* hidden :
         {"Layout_Sensors", "Layout_Modes", "Layout_Timers", "Layout_Engineer_Firmware",
          "Layout_Quick_setup_step_3", "Rectangle_minor"})
        QVERIFY2(!window_->findChild<QWidget*>(hidden)->isVisible(), hidden);
    QVERIFY(QFile::exists(documents_.filePath("Welo config.ini")));
}

void MainWindowTest::powerTap_sendsItsWriteToTheFanAndSwapsTheImagesAtOnce() {
    auto* off = window_->findChild<QWidget*>("Image_Button_power_off");
    auto* on = window_->findChild<QWidget*>("Image_Button_power_on");
    QTest::mouseClick(off, Qt::LeftButton);
    // Checked straight after the click with no event loop in between, so the images cannot have
    // waited for the fan's reply.
    QVERIFY(on->isVisible() && !off->isVisible());
    Bytes write = {0xFD, 0xFD, 0x02, 0x10};
    for (char c : std::string_view("DEFAULT_DEVICEID"))
        write.push_back(static_cast<std::uint8_t>(c));
    // No password, function 3 and the data 01 01, then the checksum as in the start-up test: 18 +
    // 1185 + 5 = 1208, or 0x04B8, sent as B8 04.
    for (std::uint8_t b : {0x00, 0x03, 0x01, 0x01, 0xB8, 0x04})
        write.push_back(b);
    QTRY_VERIFY_WITH_TIMEOUT(fan_->got(write), kArrivalTimeoutMs);
}

void MainWindowTest::fanAnswer_hidesTheOverlayAndFillsTheHomePage() {
    // The fan learns where to send its answer from the window's first request.
    QTRY_VERIFY_WITH_TIMEOUT(!fan_->received.empty(), kArrivalTimeoutMs);
    // Three values in one answer: 01 is 1, so the fan is on; FE 02 marks a two-byte value for 04,
    // low byte first, and E8 03 is 0x03E8, or 1000 RPM; 2E is 33, the humidity.
    fan_->answer({0x01, 0x01, 0xFE, 0x02, 0x04, 0xE8, 0x03, 0x2E, 33});
    auto* humidity = window_->findChild<QLabel*>("Label_humidity_value");
    // Only this label is waited for. The checks below read at once, since the same answer fills
    // them too.
    QTRY_COMPARE_WITH_TIMEOUT(humidity->text(), QString("33 %"), kArrivalTimeoutMs);
    QVERIFY(!window_->findChild<QWidget*>("Rectangle_No_connection")->isVisible());
    QVERIFY(window_->findChild<QWidget*>("Image_Button_power_on")->isVisible());
    QCOMPARE(window_->findChild<QLabel*>("Label_Speed_RPM")->text(),
             QString("Current speed: 1000 RPM"));
}

void MainWindowTest::silentFan_bringsTheOverlayBack() {
    // Handed over directly, so the overlay is gone when the call returns and the test needs no
    // waiting.
    window_->dispatcher().dispatch(protocol::buildFrame(
        protocol::kFunctionResponse, Bytes{0x2E, 40}, 0, protocol::kDefaultDeviceId, {}));
    auto* overlay = window_->findChild<QWidget*>("Rectangle_No_connection");
    QVERIFY(!overlay->isVisible());
    // Ten watchdog ticks without an answer declare the link lost.
    for (int tick = 0; tick < 12 && !overlay->isVisible(); ++tick)
        window_->watchdogTick();
    // The ticks are called by hand instead of waiting for a timer. The loop stops as soon as the
    // overlay shows and allows twelve ticks, two more than needed, so a link that is never
    // declared lost fails here instead of looping forever.
    QVERIFY(overlay->isVisible());
}

namespace {

// What a control shows: a label's or button's text, an edit's prompt, a list row's name.
QString shownText(const QWidget* control) {
    // The control's own type is tried first; only a control that is none of these is searched for
    // an inner label named "Text", as with the row ListBoxItem_default_connection.
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->placeholderText();
    if (const auto* name = control->findChild<QLabel*>("Text"))
        return name->text();
    // Matches no expected text, so a control of another kind fails with a readable message.
    return "<no text>";
}

} // namespace

void MainWindowTest::startUp_givesEachControlItsText_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    // Texts are compared exactly, so the leading space in " Disable", " Auto" and " Manual" is
    // part of what is expected.
    const std::pair<const char*, QString> rows[] = {
        {"Label_m_Engineer_firmware", "Firmware"},
        {"Label_Firmware_Date", "Firmware date: --"},
        {"Label_menu", "MENU"},
        {"Label_m_home", "Home page"},
        {"Label_m_Settings", "Settings"},
        {"Label_m_Sensors", "Sensors"},
        {"Label_m_Modes", "Modes"},
        {"Label_m_Timers", "Timers"},
        {"Label_m_Reset", "Setting reset"},
        {"Label_m_Connection", "Connection"},
        {"Label_m_List", "Connection list"},
        {"Label_m_wifi_setup", "Wi-Fi setup"},
        {"Label_m_Information", "About app"},
        {"Label_Speed_RPM", "Current speed: 0 RPM"},
        {"Label_Humidity_sensor_help", "Humidity sensor mode"},
        {"Label_Light_sensor_help", "Light sensor"},
        {"Label_Motion_sensor_help", "Motion sensor"},
        {"Label_Temperature_sensor", "Temperature sensor"},
        {"Label_External_switch", "External switch"},
        {"RadioButton_Humidity_sensor_disable", " Disable"},
        {"RadioButton_Humidity_sensor_auto", " Auto"},
        {"RadioButton_Humidity_sensor_manual", " Manual"},
        {"Label_24_hours_mode", "24 hours mode"},
        {"Label_Motion_light_speed", "Silent"},
        {"Label_Boost_speed", "Max"},
        {"Label_Silent_mode", "Do not disturb"},
        {"Label_Silent_mode_period", "Period"},
        {"Label_Silent_mode_current_time", "Current time"},
        {"Label_Interval_speed", "Interval ventilation"},
        {"Label_Turn_off_delay_timer", "Turn-off delay timer"},
        {"Label_Turn_on_delay_timer", "Turn-on delay timer"},
        {"RadioButton_turn_off_delay_timer_5_min", "5 min"},
        {"RadioButton_turn_off_delay_timer_15_min", "15 min"},
        {"RadioButton_turn_off_delay_timer_30_min", "30 min"},
        {"RadioButton_turn_off_delay_timer_60_min", "60 min"},
        {"RadioButton_Turn_on_delay_timer_2_min", "2 min"},
        {"RadioButton_Turn_on_delay_timer_5_min", "5 min"},
        {"RadioButton_Turn_on_delay_timer_0_min", "0 min (off)"},
        {"Label_name_conn", "Name"},
        {"Label_ID_device", "ID"},
        {"Label_cancel_add_conn", "Cancel"},
        {"Label_cancel_edit_conn", "Cancel"},
        {"Label_confirm_add_conn", "Add"},
        {"Label_confirm_edit_conn", "Save"},
        {"ListBoxItem_default_connection", "Default"},
        {"Label_Setup_step_1_next", "Next"},
        {"Label_Setup_step_2_next", "Next"},
        {"Label_wifi_mode", "Wi-Fi modes"},
        {"RadioButton_wifi_mode_access", "Access point"},
        {"RadioButton_wifi_mode_client", "Client"},
        {"Label_type_of_security", "Security modes"},
        {"Label_wifi_password", "Wi-Fi password"},
        {"Label_wifi_name", "Wi-Fi name"},
        {"Edit_wifi_name", "1 - 32 characters"},
        {"Label_IP_address", "IP address"},
        {"Label_Setup_step_3_Get", "Receive"},
        {"Label_Setup_step_3_apply", "Apply"},
        {"Label_Versio_of_program", "Version: " + shell::programVersion()},
        {"Label_Created_By", "Developed by: TALSO"},
        {"Label_Warning", "Warning!"},
        {"Label_no_connection", "No communication with the device! Check the Wi-Fi connection."},
        {"Label_Quick_setup_step_1",
         "Open the Wi-Fi settings of your mobile device and connect to the fan's own network: "
         "its name starts with \"FAN:\" and is shown on the fan's casing. Then return to the "
         "app and tap \"Next\"."},
        {"Label_Quick_setup_step_2",
         "Stay connected to the fan's network. Tap \"Next\" to open the fan's Wi-Fi settings: "
         "\"Receive\" reads the current settings, \"Apply\" sends the new ones to the fan."},
        {"Label_Restore_to_factory", "Reset to factory settings"},
    };
    // Each control is a row of its own: a wrong text is reported under the control's name and does
    // not stop the others from being checked.
    for (const auto& [control, text] : rows)
        QTest::newRow(control) << QString(control) << text;
}

void MainWindowTest::startUp_givesEachControlItsText() {
    QFETCH(QString, control);
    QFETCH(QString, text);
    // Several widgets may share a name, and all of them must show the text. An empty result is
    // refused first, because the loop below would then pass without checking anything.
    const QList<QWidget*> found = window_->findChildren<QWidget*>(control);
    QVERIFY2(!found.isEmpty(), qPrintable(control));
    for (const QWidget* widget : found)
        QCOMPARE(shownText(widget), text);
}

void MainWindowTest::startUp_setsTheSettingsPagesDefaults() {
    auto find = [this](const char* name) { return window_->findChild<QWidget*>(name); };
    const std::pair<const char*, const char*> times[] = {
        {"TimeEdit_Silent_mode_from", "23:00"},
        {"TimeEdit_Silent_mode_to", "06:00"},
        {"TimeEdit_Silent_mode_current_time", "14:20:00"},
    };
    for (const auto& [editor, text] : times) {
        auto* edit = qobject_cast<QAbstractSpinBox*>(find(editor));
        // The cast gives null both for a missing widget and for one of another type, so this check
        // comes before the text is read.
        QVERIFY2(edit, editor);
        // This is the text as displayed, so the format counts as well: the current time shows
        // seconds, the period's two ends do not.
        QCOMPARE(edit->text(), QString(text));
    }
    // These controls lie on pages that are not in view, where isVisible() would be false for all
    // of them; isHidden() tells whether the control itself was hidden.
    for (const char* hidden :
         {"ListBoxItem_Interval_speed", "ListBoxItem_Interval_speed_end", "Grid_Humidity_sensor"})
        QVERIFY2(find(hidden)->isHidden(), hidden);
    for (const char* shown : {"ListBoxItem_Silent_mode", "ListBoxItem_Silent_mode_end"})
        QVERIFY2(!find(shown)->isHidden(), shown);
    // isEnabled() is also false when a parent is disabled, so the check holds whether the control
    // or its container was switched off.
    for (const char* disabled :
         {"Label_Silent_mode_period", "TimeEdit_Silent_mode_from", "TimeEdit_Silent_mode_to",
          "Label_Silent_mode_current_time", "TimeEdit_Silent_mode_current_time",
          "TrackBar_Interval_speed", "Label_Interval_speed_value"})
        QVERIFY2(!find(disabled)->isEnabled(), disabled);
}

void MainWindowTest::programVersion_showsMajorMinorRelease_data() {
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("shown");
    QTest::newRow("three parts") << "1.0.0"
                                 << "1.0.0";
    // Only the first three parts are shown; with fewer than three, as in the last two rows, the
    // result is empty and not a shortened version.
    QTest::newRow("build number dropped") << "2.5.7.31"
                                          << "2.5.7";
    QTest::newRow("unreadable") << ""
                                << "";
    QTest::newRow("too short") << "3.1"
                               << "";
}

void MainWindowTest::programVersion_showsMajorMinorRelease() {
    QFETCH(QString, build);
    QFETCH(QString, shown);
    QCOMPARE(shell::programVersionFrom(build), shown);
    // The splash page shows the running program's own version, whatever build string the row
    // holds.
    shell::SplashPage splash;
    QCOMPARE(splash.findChild<QLabel*>("Label_Versio_of_program")->text(),
             "Version: " + shell::programVersion());
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
