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
using protocol::testing::Hex;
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
    shell::WifiSetupPage* Page() const { return harness_->Window().wifi(); }
    shell::WifiWizard* Wizard() const { return harness_->Window().wifiWizard(); }
    void OpenSettingsPage();
    void Choose(bool accessPoint, int security, const QString& name, const QString& password);
    void Apply() { QTest::mouseClick(Page()->Rectangle_Setup_step_3_Apply, Qt::LeftButton); }

    std::unique_ptr<ShellHarness> harness_;
};

void WifiWizardTest::init() {
    harness_ = std::make_unique<ShellHarness>();
}

void WifiWizardTest::cleanup() {
    harness_.reset();
}

void WifiWizardTest::OpenSettingsPage() {
    harness_->OpenWindow();
    harness_->ShowPage(Page());
    Wizard()->ResetSettingsPage();
    QVERIFY(harness_->OutboxDrained());
}

void WifiWizardTest::Choose(bool accessPoint, int security, const QString& name,
                            const QString& password) {
    QTest::mouseClick(accessPoint ? Page()->RadioButton_wifi_mode_access
                                  : Page()->RadioButton_wifi_mode_client,
                      Qt::LeftButton, {}, QPoint(8, 8));
    Page()->ComboEdit_type_of_security->setCurrentIndex(security);
    QTest::keyClicks(Page()->Edit_wifi_name, name);
    QTest::keyClicks(Page()->Edit_wifi_password, password);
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
    harness_->StartFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    OpenSettingsPage();
    Choose(accessPoint, security, name, password);
    Apply();
    QCOMPARE(harness_->questions, QStringList{"Apply the new settings?"});
    QVERIFY(harness_->Window().home()->isVisible());
    QVERIFY(!Page()->isVisible());
    QVERIFY(harness_->WaitForRequest(protocol::kFunctionWrite, Hex(data.toStdString())));
}

void WifiWizardTest::applyInAccessPointMode_switchesToTheDefaultConnection() {
    harness_->WriteSettingsFile(
        shell::testing::SettingsBytes(1, {{"Kitchen", "0123456789ABCDEF"}}));
    OpenSettingsPage();
    auto& status = harness_->Window().Link().Status();
    Choose(true, 3, {}, "12345678");
    Apply();
    QCOMPARE(harness_->Window().connectionList()->ListBox_Connection->currentRow(), 0);
    QCOMPARE(status.SilenceTicks.load(), std::uint8_t{0});
    QVERIFY(harness_->Find("Rectangle_No_connection")->isVisible());
    // The network the fan opens carries the ID of the fan that was set up.
    QCOMPARE(harness_->messages,
             QStringList{"    Setup is successfully completed! Connect to the Wi-Fi network "
                         "\"FAN: 0123456789ABCDEF\" indicated on the fan casing using the "
                         "system menu of the mobile device."});
    QCOMPARE(harness_->SettingsFile(),
             shell::testing::SettingsBytes(0, {{"Kitchen", "0123456789ABCDEF"}}));
}

void WifiWizardTest::answeringNo_sendsNothingAndStaysOnThePage() {
    OpenSettingsPage();
    harness_->answerYes = false;
    Choose(false, 3, "abc", "");
    Apply();
    QCOMPARE(harness_->questions.size(), 1);
    QVERIFY(!harness_->Window().Link().SendPending());
    QVERIFY(Page()->isVisible());
    QCOMPARE(harness_->Window().Link().Status().SilenceTicks.load(), std::uint8_t{0});
}

void WifiWizardTest::invalidSettings_showTheirMessageAndSendNothing() {
    OpenSettingsPage();
    Choose(true, 1, {}, "1234567");
    Apply();
    QCOMPARE(harness_->messages,
             QStringList{"    Incorrect Wi-Fi password! It should contain 8 - 64 characters!"});
    QVERIFY(harness_->questions.isEmpty());
    QVERIFY(!harness_->Window().Link().SendPending());
    QVERIFY(Page()->isVisible());
}

void WifiWizardTest::receive_fillsThePageAndApplySendsTheReportedStaticAddress() {
    auto& fan = harness_->StartFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    fan.model().setValue(protocol::param::kWifiMode, {1});
    fan.model().setValue(protocol::param::kWifiName, {'n', 'e', 't'});
    fan.model().setValue(protocol::param::kWifiPassword, {});
    fan.model().setValue(protocol::param::kIpAssignment, {0});
    fan.model().setValue(protocol::param::kStaticIp, {10, 0, 0, 9});
    OpenSettingsPage();
    QTest::mouseClick(Page()->Rectangle_Setup_step_3_Get, Qt::LeftButton);
    QCOMPARE(Page()->WifiReadWait, std::uint8_t{1});
    QVERIFY(harness_->Find("Image_animation_Wait")->isVisible());
    QVERIFY(QTest::qWaitFor([this] { return Page()->WifiReadWait == 0; },
                            shell::testing::kArrivalTimeoutMs));
    QVERIFY(!harness_->Find("Rectangle_minor")->isVisible());
    QVERIFY(!Page()->Timer_Cancel_wait.isActive());
    QVERIFY(Page()->RadioButton_wifi_mode_client->isChecked());
    QCOMPARE(Page()->Edit_wifi_name->text(), QString("net"));
    QVERIFY(Page()->ListBoxItem_wifi_name->isVisible());
    QVERIFY(Page()->ListBoxItem_wifi_password->isVisible());
    QVERIFY(!Page()->ListBoxItem_IP_address->isVisible());
    QVERIFY(harness_->OutboxDrained());
    Apply();
    QVERIFY(harness_->WaitForRequest(
        protocol::kFunctionWrite, Hex("94 01 FE 03 95 6E 65 74 FE 00 96 9B 00 FE 04 9C 0A 00 00 09 "
                                      "FE 04 9D FF FF FF 00 A0 00")));
}

