/*
 * Runs the window against a simulated board and checks the connection state machine one tick at a
 * time. A test sets up the bridge, clicks a button, changes the page or injects a fault, then
 * calls tick() and compares the two logs, the state, the pending action, the buttons and whether
 * the port is open. A click or page change only takes effect at the next tick, so the order of
 * actions and ticks is part of what is tested. Slots ending in _data supply the rows for the slot
 * of the same name.
 */
#include "sim_window.h"

#include <QCheckBox>
#include <QTabWidget>
#include <QtTest>

using kiv::ui::testing::SimWindow;
namespace sim = kiv::sim;

namespace {
// These lists are compared character for character and in order, so a changed message in the
// window has to be changed here as well.
const QStringList Searched = {"Search", "..."};
const QStringList NotFound = {"Search", "...", "Device not found"};
const QStringList TwoBridges = {"Found more that one device",
                                "Remove all usb devices except for Tarvo controller!"};
const QStringList Identified = {"Found USB device", "Connect to USB device", "", "Conected",
                                "Read Mem OK",      "Firmware version: 3.7"};
const QString Offline = QStringLiteral("Controller does not answer: values are not live");
const QStringList UsbXpressIds = {"", "Pid: EA61", "Vid: 10C4", "VID, PID - succes"};
const QStringList FoundVcp = {"Found VCP device", "Connect to VCP device"};
const QStringList Switched = {"Switching driver mode ...", "Change VID status: succes",
                              "Reset Chip"};

// What is attached when a row starts. CustomText is a bridge with a different product text, and
// NoBootloader a bridge whose chip has no bootloader to answer.
enum class Board { Nothing, Vcp, UsbXpress, TwoBridges, CustomText, NoBootloader };
} // namespace
// QTest keeps column values in QVariants, so the types used as columns have to be declared as
// metatypes, and the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Board)
Q_DECLARE_METATYPE(sim::SeamCall)
Q_DECLARE_METATYPE(std::optional<sim::SeamCall>)

class ConnectionTest : public QObject {
    Q_OBJECT

private:
    // Every board except Vcp starts from a USBXpress bridge and is then altered. Nothing is
    // therefore an unplugged bridge, not a missing one, and its stored product ID can still be
    // read by the test.
    static std::unique_ptr<SimWindow> makeWindow(Board board) {
        auto window = std::make_unique<SimWindow>(
            board == Board::Vcp ? sim::BridgeConfig::vcp() : sim::BridgeConfig::usbXpress());
        auto& simBoard = window->sim->board;
        if (board == Board::Nothing)
            simBoard.unplug();
        if (board == Board::TwoBridges)
            simBoard.addBridge(sim::BridgeConfig::vcp());
        if (board == Board::CustomText)
            simBoard.bridge().setProductText("Tarvo Bridge");
        if (board == Board::NoBootloader)
            simBoard.installBootloader(nullptr);
        return window;
    }

private slots:
    // Follows one session through find, switch, identify, work mode and back. Each block relies on
    // the state the one before it left, so the steps can't be reordered.
    void typicalRunFromVcpToWorkModeAndBack() {
        SimWindow w(sim::BridgeConfig::vcp());
        w.tick();
        QCOMPARE(w.memo1(), FoundVcp);
        QCOMPARE(w.state(), kiv::KIV_CHECK_VCP_CONN);
        QVERIFY(w.program().changeButton->isEnabled());
        QVERIFY(!w.program().firmwareFileButton->isEnabled());

        // The click only requests the switch and locks the button; the bridge is changed by the
        // tick that follows.
        w.program().changeButton->click();
        QVERIFY(!w.program().changeButton->isEnabled());
        w.tick();
        QCOMPARE(w.memo1(), Switched);
        QCOMPARE(w.state(), kiv::KIV_CLOSE);
        QCOMPARE(w.action(), kiv::KIV_NONE);
        QCOMPARE(w.sim->board.bridge().productId(), kiv::CP210X_PID_USBXPRESS);

        // The switch's outcome stays; the device found in its new mode is added below it.
        w.waitForReenumeration();
        w.tick();
        QCOMPARE(w.memo1(), Switched + UsbXpressIds + Identified);
        QCOMPARE(w.state(), kiv::KIV_CHECK_USB_CONN);
        // Identification opens a port for its own use and has closed it again by the end of the
        // tick.
        QVERIFY(!w.portOpen());
        QVERIFY(w.program().changeButton->isEnabled());
        QVERIFY(w.program().firmwareFileButton->isEnabled());

        // Page 1 is the control page. Selecting it makes the next tick enter work mode, which
        // keeps the port open.
        w.form->pageControl().setCurrentIndex(1);
        w.tick();
        QCOMPARE(w.state(), kiv::KIV_OPEN);
        QCOMPARE(w.action(), kiv::KIV_NONE);
        QVERIFY(w.portOpen());
        // The version is packed with the major number in the high byte: 775 would read as 3.7,
        // since 775 = 3 * 256 + 7.
        const std::int32_t firmware = w.sim->firmware->value(255);
        QCOMPARE(
            w.memo2(),
            QStringList{
                QStringLiteral("Firmware version: %1.%2").arg(firmware / 256).arg(firmware % 256)});
        // Without clearing the log, the frame looked for below could be one sent while entering
        // work mode rather than by this tick's poll.
        w.sim->board.wireLog().clear();
        w.tick();
        QVERIFY(kiv::ui::testing::containsFrame(w.sent(), {0xFF, 0x01, 0xFF}));
        QVERIFY(w.portOpen());

        // Leaving takes two ticks: the first gives up work mode and ends in the closed state, the
        // second searches again and identifies the device from the start.
        w.form->pageControl().setCurrentIndex(0);
        w.tick();
        QCOMPARE(w.state(), kiv::KIV_CLOSE);
        w.tick();
        QCOMPARE(w.state(), kiv::KIV_CHECK_USB_CONN);
        QCOMPARE(w.memo1(), Identified);
    }

