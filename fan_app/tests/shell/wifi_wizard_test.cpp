/*
 * Drives the Wi-Fi setup screens through simulated clicks and typing, and checks what then shows
 * on screen, in the settings file and in the requests that reach a simulated fan. The harness
 * opens the window, answers and records questions, and records messages and requests. A fan, its
 * faults and any stored settings are put in place before the window opens, so that it starts with
 * them. Tests of the settings page begin with openSettingsPage(), then fill the page with choose()
 * and press apply() as needed; tests of the steps enter from the bottom bar of the connection
 * list.
 */
#include "protocol/parameters.h"
#include "screens/home_page.h"
#include "screens/widgets.h"
#include "shell/connection_page.h"
#include "shell/top_bar.h"
#include "shell/wifi_setup_page.h"
#include "shell/wifi_wizard.h"
#include "shell_harness.h"
#include "texts/messages.h"
#include "texts/text_table.h"

#include "hex.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QtTest>

using namespace talso;
using protocol::testing::hex;
using shell::testing::ShellHarness;

namespace {

// The read set copied into a Frame, so that the data of a recorded request can be compared with it
// by a plain ==.
const protocol::Frame kWifiRead(protocol::WifiReadSet.begin(), protocol::WifiReadSet.end());

// A point of the list's bottom bar halfway between its first two images.
QPoint betweenTheBarImages(shell::ConnectionListPage& list) {
    // Positions are measured in the bar's own coordinates and hidden images are left out, so the
    // list must be on screen before this is called. With fewer than two visible images there is no
    // gap to aim at, and the centre of the bar is returned.
    QWidget* bar = list.rectangleListConnectionBottom;
    QList<QRect> images;
    for (auto* image : list.gridListButtons->findChildren<screens::SvgImage*>())
        if (image->isVisible())
            images << QRect(image->mapTo(bar, QPoint()), image->size());
    // findChildren() follows the object tree, which need not match the order on screen. Sorting by
    // left edge makes the first two entries neighbours.
    std::sort(images.begin(), images.end(),
              [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
    if (images.size() < 2)
        return bar->rect().center();
    // QRect::right() is left + width - 1: an image at x 10 that is 20 wide ends at 29, and if the
    // next one starts at 60 the point lies at (29 + 60) / 2 = 44. The height is taken from the
    // middle of the first image.
    return {(images[0].right() + images[1].left()) / 2, images[0].center().y()};
}

} // namespace

// QtTest runs the private slots by name: a slot ending in _data supplies the rows for the test
// with the same name before the suffix, so the two must be renamed together.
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
    void listBar_leadsThroughBothStepsToTheSettingsPageAndBack_data();
    void listBar_leadsThroughBothStepsToTheSettingsPageAndBack();
    void stepTitlesAndTexts_inEveryLanguage_data();
    void stepTitlesAndTexts_inEveryLanguage();
    void settingsPageReachedThroughTheSteps_showsTheOverlayWhenTheLinkIsLost();
    void password_isMaskedUntilRevealed();

private:
    // The window is asked for its page each time instead of keeping a pointer, because each test
    // has a window of its own. The tests here call openWindow() before they use these two.
    shell::WifiSetupPage* page() const { return harness_->window().wifi(); }
    shell::WifiWizard* wizard() const { return harness_->window().wifiWizard(); }
    void openSettingsPage();
    void choose(bool accessPoint, int security, const QString& name, const QString& password);
    void apply() { QTest::mouseClick(page()->rectangleSetupStep3Apply, Qt::LeftButton); }

    // Lives from init() to cleanup(). Pointers and references taken from it, such as the window,
    // its pages or the fan, must not be kept beyond one test.
    std::unique_ptr<ShellHarness> harness_;
};

// QtTest calls this before each test function and, for a test with data, before each row, so no
// row sees the window, fan or recorded messages of another.
void WifiWizardTest::init() {
    harness_ = std::make_unique<ShellHarness>();
}

void WifiWizardTest::cleanup() {
    harness_.reset();
}

// Goes straight to the settings page without the two steps before it and resets it. It waits for
// the outbox to drain, so that a later sendPending() tells about the test's own actions and not
// about requests from the start-up.
void WifiWizardTest::openSettingsPage() {
    harness_->openWindow();
    harness_->showPage(page());
    wizard()->resetSettingsPage();
    QVERIFY(harness_->outboxDrained());
}

// Fills the page as a user would, mode first. The security value is an index into the combo box,
// and an empty name or password types nothing.
void WifiWizardTest::choose(bool accessPoint, int security, const QString& name,
                            const QString& password) {
    // The click lands near the top left corner, where the radio button draws its indicator. A
    // QRadioButton wider than its text can ignore a click at its centre.
    QTest::mouseClick(accessPoint ? page()->radioButtonWifiModeAccess
                                  : page()->radioButtonWifiModeClient,
                      Qt::LeftButton, {}, QPoint(8, 8));
    page()->comboEditTypeOfSecurity->setCurrentIndex(security);
    // keyClicks() adds to what a field already holds and doesn't clear it, so the fields have to
    // be empty beforehand for the frames expected below to match.
    QTest::keyClicks(page()->editWifiName, name);
    QTest::keyClicks(page()->editWifiPassword, password);
}

void WifiWizardTest::apply_sendsTheSettingsFrame_data() {
    QTest::addColumn<bool>("accessPoint");
    QTest::addColumn<int>("security");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("data");
    // The name travels with its length in front: FE 03 95 is followed by 61 62 63, which is "abc".
    // The empty password is still sent, as FE 00 96 with length 0. The security index 3 leaves no
    // trace in a client frame.
    QTest::newRow("client, empty password") << false << 3 << "abc"
                                            << ""
                                            << "94 01 FE 03 95 61 62 63 FE 00 96 9B 01 A0 00";
    // Nine characters give the length 09, and the space inside the password is kept as 20.
    QTest::newRow("client with password")
        << false << 3 << "abc"
        << "pass word"
        << "94 01 FE 03 95 61 62 63 FE 09 96 70 61 73 73 20 77 6F 72 64 9B 01 A0 00";
    // An open access point sends neither a name (95) nor a password (96), and its security index
    // appears as 99 00.
    QTest::newRow("access point, open")
        << true << 0 << ""
        << ""
        << "94 02 9B 01 99 00 FE 04 9C C0 A8 04 01 FE 04 9D FF FF FF 00 A0 00";
    // Index 1 gives 99 01, and now the password follows with its length: FE 08 96, then 31 to 38
    // for the digits 1 to 8.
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
    // The fan has to be running before the window opens, so that the link finds it and the
    // settings frame has somewhere to arrive.
    harness_->startFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    openSettingsPage();
    choose(accessPoint, security, name, password);
    apply();
    // Comparing the whole list also proves that the question was asked exactly once.
    QCOMPARE(harness_->questions, QStringList{"Apply the new settings?"});
    QVERIFY(harness_->window().home()->isVisible());
    QVERIFY(!page()->isVisible());
    // The page changes within the click, but the frame still has to travel to the fan, so this
    // check waits for it.
    QVERIFY(harness_->waitForRequest(protocol::kFunctionWrite, hex(data.toStdString())));
}

void WifiWizardTest::applyInAccessPointMode_switchesToTheDefaultConnection() {
    // Starts on connection 1, the stored Kitchen fan, so that the later change to row 0 is a real
    // switch. No fan is running in this test.
    harness_->writeSettingsFile(
        shell::testing::settingsBytes(1, {{"Kitchen", "0123456789ABCDEF"}}));
    openSettingsPage();
    auto& status = harness_->window().link().status();
    choose(true, 3, {}, "12345678");
    apply();
    // Row 0 is the default connection. Its silence count stands at 0, yet the overlay is already
    // up: the switch itself shows it, without waiting for watchdog ticks.
    QCOMPARE(harness_->window().connectionList()->listBoxConnection->currentRow(), 0);
    QCOMPARE(status.silenceTicks.load(), std::uint8_t{0});
    QVERIFY(harness_->find("Rectangle_No_connection")->isVisible());
    // The network the fan opens carries the ID of the fan that was set up.
    QCOMPARE(harness_->messages,
             QStringList{"    Setup is successfully completed! Connect to the Wi-Fi network "
                         "\"FAN: 0123456789ABCDEF\" indicated on the fan casing using the "
                         "system menu of the mobile device."});
    // The new choice is written to the file at once, 0 instead of 1, while the Kitchen entry stays
    // in the list.
    QCOMPARE(harness_->settingsFile(),
             shell::testing::settingsBytes(0, {{"Kitchen", "0123456789ABCDEF"}}));
}

void WifiWizardTest::answeringNo_sendsNothingAndStaysOnThePage() {
    openSettingsPage();
    // Has to be set before apply(), because the harness answers the question while the click is
    // being handled.
    harness_->answerYes = false;
    choose(false, 3, "abc", "");
    apply();
    // One question was asked, so the click did pass validation and it was the answer that held the
    // frame back.
    QCOMPARE(harness_->questions.size(), 1);
    QVERIFY(!harness_->window().link().sendPending());
    QVERIFY(page()->isVisible());
    QCOMPARE(harness_->window().link().status().silenceTicks.load(), std::uint8_t{0});
}

void WifiWizardTest::invalidSettings_showTheirMessageAndSendNothing() {
    openSettingsPage();
    // Seven characters, one short of the lower limit of 8 for an access point.
    choose(true, 1, {}, "1234567");
    apply();
    QCOMPARE(harness_->messages,
             QStringList{"    Incorrect Wi-Fi password! It should contain 8 - 64 characters!"});
    // Validation comes before the question: wrong settings bring up the message alone, and the
    // user isn't asked to confirm them.
    QVERIFY(harness_->questions.isEmpty());
    QVERIFY(!harness_->window().link().sendPending());
    QVERIFY(page()->isVisible());
}

void WifiWizardTest::receive_fillsThePageAndApplySendsTheReportedStaticAddress() {
    auto& fan = harness_->startFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    // The model is filled before Get is pressed, so the fan's answer carries these values. Mode 1
    // is the one the page shows as client.
    fan.model().setValue(protocol::param::kWifiMode, {1});
    fan.model().setValue(protocol::param::kWifiName, {'n', 'e', 't'});
    fan.model().setValue(protocol::param::kWifiPassword, {});
    fan.model().setValue(protocol::param::kIpAssignment, {0});
    fan.model().setValue(protocol::param::kStaticIp, {10, 0, 0, 9});
    openSettingsPage();
    QTest::mouseClick(page()->rectangleSetupStep3Get, Qt::LeftButton);
    // The click itself starts the wait, before any answer can arrive. The value is back at 0 once
    // the answer has been taken in, which is what the next wait looks for.
    QCOMPARE(page()->wifiReadWait, std::uint8_t{1});
    QVERIFY(harness_->find("Image_animation_Wait")->isVisible());
    QVERIFY(QTest::qWaitFor([this] { return page()->wifiReadWait == 0; },
                            shell::testing::kArrivalTimeoutMs));
    QVERIFY(!harness_->find("Rectangle_minor")->isVisible());
    // A timer left running after the answer would go on to repeat the read or report a failure.
    QVERIFY(!page()->timerCancelWait.isActive());
    QVERIFY(page()->radioButtonWifiModeClient->isChecked());
    QCOMPARE(page()->editWifiName->text(), QString("net"));
    QVERIFY(page()->listBoxItemWifiName->isVisible());
    QVERIFY(page()->listBoxItemWifiPassword->isVisible());
    // The address row stays hidden although the fan reported a static address; the address must
    // still come back in the frame sent below.
    QVERIFY(!page()->listBoxItemIpAddress->isVisible());
    // Lets the read leave the outbox first, so that the write that follows stands by itself.
    QVERIFY(harness_->outboxDrained());
    apply();
    // The reported values return in hex: "net" is 6E 65 74, the IP assignment 0 gives 9B 00, and
    // the static IP 10, 0, 0, 9 becomes 0A 00 00 09.
    QVERIFY(harness_->waitForRequest(
        protocol::kFunctionWrite, hex("94 01 FE 03 95 6E 65 74 FE 00 96 9B 00 FE 04 9C 0A 00 00 09 "
                                      "FE 04 9D FF FF FF 00 A0 00")));
}

void WifiWizardTest::receiveWithoutAnswer_triesFiveTimesThenReportsFailure() {
    auto& fan = harness_->startFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    simulator::FaultOptions silent;
    // Loses the fan's answers. The requests are still recorded, which is what lets reads() count
    // the tries.
    silent.drop = 1.0;
    fan.setFaults(silent);
    openSettingsPage();
    QTest::mouseClick(page()->rectangleSetupStep3Get, Qt::LeftButton);
    // With the page's own timer stopped, the test delivers the timeouts itself by calling
    // onCancelWaitTimeout(), and doesn't have to sit through the real waiting time.
    page()->timerCancelWait.stop();
    const auto reads = [this] {
        return std::count_if(harness_->requests.begin(), harness_->requests.end(),
                             [](const auto& r) { return r.data == kWifiRead; });
    };
    // The click sent read 1. Each of the four timeouts here sends the next one, so tick 1 leads to
    // read 2 and tick 4 to read 5, and none of them may report a failure yet. Waiting for the
    // exact count makes sure that a read has arrived before the next timeout follows.
    for (int tick = 1; tick <= 4; ++tick) {
        QVERIFY(
            QTest::qWaitFor([&] { return reads() == tick; }, shell::testing::kArrivalTimeoutMs));
        wizard()->onCancelWaitTimeout();
        QVERIFY(harness_->messages.isEmpty());
    }
    QVERIFY(QTest::qWaitFor([&] { return reads() == 5; }, shell::testing::kArrivalTimeoutMs));
    // The fifth timeout sends no further read: it gives up, shows the message and ends the wait.
    wizard()->onCancelWaitTimeout();
    QCOMPARE(harness_->messages, QStringList{"Failure! Try again."});
    QCOMPARE(page()->wifiReadWait, std::uint8_t{0});
    QVERIFY(!harness_->find("Rectangle_minor")->isVisible());
    QVERIFY(!harness_->window().link().sendPending());
}

// The name row belongs to client mode and the security row to access point mode. The password row
// disappears in one case, an access point with security index 0. The prompt follows the mode
// alone, so the open access point keeps "8 - 64 characters" even while its row is hidden.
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
    // Index 0 hides the password row for an access point but must not do so for a client, whose
    // security row isn't on screen to change it.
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

void WifiWizardTest::listBar_leadsThroughBothStepsToTheSettingsPageAndBack_data() {
    QTest::addColumn<QPoint>("tap");
    // The whole bar takes the tap: its left end, its middle between the images, its right end.
    QTest::newRow("left end") << QPoint(2, 2);
    // (-1, -1) is a marker and not a position: the point depends on the laid-out images and is
    // worked out in the test. Any other negative x counts from the right end.
    QTest::newRow("between the images") << QPoint(-1, -1);
    QTest::newRow("right end") << QPoint(-3, 2);
}

void WifiWizardTest::listBar_leadsThroughBothStepsToTheSettingsPageAndBack() {
    QFETCH(QPoint, tap);
    harness_->openWindow();
    auto* list = harness_->window().connectionList();
    harness_->showPage(list);
    QLabel* title = harness_->window().topBar()->labelTopLocation;
    title->setText(texts::text(messages::ConnectionList));
    // Puts the page in the mode that isn't the default, so that finding access point mode at step
    // 3 proves that going through the steps resets it.
    page()->radioButtonWifiModeClient->setChecked(true);
    QWidget* bar = list->rectangleListConnectionBottom;
    // The marker has to be tested first, since its x is negative too. The right end, (-3, 2),
    // becomes x 297 in a bar 300 wide.
    const QPoint at = tap == QPoint(-1, -1) ? betweenTheBarImages(*list)
                      : tap.x() < 0         ? QPoint(bar->width() + tap.x(), tap.y())
                                            : tap;
    // QTest sends a click straight to the widget it is given, so the widget under the point is
    // looked up first, and the point is then converted to that widget's coordinates.
    QWidget* touched = bar->childAt(at) ? bar->childAt(at) : bar;
    QTest::mouseClick(touched, Qt::LeftButton, {}, touched->mapFrom(bar, at));
    shell::TopBar* top = harness_->window().topBar();
    auto* step1 = harness_->find("Layout_Quick_setup_step_1");
    auto* step2 = harness_->find("Layout_Quick_setup_step_2");
    QVERIFY(step1->isVisible());
    QVERIFY(!harness_->find<QLabel>("Label_Quick_setup_step_1")->text().trimmed().isEmpty());
    QCOMPARE(title->text(), QString("Wi-Fi setup (1/3)"));
    QVERIFY(top->imageMainBack->isVisible() && !top->imageMainMenu->isVisible());
    QTest::mouseClick(harness_->find("Rectangle_Setup_step_1_bottom"), Qt::LeftButton);
    QVERIFY(!step1->isVisible() && step2->isVisible());
    QVERIFY(!harness_->find<QLabel>("Label_Quick_setup_step_2")->text().trimmed().isEmpty());
    QCOMPARE(title->text(), QString("Wi-Fi setup (2/3)"));
    QTest::mouseClick(harness_->find("Rectangle_Setup_step_2_bottom"), Qt::LeftButton);
    QVERIFY(!step2->isVisible());
    QVERIFY(page()->isVisible());
    QCOMPARE(title->text(), QString("Wi-Fi setup (3/3)"));
    QVERIFY(page()->radioButtonWifiModeAccess->isChecked());
    QCOMPARE(page()->comboEditTypeOfSecurity->currentText(), QString("WPA/WPA2 PSK"));
    QCOMPARE(page()->comboEditTypeIpAddress->currentText(), QString("DHCP"));
    // No fan was started, so nothing has answered and the overlay covers this page as well.
    QVERIFY(harness_->find("Rectangle_No_connection")->isVisible());

    // Back, the way the user came: 3, 2, 1, then the list with its own title and the menu.
    QTest::mouseClick(top->imageMainBack, Qt::LeftButton);
    QVERIFY(step2->isVisible() && !page()->isVisible());
    QCOMPARE(title->text(), QString("Wi-Fi setup (2/3)"));
    QTest::mouseClick(top->imageMainBack, Qt::LeftButton);
    QVERIFY(step1->isVisible() && !step2->isVisible());
    QCOMPARE(title->text(), QString("Wi-Fi setup (1/3)"));
    QVERIFY(top->imageMainBack->isVisible());
    QTest::mouseClick(top->imageMainBack, Qt::LeftButton);
    QVERIFY(!step1->isVisible());
    QVERIFY(list->isVisible());
    QCOMPARE(title->text(), texts::text(messages::ConnectionList));
    QVERIFY(!top->imageMainBack->isVisible() && top->imageMainMenu->isVisible());
}

void WifiWizardTest::stepTitlesAndTexts_inEveryLanguage_data() {
    QTest::addColumn<int>("language");
    for (int language = 0; language < texts::LanguageCount; ++language)
        QTest::newRow(qPrintable(QString::number(language))) << language;
}

void WifiWizardTest::stepTitlesAndTexts_inEveryLanguage() {
    QFETCH(int, language);
    // Set before the window opens, so that the pages are built in this language.
    texts::setLanguageIndex(static_cast<std::uint8_t>(language));
    harness_->openWindow();
    auto* list = harness_->window().connectionList();
    harness_->showPage(list);
    QLabel* title = harness_->window().topBar()->labelTopLocation;
    QStringList titles;
    QTest::mouseClick(list->rectangleListConnectionBottom, Qt::LeftButton, {}, QPoint(2, 2));
    titles << title->text();
    const QString step1 = harness_->find<QLabel>("Label_Quick_setup_step_1")->text();
    QTest::mouseClick(harness_->find("Rectangle_Setup_step_1_bottom"), Qt::LeftButton);
    titles << title->text();
    const QString step2 = harness_->find<QLabel>("Label_Quick_setup_step_2")->text();
    QTest::mouseClick(harness_->find("Rectangle_Setup_step_2_bottom"), Qt::LeftButton);
    titles << title->text();
    // The language is shared by the whole program. It is put back before the checks, because a
    // failing one leaves the function at once and the next tests would run in the wrong language.
    // The texts were copied above and don't change with it.
    texts::setLanguageIndex(texts::LanguageEnglish);
    QVERIFY(!step1.trimmed().isEmpty());
    QVERIFY(!step2.trimmed().isEmpty());
    QVERIFY(step1 != step2);
    // A set drops duplicates, so a size of 3 means that the three titles all differ.
    QCOMPARE(QSet<QString>(titles.begin(), titles.end()).size(), 3);
    for (const QString& shown : titles) {
        QVERIFY(!shown.trimmed().isEmpty());
        // The language is named explicitly, since the current one is English again by now.
        QVERIFY(shown !=
                texts::text(messages::ConnectionList, static_cast<std::uint8_t>(language)));
    }
}

void WifiWizardTest::settingsPageReachedThroughTheSteps_showsTheOverlayWhenTheLinkIsLost() {
    harness_->openWindow();
    auto* list = harness_->window().connectionList();
    harness_->showPage(list);
    // One answer, as the link hands it over, and then silence.
    auto& window = harness_->window();
    // The reply goes through the dispatcher into the link status without a running fan. Without it
    // the overlay would be up from the start, and its later appearance would prove nothing.
    window.link().status().noteReply(window.dispatcher().dispatch(protocol::buildFrame(
        protocol::kFunctionResponse, hex("2E 28"), 0, protocol::kDefaultDeviceId, {})));
    QTest::mouseClick(list->rectangleListConnectionBottom, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseClick(harness_->find("Rectangle_Setup_step_2_bottom"), Qt::LeftButton);
    QVERIFY(page()->isVisible());
    auto* overlay = harness_->find("Rectangle_No_connection");
    QVERIFY(!overlay->isVisible());
    // The watchdog is called directly, so the silence is counted in ticks and the test needn't
    // wait in real time.
    for (int tick = 0; tick < 11; ++tick)
        harness_->window().watchdogTick();
    QVERIFY(overlay->isVisible());
}

void WifiWizardTest::password_isMaskedUntilRevealed() {
    openSettingsPage();
    QCOMPARE(page()->editWifiPassword->echoMode(), QLineEdit::Password);
    // The same action works both ways: the first trigger shows the password, the second masks it
    // again.
    page()->actionRevealWifiPassword->trigger();
    QCOMPARE(page()->editWifiPassword->echoMode(), QLineEdit::Normal);
    page()->actionRevealWifiPassword->trigger();
    QCOMPARE(page()->editWifiPassword->echoMode(), QLineEdit::Password);
}

// The moc file included after this holds the meta-object code for the test class. It has to be
// included here because the class is declared in a .cpp file and not in a header.
QTEST_MAIN(WifiWizardTest)
#include "wifi_wizard_test.moc"