void WifiWizardTest::receiveWithoutAnswer_triesFiveTimesThenReportsFailure() {
    auto& fan = harness_->StartFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    simulator::FaultOptions silent;
    silent.drop = 1.0;
    fan.setFaults(silent);
    OpenSettingsPage();
    QTest::mouseClick(Page()->Rectangle_Setup_step_3_Get, Qt::LeftButton);
    Page()->Timer_Cancel_wait.stop();
    const auto reads = [this] {
        return std::count_if(harness_->requests.begin(), harness_->requests.end(),
                             [](const auto& r) { return r.data == kWifiRead; });
    };
    for (int tick = 1; tick <= 4; ++tick) {
        QVERIFY(
            QTest::qWaitFor([&] { return reads() == tick; }, shell::testing::kArrivalTimeoutMs));
        Wizard()->onCancelWaitTimeout();
        QVERIFY(harness_->messages.isEmpty());
    }
    QVERIFY(QTest::qWaitFor([&] { return reads() == 5; }, shell::testing::kArrivalTimeoutMs));
    Wizard()->onCancelWaitTimeout();
    QCOMPARE(harness_->messages, QStringList{"Failure! Try again."});
    QCOMPARE(Page()->WifiReadWait, std::uint8_t{0});
    QVERIFY(!harness_->Find("Rectangle_minor")->isVisible());
    QVERIFY(!harness_->Window().Link().SendPending());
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
    OpenSettingsPage();
    Choose(accessPoint, security, {}, {});
    QCOMPARE(Page()->ListBoxItem_wifi_name->isVisible(), nameRow);
    QCOMPARE(Page()->ListBoxItem_type_of_security->isVisible(), securityRow);
    QCOMPARE(Page()->ListBoxItem_wifi_password->isVisible(), passwordRow);
    QCOMPARE(Page()->Edit_wifi_password->placeholderText(), prompt);
    QVERIFY(!Page()->ListBoxItem_IP_address->isVisible());
    QVERIFY(!Page()->ListBoxItem_IP_address_end->isVisible());
}

void WifiWizardTest::listBar_leadsThroughStepTwoToTheSettingsPage() {
    harness_->OpenWindow();
    auto* list = harness_->Window().connectionList();
    harness_->ShowPage(list);
    Page()->RadioButton_wifi_mode_client->setChecked(true);
    QTest::mouseClick(list->Rectangle_List_connection_bottom, Qt::LeftButton, {}, QPoint(2, 2));
    auto* step2 = harness_->Find("Layout_Quick_setup_step_2");
    QVERIFY(step2->isVisible());
    QVERIFY(list->isVisible());
    QVERIFY(harness_->Window().topBar()->Image_main_back->isVisible());
    QVERIFY(!harness_->Window().topBar()->Image_main_menu->isVisible());
    QTest::mouseClick(harness_->Find("Rectangle_Setup_step_2_bottom"), Qt::LeftButton);
    QVERIFY(!step2->isVisible());
    QVERIFY(Page()->isVisible());
    QVERIFY(Page()->RadioButton_wifi_mode_access->isChecked());
    QCOMPARE(Page()->ComboEdit_type_of_security->currentText(), QString("WPA/WPA2 PSK"));
    QCOMPARE(Page()->ComboEdit_type_IP_address->currentText(), QString("DHCP"));
    QVERIFY(harness_->Find("Rectangle_No_connection")->isVisible());
}

void WifiWizardTest::settingsPageReachedThroughTheSteps_showsTheOverlayWhenTheLinkIsLost() {
    harness_->OpenWindow();
    auto* list = harness_->Window().connectionList();
    harness_->ShowPage(list);
    // One answer, as the link hands it over, and then silence.
    auto& window = harness_->Window();
    window.Link().Status().NoteReply(window.Dispatcher().Dispatch(protocol::BuildFrame(
        protocol::kFunctionResponse, Hex("2E 28"), 0, protocol::kDefaultDeviceId, {})));
    QTest::mouseClick(list->Rectangle_List_connection_bottom, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseClick(harness_->Find("Rectangle_Setup_step_2_bottom"), Qt::LeftButton);
    QVERIFY(Page()->isVisible());
    auto* overlay = harness_->Find("Rectangle_No_connection");
    QVERIFY(!overlay->isVisible());
    for (int tick = 0; tick < 11; ++tick)
        harness_->Window().WatchdogTick();
    QVERIFY(overlay->isVisible());
}

void WifiWizardTest::password_isMaskedUntilRevealed() {
    OpenSettingsPage();
    QCOMPARE(Page()->Edit_wifi_password->echoMode(), QLineEdit::Password);
    Page()->Action_reveal_wifi_password->trigger();
    QCOMPARE(Page()->Edit_wifi_password->echoMode(), QLineEdit::Normal);
    Page()->Action_reveal_wifi_password->trigger();
    QCOMPARE(Page()->Edit_wifi_password->echoMode(), QLineEdit::Password);
}

QTEST_MAIN(WifiWizardTest)
#include "wifi_wizard_test.moc"
