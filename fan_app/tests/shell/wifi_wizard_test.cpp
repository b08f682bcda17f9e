#include "protocol/parameters.h"
#include "screens/home_page.h"
#include "screens/widgets.h"
#include "shell/connection_page.h"
#include "shell/top_bar.h"
#include "shell/wifi_setup_page.h"
#include "shell/wifi_wizard.h"
#include "shell_harness.h"

#include "hex.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QtTest>

using namespace talso;
using protocol::testing::hex;
using shell::testing::ShellHarness;

namespace {

const protocol::Frame kWifiRead(protocol::WifiReadSet.begin(), protocol::WifiReadSet.end());

} // namespace

class WifiWizardTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void apply_sendsTheSettingsFrame_data();
    void apply_sendsTheSettingsFrame();
    void applyInAccessPointMode_switchesToTheDefaultConnection();
    void answeringNo_sendsNothingAndStaysOnThePage();
    void invalidSettings_showTheirMessageAndSendNothing();
    void receive_fillsThePageAndApplySendsTheReportedStaticAddress();
    void receiveWithoutAnswer_triesFiveTimesThenReportsFailure();
    void rows_followModeAndSecurity_data();
    void rows_followModeAndSecurity();
    void listBar_leadsThroughStepTwoToTheSettingsPage();
    void settingsPageReachedThroughTheSteps_showsTheOverlayWhenTheLinkIsLost();
    void password_isMaskedUntilRevealed();

private:
    shell::WifiSetupPage* page() const { return harness_->window().wifi(); }
    shell::WifiWizard* wizard() const { return harness_->window().wifiWizard(); }
    void openSettingsPage();
    void choose(bool accessPoint, int security, const QString& name, const QString& password);
    void apply() { QTest::mouseClick(page()->rectangleSetupStep3Apply, Qt::LeftButton); }

    std::unique_ptr<ShellHarness> harness_;
};

void WifiWizardTest::init() {
    harness_ = std::make_unique<ShellHarness>();
}

void WifiWizardTest::cleanup() {
    harness_.reset();
}

void WifiWizardTest::openSettingsPage() {
    harness_->openWindow();
    harness_->showPage(page());
    wizard()->resetSettingsPage();
    QVERIFY(harness_->outboxDrained());
}

void WifiWizardTest::choose(bool accessPoint, int security, const QString& name,
                            const QString& password) {
    QTest::mouseClick(accessPoint ? page()->radioButtonWifiModeAccess
                                  : page()->radioButtonWifiModeClient,
                      Qt::LeftButton, {}, QPoint(8, 8));
    page()->comboEditTypeOfSecurity->setCurrentIndex(security);
    QTest::keyClicks(page()->editWifiName, name);
    QTest::keyClicks(page()->editWifiPassword, password);
}

void WifiWizardTest::apply_sendsTheSettingsFrame_data() {
    QTest::addColumn<bool>("accessPoint");
    QTest::addColumn<int>("security");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("data");
    QTest::newRow("client, empty password") << false << 3 << "abc"
                                            << ""
                                            << "94 01 FE 03 95 61 62 63 FE 00 96 9B 01 A0 00";
    QTest::newRow("client with password")
        << false << 3 << "abc"
        << "pass word"
        << "94 01 FE 03 95 61 62 63 FE 09 96 70 61 73 73 20 77 6F 72 64 9B 01 A0 00";
    QTest::newRow("access point, open")
        << true << 0 << ""
        << ""
        << "94 02 9B 01 99 00 FE 04 9C C0 A8 04 01 FE 04 9D FF FF FF 00 A0 00";
    QTest::newRow("access point, WPA PSK") << true << 1 << ""
                                           << "12345678"
                                           << "94 02 9B 01 99 01 FE 08 96 31 32 33 34 35 36 37 38 "
                                              "FE 04 9C C0 A8 04 01 FE 04 9D FF FF FF 00 A0 00";
}

void WifiWizardTest::apply_sendsTheSettingsFrame() {
    QFETCH(bool, accessPoint);
    QFETCH(int, security);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, data);
    harness_->startFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    openSettingsPage();
    choose(accessPoint, security, name, password);
    apply();
    QCOMPARE(harness_->questions, QStringList{"Apply the new settings?"});
    QVERIFY(harness_->window().home()->isVisible());
    QVERIFY(!page()->isVisible());
    QVERIFY(harness_->waitForRequest(protocol::kFunctionWrite, hex(data.toStdString())));
}