    // State and product ID are int columns because QTEST needs the compared value to have exactly
    // the column's type; the test casts both in the same way.
    void searchTickActsOnWhatIsAttached_data() {
        QTest::addColumn<Board>("board");
        QTest::addColumn<bool>("autoSwitch");
        QTest::addColumn<QStringList>("memo1");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("change");
        QTest::addColumn<bool>("firmwareFile");
        QTest::addColumn<int>("storedProductId");
        QTest::newRow("no bridge") << Board::Nothing << false << NotFound << int(kiv::KIV_CLOSE)
                                   << false << false << int(kiv::CP210X_PID_USBXPRESS);
        // Auto is on here to show that it does not act while two bridges are attached: the log
        // holds the warning and no switching lines.
        QTest::newRow("two bridges, Auto")
            << Board::TwoBridges << true << TwoBridges << int(kiv::KIV_CLOSE) << false << false
            << int(kiv::CP210X_PID_USBXPRESS);
        // A bridge that is plugged in but carries another product text gives the same result as no
        // bridge at all.
        QTest::newRow("custom product text")
            << Board::CustomText << false << NotFound << int(kiv::KIV_CLOSE) << false << false
            << int(kiv::CP210X_PID_USBXPRESS);
        QTest::newRow("VCP") << Board::Vcp << false << FoundVcp << int(kiv::KIV_CHECK_VCP_CONN)
                             << true << false << int(kiv::CP210X_PID_VCP);
        // Finding and switching share one tick, so the log shows the switching lines in place of
        // the found ones, and Change is already off because the bridge is resetting.
        QTest::newRow("VCP, Auto switches in the same tick")
            << Board::Vcp << true << Switched << int(kiv::KIV_CLOSE) << false << false
            << int(kiv::CP210X_PID_USBXPRESS);
        QTest::newRow("USBXpress, controller")
            << Board::UsbXpress << false << Identified << int(kiv::KIV_CHECK_USB_CONN) << true
            << true << int(kiv::CP210X_PID_USBXPRESS);
        // Change stays available so that the bridge can be switched back, while the firmware file
        // button stays off because no controller was identified.
        QTest::newRow("USBXpress, not the controller")
            << Board::NoBootloader << false
            << QStringList{"Found USB device", "Connect to USB device", "Device is not Tarvo"}
            << int(kiv::KIV_CLOSE) << true << false << int(kiv::CP210X_PID_USBXPRESS);
    }

    void searchTickActsOnWhatIsAttached() {
        QFETCH(Board, board);
        QFETCH(bool, autoSwitch);
        auto w = makeWindow(board);
        // Auto has to be set before the only tick, since that tick decides whether to switch.
        w->program().autoSwitch->setChecked(autoSwitch);
        w->tick();
        QTEST(w->memo1(), "memo1");
        QTEST(int(w->state()), "state");
        QTEST(w->program().changeButton->isEnabled(), "change");
        QTEST(w->program().firmwareFileButton->isEnabled(), "firmwareFile");
        QTEST(int(w->sim->board.bridge().storedProductId()), "storedProductId");
    }

