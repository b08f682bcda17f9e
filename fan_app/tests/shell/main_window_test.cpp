#include "protocol/frame.h"
#include "shell/main_window.h"
#include "shell/no_connection_overlay.h"
#include "shell/start_page.h"
#include "shell/text_table.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr int kArrivalTimeoutMs = 5000;

Bytes ToBytes(const QByteArray& datagram) {
    return Bytes(datagram.begin(), datagram.end());
}

// A fan on loopback that records what the window sends and can answer its sender.
struct FakeFan {
    QUdpSocket socket;
    std::vector<Bytes> received;
    QHostAddress lastSender;
    quint16 lastSenderPort = 0;

    FakeFan() {
        socket.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            while (socket.hasPendingDatagrams()) {
                QByteArray datagram(static_cast<int>(socket.pendingDatagramSize()), '\0');
                socket.readDatagram(datagram.data(), datagram.size(), &lastSender, &lastSenderPort);
                received.push_back(ToBytes(datagram));
            }
        });
    }
    bool Got(const Bytes& frame) const {
        return std::find(received.begin(), received.end(), frame) != received.end();
    }
    void Answer(const Bytes& data) {
        const talso::protocol::Frame frame = talso::protocol::BuildFrame(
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
    void programVersion_showsMajorMinorRelease_data();
    void programVersion_showsMajorMinorRelease();

private:
    QTemporaryDir documents_;
    std::unique_ptr<FakeFan> fan_;
    std::unique_ptr<shell::TForm1> window_;
};

void MainWindowTest::initTestCase() {
    QVERIFY(documents_.isValid());
    qputenv("TALSO_FAN_DOCUMENTS_DIR", documents_.path().toUtf8());
    qputenv("TALSO_FAN_AP_HOST", "127.0.0.1");
    qputenv("TALSO_FAN_BROADCAST_HOST", "127.255.255.255");
    shell::SetLanguageIndex(shell::LanguageEnglish);
}

void MainWindowTest::init() {
    fan_ = std::make_unique<FakeFan>();
    qputenv("TALSO_FAN_PORT", QByteArray::number(fan_->socket.localPort()));
    window_ = std::make_unique<shell::TForm1>();
    window_->SetMessageHandler([](const QString&) {});
    window_->show();
}

void MainWindowTest::cleanup() {
    window_.reset();
    fan_.reset();
}

void MainWindowTest::startUp_readsTheHomeSetAndShowsTheOverlay() {
    // FD FD 02, ID, no password, function 1 and the home read set, checksum.
    Bytes read = {0xFD, 0xFD, 0x02, 0x10};
    for (char c : std::string_view("DEFAULT_DEVICEID"))
        read.push_back(static_cast<std::uint8_t>(c));
    for (std::uint8_t b : {0x00, 0x01, 0x01, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C,
                           0x0D, 0x0E, 0x02, 0x2E, 0x31})
        read.push_back(b);
    read.push_back(0x79);
    read.push_back(0x05);
    QTRY_VERIFY_WITH_TIMEOUT(fan_->Got(read), kArrivalTimeoutMs);
    QCOMPARE(window_->windowTitle(), QString("Talso Fan"));
    QCOMPARE(window_->findChild<QLabel*>("Label_Top_location")->text(), QString("Home page"));
    QCOMPARE(window_->findChild<QLabel*>("Label_Firmware_Version")->text(),
             QString("Firmware version: --"));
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
    QVERIFY(on->isVisible() && !off->isVisible());
    Bytes write = {0xFD, 0xFD, 0x02, 0x10};
    for (char c : std::string_view("DEFAULT_DEVICEID"))
        write.push_back(static_cast<std::uint8_t>(c));
    for (std::uint8_t b : {0x00, 0x03, 0x01, 0x01, 0xB8, 0x04})
        write.push_back(b);
    QTRY_VERIFY_WITH_TIMEOUT(fan_->Got(write), kArrivalTimeoutMs);
}

void MainWindowTest::fanAnswer_hidesTheOverlayAndFillsTheHomePage() {
    QTRY_VERIFY_WITH_TIMEOUT(!fan_->received.empty(), kArrivalTimeoutMs);
    fan_->Answer({0x01, 0x01, 0xFE, 0x02, 0x04, 0xE8, 0x03, 0x2E, 33});
    auto* humidity = window_->findChild<QLabel*>("Label_humidity_value");
    QTRY_COMPARE_WITH_TIMEOUT(humidity->text(), QString("33 %"), kArrivalTimeoutMs);
    QVERIFY(!window_->findChild<QWidget*>("Rectangle_No_connection")->isVisible());
    QVERIFY(window_->findChild<QWidget*>("Image_Button_power_on")->isVisible());
    QCOMPARE(window_->findChild<QLabel*>("Label_Speed_RPM")->text(),
             QString("Current speed: 1000 RPM"));
}

void MainWindowTest::silentFan_bringsTheOverlayBack() {
    window_->Dispatcher().Dispatch(protocol::BuildFrame(
        protocol::kFunctionResponse, Bytes{0x2E, 40}, 0, protocol::kDefaultDeviceId, {}));
    auto* overlay = window_->findChild<QWidget*>("Rectangle_No_connection");
    QVERIFY(!overlay->isVisible());
    // Ten watchdog ticks without an answer declare the link lost.
    for (int tick = 0; tick < 12 && !overlay->isVisible(); ++tick)
        window_->Timer1Timer();
    QVERIFY(overlay->isVisible());
}

void MainWindowTest::programVersion_showsMajorMinorRelease_data() {
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("shown");
    QTest::newRow("three parts") << "1.0.0"
                                 << "1.0.0";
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
    QCOMPARE(shell::ProgramVersionFrom(build), shown);
    shell::TForm2 splash;
    QCOMPARE(splash.findChild<QLabel*>("Label_Versio_of_program")->text(),
             "Version: " + shell::ProgramVersion());
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