void WifiWizardTest::applyInAccessPointMode_switchesToTheDefaultConnection() {
    harness_->writeSettingsFile(
        shell::testing::settingsBytes(1, {{"Kitchen", "0123456789ABCDEF"}}));
    openSettingsPage();
    auto& status = harness_->window().link().status();
    choose(true, 3, {}, "12345678");
    apply();
    QCOMPARE(harness_->window().connectionList()->listBoxConnection->currentRow(), 0);
    QCOMPARE(status.silenceTicks.load(), std::uint8_t{0});
    QVERIFY(harness_->find("Rectangle_No_connection")->isVisible());
    // The network the fan opens carries the ID of the fan that was set up.
    QCOMPARE(harness_->messages,
             QStringList{"    Setup is successfully completed! Connect to the Wi-Fi network "
                         "\"FAN: 0123456789ABCDEF\" indicated on the fan casing using the "
                         "system menu of the mobile device."});
    QCOMPARE(harness_->settingsFile(),
             shell::testing::settingsBytes(0, {{"Kitchen", "0123456789ABCDEF"}}));
}

void WifiWizardTest::answeringNo_sendsNothingAndStaysOnThePage() {
    openSettingsPage();
    harness_->answerYes = false;
    choose(false, 3, "abc", "");
    apply();
    QCOMPARE(harness_->questions.size(), 1);
    QVERIFY(!harness_->window().link().sendPending());
    QVERIFY(page()->isVisible());
    QCOMPARE(harness_->window().link().status().silenceTicks.load(), std::uint8_t{0});
}

void WifiWizardTest::invalidSettings_showTheirMessageAndSendNothing() {
    openSettingsPage();
    choose(true, 1, {}, "1234567");
    apply();
    QCOMPARE(harness_->messages,
             QStringList{"    Incorrect Wi-Fi password! It should contain 8 - 64 characters!"});
    QVERIFY(harness_->questions.isEmpty());
    QVERIFY(!harness_->window().link().sendPending());
    QVERIFY(page()->isVisible());
}

void WifiWizardTest::receive_fillsThePageAndApplySendsTheReportedStaticAddress() {
    auto& fan = harness_->startFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    fan.model().setValue(protocol::param::kWifiMode, {1});
    fan.model().setValue(protocol::param::kWifiName, {'n', 'e', 't'});
    fan.model().setValue(protocol::param::kWifiPassword, {});
    fan.model().setValue(protocol::param::kIpAssignment, {0});
    fan.model().setValue(protocol::param::kStaticIp, {10, 0, 0, 9});
    openSettingsPage();
    QTest::mouseClick(page()->rectangleSetupStep3Get, Qt::LeftButton);
    QCOMPARE(page()->wifiReadWait, std::uint8_t{1});
    QVERIFY(harness_->find("Image_animation_Wait")->isVisible());
    QVERIFY(QTest::qWaitFor([this] { return page()->wifiReadWait == 0; },
                            shell::testing::kArrivalTimeoutMs));
    QVERIFY(!harness_->find("Rectangle_minor")->isVisible());
    QVERIFY(!page()->timerCancelWait.isActive());
    QVERIFY(page()->radioButtonWifiModeClient->isChecked());
    QCOMPARE(page()->editWifiName->text(), QString("net"));
    QVERIFY(page()->listBoxItemWifiName->isVisible());
    QVERIFY(page()->listBoxItemWifiPassword->isVisible());
    QVERIFY(!page()->listBoxItemIpAddress->isVisible());
    QVERIFY(harness_->outboxDrained());
    apply();
    QVERIFY(harness_->waitForRequest(
        protocol::kFunctionWrite, hex("94 01 FE 03 95 6E 65 74 FE 00 96 9B 00 FE 04 9C 0A 00 00 09 "
                                      "FE 04 9D FF FF FF 00 A0 00")));
}

void WifiWizardTest::receiveWithoutAnswer_triesFiveTimesThenReportsFailure() {
    auto& fan = harness_->startFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    simulator::FaultOptions silent;
    silent.drop = 1.0;
    fan.setFaults(silent);
    openSettingsPage();
    QTest::mouseClick(page()->rectangleSetupStep3Get, Qt::LeftButton);
    page()->timerCancelWait.stop();
    const auto reads = [this] {
        return std::count_if(harness_->requests.begin(), harness_->requests.end(),
                             [](const auto& r) { return r.data == kWifiRead; });
    };
    for (int tick = 1; tick <= 4; ++tick) {
        QVERIFY(
            QTest::qWaitFor([&] { return reads() == tick; }, shell::testing::kArrivalTimeoutMs));
        wizard()->onCancelWaitTimeout();
        QVERIFY(harness_->messages.isEmpty());
    }
    QVERIFY(QTest::qWaitFor([&] { return reads() == 5; }, shell::testing::kArrivalTimeoutMs));
    wizard()->onCancelWaitTimeout();
    QCOMPARE(harness_->messages, QStringList{"Failure! Try again."});
    QCOMPARE(page()->wifiReadWait, std::uint8_t{0});
    QVERIFY(!harness_->find("Rectangle_minor")->isVisible());
    QVERIFY(!harness_->window().link().sendPending());
}