    // A version of 0xFF, 0xFF is what erased flash reads as. The read itself succeeds, so the
    // device still counts as identified and firmware can be loaded into it.
    void erasedFlashIsReportedAsNotProgrammed() {
        SimWindow w(sim::BridgeConfig::usbXpress(), 0xFF, 0xFF);
        w.tick();
        // Skips the four connection lines that are the same as in Identified.
        QCOMPARE(w.memo1().mid(4),
                 QStringList({"Read Mem OK",
                              "WARNING The device is not programmed, or have a very old firmware",
                              "For correct operation update the device firmware", " "}));
        QCOMPARE(w.state(), kiv::KIV_CHECK_USB_CONN);
        QVERIFY(w.program().firmwareFileButton->isEnabled());
    }

    // Auto does not need the device to be found anew: ticking it while a VCP bridge is already
    // shown is enough, without a click on Change.
    void autoTickedInVcpStateSwitchesAtTheNextTick() {
        SimWindow w(sim::BridgeConfig::vcp());
        w.tick();
        QCOMPARE(w.state(), kiv::KIV_CHECK_VCP_CONN);
        w.program().autoSwitch->setChecked(true);
        w.tick();
        QCOMPARE(w.memo1(), Switched);
        QCOMPARE(w.state(), kiv::KIV_CLOSE);
        QCOMPARE(w.sim->board.bridge().storedProductId(), kiv::CP210X_PID_USBXPRESS);
    }

    // The switch also works in the other direction, and the next search then finds the bridge as a
    // VCP device.
    void changeInUsbStateSwitchesBackToVcp() {
        SimWindow w;
        w.identify();
        w.program().changeButton->click();
        w.tick();
        QCOMPARE(w.memo1(), Switched);
        QCOMPARE(w.sim->board.bridge().storedProductId(), kiv::CP210X_PID_VCP);
        QCOMPARE(w.state(), kiv::KIV_CLOSE);
        // "Change" waits for the bridge to come back from its reset.
        QVERIFY(!w.program().changeButton->isEnabled());
        QVERIFY(w.program().firmwareFileButton->isEnabled());
        w.waitForReenumeration();
        w.tick();
        QCOMPARE(w.state(), kiv::KIV_CHECK_VCP_CONN);
        QVERIFY(w.program().changeButton->isEnabled());
    }

    // The state is already closed before the click, so this covers a switch that starts from there
    // and not from an identified device. The action ends as none, which shows that the request was
    // used up and won't repeat.
    void changeOnADeviceThatIsNotTheControllerSwitchesBack() {
        auto w = makeWindow(Board::NoBootloader);
        w->tick();
        w->program().changeButton->click();
        w->tick();
        QCOMPARE(w->memo2(), QStringList({"Found USB device", "Device is not Tarvo"}));
        QCOMPARE(w->memo1(), Switched);
        QCOMPARE(w->sim->board.bridge().storedProductId(), kiv::CP210X_PID_VCP);
        QCOMPARE(w->state(), kiv::KIV_CLOSE);
        QCOMPARE(w->action(), kiv::KIV_NONE);
        QVERIFY(!w->program().changeButton->isEnabled());
        QVERIFY(w->program().firmwareFileButton->isEnabled());
    }

    // Work mode can't be entered through a VCP bridge, so the action stays pending. Comparing the
    // whole log on both passes shows that a retry replaces the messages and doesn't pile them up.
    void controlModeInVcpModeRetriesWorkModeEveryTick() {
        SimWindow w(sim::BridgeConfig::vcp());
        w.tick();
        w.form->pageControl().setCurrentIndex(1);
        const QStringList failed = {"Searching Controller", "...", "Error connection",
                                    "Device not found"};
        for (int tick = 0; tick < 2; ++tick) {
            w.tick();
            QCOMPARE(w.memo2(), failed);
            QCOMPARE(w.state(), kiv::KIV_CHECK_VCP_CONN);
            QCOMPARE(w.action(), kiv::KIV_TO_WORK_MODE);
        }
    }

    // Losing the bridge is noticed in stages. The first tick fails its read, closes the port and
    // falls back to the identified state; the second finds no device there and closes; the third
    // is an ordinary empty search.
    void unplugInWorkModeLeadsBackToTheSearch() {
        SimWindow w;
        w.enterWorkMode();
        w.tick();
        w.sim->board.unplug();
        w.tick();
        QCOMPARE(w.memo2().mid(w.memo2().size() - 2), QStringList({"Error read config", Offline}));
        QCOMPARE(w.state(), kiv::KIV_CHECK_USB_CONN);
        QCOMPARE(w.action(), kiv::KIV_TO_WORK_MODE);
        QVERIFY(!w.portOpen());
        w.tick();
        QCOMPARE(w.memo1().last(), QStringLiteral("Device not found"));
        QCOMPARE(w.state(), kiv::KIV_CLOSE);
        w.tick();
        QCOMPARE(w.memo1(), NotFound);

        // The request for work mode survived the whole outage, so after plugging in one tick
        // identifies the device and the next reopens work mode without any user action.
        w.sim->board.plugIn();
        w.tick();
        QCOMPARE(w.state(), kiv::KIV_CHECK_USB_CONN);
        w.tick();
        QCOMPARE(w.state(), kiv::KIV_OPEN);
    }

    void controllerThatFallsSilentIsEnteredAgain() {
        SimWindow w;
        w.enterWorkMode();
        w.tick();
        // A budget of zero reply bytes leaves the bridge working and silences only the controller,
        // unlike the unplugging above.
        w.sim->firmware->setFaults({.replyByteBudget = 0});
        w.editSetting();
        w.tick();
        // Writes get no answer to miss, so only the read back finds the silence.
        QCOMPARE(w.memo2().mid(w.memo2().size() - 2), QStringList({"Error read config", Offline}));
        QCOMPARE(w.state(), kiv::KIV_CHECK_USB_CONN);
        // Entered again at every step; a retry that meets the same silence says nothing new.
        const QStringList silent = w.memo2();
        w.tick();
        QCOMPARE(w.memo2(), silent);
        QVERIFY(!w.portOpen());
        // An empty fault set lets the controller answer again.
        w.sim->firmware->setFaults({});
        w.tick();
        QCOMPARE(w.state(), kiv::KIV_OPEN);
        QVERIFY(w.portOpen());
    }

    // An empty optional stands for a failure in the bootloader and not in a library call, which
    // lets one test body serve both kinds.
    void identificationFailuresAreReported_data() {
        QTest::addColumn<std::optional<sim::SeamCall>>("call");
        QTest::addColumn<QString>("line");
        QTest::newRow("port not found")
            << std::optional(sim::SeamCall::SI_GetNumDevices) << "Error connection";
        QTest::newRow("port set-up")
            << std::optional(sim::SeamCall::SI_FlushBuffers) << "Error CP init";
        // No failing call: the bootloader refuses the read of the version.
        QTest::newRow("version not readable") << std::optional<sim::SeamCall>() << "Read Mem fail";
    }

    void identificationFailuresAreReported() {
        QFETCH(std::optional<sim::SeamCall>, call);
        SimWindow w;
        if (call)
            w.sim->board.failNextCall(*call);
        else
            w.sim->bootloader->injectFault(
                {sim::BootCommand::ReadMemory, sim::BootFault::Kind::Nack, 0, 0});
        w.tick();
        QTEST(w.memo1().last(), "line");
        QCOMPARE(w.state(), kiv::KIV_CLOSE);
        QVERIFY(!w.portOpen());
        QVERIFY(!w.program().firmwareFileButton->isEnabled());
        // The first log names the exact cause, while this one reads the same for each of the three
        // failures.
        QCOMPARE(w.memo2(), QStringList({"Found USB device", "Device is not Tarvo"}));
        // The injected faults hit once, so the following tick identifies the device normally. This
        // shows that a failure leaves nothing behind that blocks the next try.
        w.tick();
        QCOMPARE(w.state(), kiv::KIV_CHECK_USB_CONN);
    }

    void lostBridgeEndsTheIdentifiedState_data() {
        QTest::addColumn<sim::SeamCall>("call");
        QTest::addColumn<QString>("line");
        QTest::newRow("count fails")
            << sim::SeamCall::CP210x_GetNumDevices << "Error get num device";
        QTest::newRow("product text fails")
            << sim::SeamCall::CP210x_GetProductString << "Prodact string read error";
    }

    // The identified state checks the bridge again at each tick. A failure of either query ends
    // it, though the bridge itself is still plugged in.
    void lostBridgeEndsTheIdentifiedState() {
        QFETCH(sim::SeamCall, call);
        SimWindow w;
        w.identify();
        w.sim->board.failNextCall(call);
        w.tick();
        QTEST(w.memo1().last(), "line");
        QCOMPARE(w.state(), kiv::KIV_CLOSE);
    }