void WifiWizardTest::rows_followModeAndSecurity_data() {
    QTest::addColumn<bool>("accessPoint");
    QTest::addColumn<int>("security");
    QTest::addColumn<bool>("nameRow");
    QTest::addColumn<bool>("securityRow");
    QTest::addColumn<bool>("passwordRow");
    QTest::addColumn<QString>("prompt");
    QTest::newRow("access point, WPA2")
        << true << 2 << false << true << true << "8 - 64 characters";
    QTest::newRow("access point, open")
        << true << 0 << false << true << false << "8 - 64 characters";
    QTest::newRow("client") << false << 3 << true << false << true << "0 - 64 characters";
    QTest::newRow("client, open reported")
        << false << 0 << true << false << true << "0 - 64 characters";
}

void WifiWizardTest::rows_followModeAndSecurity() {
    QFETCH(bool, accessPoint);
    QFETCH(int, security);
    QFETCH(bool, nameRow);
    QFETCH(bool, securityRow);
    QFETCH(bool, passwordRow);
    QFETCH(QString, prompt);
    openSettingsPage();
    choose(accessPoint, security, {}, {});
    QCOMPARE(page()->listBoxItemWifiName->isVisible(), nameRow);
    QCOMPARE(page()->listBoxItemTypeOfSecurity->isVisible(), securityRow);
    QCOMPARE(page()->listBoxItemWifiPassword->isVisible(), passwordRow);
    QCOMPARE(page()->editWifiPassword->placeholderText(), prompt);
    QVERIFY(!page()->listBoxItemIpAddress->isVisible());
    QVERIFY(!page()->listBoxItemIpAddressEnd->isVisible());
}

void WifiWizardTest::listBar_leadsThroughStepTwoToTheSettingsPage() {
    harness_->openWindow();
    auto* list = harness_->window().connectionList();
    harness_->showPage(list);
    page()->radioButtonWifiModeClient->setChecked(true);
    QTest::mouseClick(list->rectangleListConnectionBottom, Qt::LeftButton, {}, QPoint(2, 2));
    auto* step2 = harness_->find("Layout_Quick_setup_step_2");
    QVERIFY(step2->isVisible());
    QVERIFY(list->isVisible());
    QVERIFY(harness_->window().topBar()->imageMainBack->isVisible());
    QVERIFY(!harness_->window().topBar()->imageMainMenu->isVisible());
    QTest::mouseClick(harness_->find("Rectangle_Setup_step_2_bottom"), Qt::LeftButton);
    QVERIFY(!step2->isVisible());
    QVERIFY(page()->isVisible());
    QVERIFY(page()->radioButtonWifiModeAccess->isChecked());
    QCOMPARE(page()->comboEditTypeOfSecurity->currentText(), QString("WPA/WPA2 PSK"));
    QCOMPARE(page()->comboEditTypeIpAddress->currentText(), QString("DHCP"));
    QVERIFY(harness_->find("Rectangle_No_connection")->isVisible());
}

void WifiWizardTest::settingsPageReachedThroughTheSteps_showsTheOverlayWhenTheLinkIsLost() {
    harness_->openWindow();
    auto* list = harness_->window().connectionList();
    harness_->showPage(list);
    // One answer, as the link hands it over, and then silence.
    auto& window = harness_->window();
    window.link().status().noteReply(window.dispatcher().dispatch(protocol::buildFrame(
        protocol::kFunctionResponse, hex("2E 28"), 0, protocol::kDefaultDeviceId, {})));
    QTest::mouseClick(list->rectangleListConnectionBottom, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseClick(harness_->find("Rectangle_Setup_step_2_bottom"), Qt::LeftButton);
    QVERIFY(page()->isVisible());
    auto* overlay = harness_->find("Rectangle_No_connection");
    QVERIFY(!overlay->isVisible());
    for (int tick = 0; tick < 11; ++tick)
        harness_->window().watchdogTick();
    QVERIFY(overlay->isVisible());
}

void WifiWizardTest::password_isMaskedUntilRevealed() {
    openSettingsPage();
    QCOMPARE(page()->editWifiPassword->echoMode(), QLineEdit::Password);
    page()->actionRevealWifiPassword->trigger();
    QCOMPARE(page()->editWifiPassword->echoMode(), QLineEdit::Normal);
    page()->actionRevealWifiPassword->trigger();
    QCOMPARE(page()->editWifiPassword->echoMode(), QLineEdit::Password);
}

QTEST_MAIN(WifiWizardTest)
#include "wifi_wizard_test.moc"