    void workModeFailuresTakeTheLostConnectionExit_data() {
        QTest::addColumn<sim::SeamCall>("call");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("line");
        QTest::newRow("write") << sim::SeamCall::SI_Write << true << "Error update ";
        QTest::newRow("read") << sim::SeamCall::SI_Read << false << "Error read config";
    }

    // The write row has to change a setting first, because a tick without a change would not reach
    // the failing write. The tick after entry gets the first refresh's own write-back out of the
    // way before the fault is set.
    void workModeFailuresTakeTheLostConnectionExit() {
        QFETCH(sim::SeamCall, call);
        QFETCH(bool, changed);
        SimWindow w;
        w.enterWorkMode();
        w.tick();
        if (changed)
            w.editSetting();
        w.sim->board.failNextCall(call);
        w.tick();
        // The specific error is the line before last, since the offline notice follows it in both
        // rows.
        QTEST(w.memo2().at(w.memo2().size() - 2), "line");
        QCOMPARE(w.memo2().last(), Offline);
        QCOMPARE(w.state(), kiv::KIV_CHECK_USB_CONN);
        QCOMPARE(w.action(), kiv::KIV_TO_WORK_MODE);
        QVERIFY(!w.portOpen());
        // Only one call was made to fail, so the pending action gets work mode back at the next
        // tick.
        w.tick();
        QCOMPARE(w.state(), kiv::KIV_OPEN);
    }

    // The port fails while it is being set up, before any polling. The action must stay pending
    // after that, otherwise the second tick would have nothing to retry.
    void workModeEntryThatCannotSetUpThePortIsRetried() {
        SimWindow w;
        w.identify();
        w.form->pageControl().setCurrentIndex(1);
        w.sim->board.failNextCall(sim::SeamCall::SI_FlushBuffers);
        w.tick();
        QCOMPARE(w.memo2(),
                 QStringList({"Searching Controller", "...", "Error CP init", "Device not found"}));
        QCOMPARE(w.action(), kiv::KIV_TO_WORK_MODE);
        w.tick();
        QCOMPARE(w.state(), kiv::KIV_OPEN);
    }

    // Page 2 does not end work mode: frames still go out while it is shown, and returning to page
    // 1 needs no new entry before a changed setting is written.
    void controlModeAfterTheDemoPageGoesOnPollingAndWriting() {
        SimWindow w;
        w.enterWorkMode();
        w.form->pageControl().setCurrentIndex(2);
        w.sim->board.wireLog().clear();
        w.tick();
        QVERIFY(!w.sent().empty());
        w.form->pageControl().setCurrentIndex(1);
        w.editSetting();
        w.sim->board.wireLog().clear();
        w.tick();
        QVERIFY(kiv::ui::testing::containsFrame(w.sent(), {0xFF, 0x01, 0xFF}));
        // The expected speed is taken from the record the page shows, so the test does not depend
        // on which value editSetting() chose. Only the low 16 bits travel in a frame.
        const auto speed = static_cast<std::uint16_t>(w.form->shownRecord().PWM_IN_0);
        QVERIFY(kiv::ui::testing::containsFrame(w.sent(), kiv::ui::testing::writeFrame(16, speed)));
        QCOMPARE(w.action(), kiv::KIV_NONE);
        QCOMPARE(w.state(), kiv::KIV_OPEN);
    }

    // The second silent tick matters: a failed attempt to enter again must not enable the values
    // or remove the notice. Both change only once the controller answers.
    void aControllerThatStopsAnsweringGreysItsValuesUntilItAnswersAgain() {
        SimWindow w;
        w.enterWorkMode();
        // The group is looked up by its object name; findChild returns null if that name changes,
        // and the next line would then crash.
        auto* values = w.control().findChild<QWidget*>(QStringLiteral("GroupBox10"));
        QVERIFY(values->isEnabled());
        w.sim->firmware->setFaults({.replyByteBudget = 0});
        w.tick();
        QVERIFY(!values->isEnabled());
        QCOMPARE(w.memo2().last(), Offline);
        w.tick();
        QVERIFY(!values->isEnabled());
        QCOMPARE(w.memo2().last(), Offline);
        w.sim->firmware->setFaults({});
        w.tick();
        QVERIFY(values->isEnabled());
        QVERIFY(!w.memo2().contains(Offline));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so moc's output has to be included after it, or
// its meta-object would be missing at link time.
QTEST_MAIN(ConnectionTest)
#include "connection_test.moc"
