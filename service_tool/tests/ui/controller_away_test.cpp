/*
 * Runs the whole window against a simulated board and checks what a technician sees when the USB
 * bridge is pulled or the controller stops answering. Each test changes the simulation, advances
 * the session by explicit ticks, and compares memo lines, session state and enabled controls after
 * each one. The two kinds of loss differ: without a bridge the state goes to KIV_CLOSE, while a
 * silent controller leaves it at KIV_CHECK_USB_CONN. Further tests cover a firmware update cut
 * short and the switch of the bridge's driver mode.
 */
#include "../bootloader/hex_text.h"
#include "sim_window.h"

#include "ui/carbon_style.h"

#include <QApplication>
#include <QFile>
#include <QProgressBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using kiv::MemoPage;
using kiv::ui::testing::SimWindow;
namespace sim = kiv::sim;

namespace {
const QString Offline = QStringLiteral("Controller does not answer: values are not live");
// The complete memo, not just its last line: comparing with it also proves that earlier lines were
// cleared.
const QStringList Gone = {"Device not found"};

// What the technician does while the controller is out of reach.
enum class Press { Nothing, WriteConfig, WriteConfigShortcut, FilterReset, Setting };
// How a silent controller comes to be, and how its silence ends.
enum class Silence { InWorkMode, FromTheStart };
// The two endings lead to different states: an answer reopens work mode, a lost bridge closes the
// session.
enum class Ending { Answers, BridgeGoes };

QPushButton* writeConfig(SimWindow& w) {
    return w.control().findChild<QPushButton*>(QStringLiteral("Button10"));
}

QProgressBar* rpmBar(SimWindow& w, const char* name) {
    return w.control().findChild<QProgressBar*>(QString::fromLatin1(name));
}

// How coloured the bar's filled part is where a reading just above the bottom would reach.
int fillSaturation(QProgressBar* bar) {
    // The sample is taken in the middle, 4 pixels above the lower edge, because the bar fills from
    // the bottom. Saturation runs from 0 for pure grey to 255, so a greyed bar gives a low number
    // whatever its brightness.
    const QImage shown = bar->grab().toImage();
    return shown.pixelColor(shown.width() / 2, shown.height() - 4).hsvSaturation();
}

QString firmwareLine(SimWindow& w) {
    // The upper part of the number is the major version and the low byte the minor one: 258 would
    // read 1.2, since 258 / 256 = 1 and 258 % 256 = 2.
    const std::int32_t firmware = w.sim->firmware->value(255);
    return QStringLiteral("Firmware version: %1.%2").arg(firmware / 256).arg(firmware % 256);
}

// Memo lines and clears the session sent for Control Mode since the spy started.
int controlMemoReports(const QSignalSpy& lines, const QSignalSpy& clears) {
    // Both signals carry the memo page as their first argument. Reports for the other page are
    // passed over, and each match adds 1.
    int count = 0;
    for (const QSignalSpy* spy : {&lines, &clears})
        for (const QList<QVariant>& report : *spy)
            count += report.at(0).value<MemoPage>() == MemoPage::Control;
    return count;
}

} // namespace
// The data tables pass these enums through QVariant. The macro has to stand at global scope, after
// the unnamed namespace that defines them.
Q_DECLARE_METATYPE(Press)
Q_DECLARE_METATYPE(Silence)
Q_DECLARE_METATYPE(Ending)

class ControllerAwayTest : public QObject {
    Q_OBJECT

private:
    // Holds the firmware image for the update test and is removed together with the test object.
    QTemporaryDir dir_;

    // Performs one press and then settles the window, also for Nothing, so that every row reaches
    // the checks that follow in the same condition. A click on a disabled button has no effect.
    static void press(SimWindow& w, Press what) {
        switch (what) {
        case Press::Nothing:
            break;
        case Press::WriteConfig:
            QTest::mouseClick(writeConfig(w), Qt::LeftButton);
            break;
        case Press::WriteConfigShortcut:
            // The key goes to the form and not to the button, so this way in has to be blocked
            // separately from a click.
            QTest::keyClick(w.form.get(), Qt::Key_W, Qt::ControlModifier);
            break;
        case Press::FilterReset:
            QTest::mouseClick(w.control().findChild<QPushButton*>(QStringLiteral("Button14")),
                              Qt::LeftButton);
            break;
        case Press::Setting:
            w.editSetting();
            break;
        }
        w.settle();
    }

private slots:
    // Runs once before all tests. The colour limits checked through fillSaturation rely on this
    // style.
    void initTestCase() {
        // Styled as the program is, so the bars show the colours a technician sees.
        kiv::ui::applyCarbonStyle(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    }

    // The flag decides when the press falls: after the window has reacted to the loss, or between
    // the session's discovery of it and the window's reaction.
    void workModeComesBackByItselfWhateverWasPressed_data() {
        QTest::addColumn<Press>("pressed");
        QTest::addColumn<bool>("whileTheLossIsFound");
        QTest::newRow("nothing") << Press::Nothing << false;
        QTest::newRow("Write Config") << Press::WriteConfig << false;
        // Pressed while the step that finds the loss runs: the window still offers the button.
        QTest::newRow("Write Config, while the loss is found") << Press::WriteConfig << true;
        QTest::newRow("Ctrl+W") << Press::WriteConfigShortcut << false;
        QTest::newRow("Ctrl+W, while the loss is found") << Press::WriteConfigShortcut << true;
        QTest::newRow("R") << Press::FilterReset << false;
        QTest::newRow("a setting") << Press::Setting << false;
    }

    void workModeComesBackByItselfWhateverWasPressed() {
        QFETCH(Press, pressed);
        QFETCH(bool, whileTheLossIsFound);
        SimWindow w;
        w.form->show();
        w.enterWorkMode();
        w.tick();
        QVERIFY(writeConfig(w)->isEnabled());
        // Pulling the bridge takes two ticks to sort out: the first only sees that the controller
        // no longer answers, the second finds that the bridge itself is gone.
        w.sim->board.unplug();
        if (whileTheLossIsFound) {
            // Only the session is ticked here, so the press arrives before the window settles.
            // press() settles it afterwards, and both branches meet at the same checks.
            w.form->session().tick();
            press(w, pressed);
        } else {
            w.tick();
        }
        QCOMPARE(w.memo2().last(), Offline);
        QVERIFY(!writeConfig(w)->isEnabled());
        if (!whileTheLossIsFound)
            press(w, pressed);

        // The bridge's absence is said once, in place of the controller's silence.
        w.tick();
        QCOMPARE(w.state(), kiv::KIV_CLOSE);
        QCOMPARE(w.memo2(), Gone);
        // A further tick without a bridge must not add the line a second time.
        w.tick();
        QCOMPARE(w.memo2(), Gone);
        QVERIFY(!writeConfig(w)->isEnabled());

        // Back on the same port: identified, then work mode with nothing else pressed.
        w.sim->board.plugIn();
        w.tick();
        QCOMPARE(w.state(), kiv::KIV_CHECK_USB_CONN);
        w.tick();
        QCOMPARE(w.state(), kiv::KIV_OPEN);
        // The whole memo is compared, so the notices about the loss must have been cleared on
        // reconnection.
        QCOMPARE(w.memo2(), QStringList{firmwareLine(w)});
        QVERIFY(writeConfig(w)->isEnabled());
        QVERIFY(w.control().findChild<QWidget*>(QStringLiteral("GroupBox10"))->isEnabled());
        // Emptying the log first makes sure that the frame found below was sent by this tick and
        // not during identification.
        w.sim->board.wireLog().clear();
        w.tick();
        QVERIFY(kiv::ui::testing::containsFrame(w.sent(), {0xFF, 0x01, 0xFF}));
        QCOMPARE(w.state(), kiv::KIV_OPEN);
    }

    // Crosses both ways of falling silent with both endings. The expected lines differ only by the
    // way in, because a search from the start also announces itself.
    void silentControllerIsSaidOnceUntilItAnswersOrItsBridgeGoes_data() {
        QTest::addColumn<Silence>("silence");
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<QStringList>("said");
        const QStringList inWorkMode = {"Error read config", Offline};
        const QStringList fromTheStart = {"Searching Controller", "...", "Error reading config",
                                          Offline};
        QTest::newRow("in work mode, answers again")
            << Silence::InWorkMode << Ending::Answers << inWorkMode;
        QTest::newRow("in work mode, the bridge goes")
            << Silence::InWorkMode << Ending::BridgeGoes << inWorkMode;
        QTest::newRow("from the start, answers")
            << Silence::FromTheStart << Ending::Answers << fromTheStart;
        QTest::newRow("from the start, the bridge goes")
            << Silence::FromTheStart << Ending::BridgeGoes << fromTheStart;
    }

    // Follows one silence from its first report through three quiet retries to its end. The
    // retries may change neither the memo nor the state, and the speed display must be greyed
    // meanwhile.
    void silentControllerIsSaidOnceUntilItAnswersOrItsBridgeGoes() {
        QFETCH(Silence, silence);
        QFETCH(Ending, ending);
        QFETCH(QStringList, said);
        SimWindow w;
        w.form->show();
        auto* inflow = rpmBar(w, "ProgressBar1");
        if (silence == Silence::InWorkMode) {
            w.enterWorkMode();
            // The fans run up, so the speed bars have a filled part to show.
            w.sim->manualClock.advance(std::chrono::seconds(5));
            w.tick();
            QVERIFY(inflow->value() > 0);
            QVERIFY(fillSaturation(inflow) > 100);
            // With no reply bytes allowed, the controller is mute while the bridge stays plugged
            // in.
            w.sim->firmware->setFaults({.replyByteBudget = 0});
        } else {
            w.identify();
            // Identification is finished before the silence begins, and the silence before the
            // page is changed, so the first read for Control Mode already goes unanswered.
            w.sim->firmware->setFaults({.replyByteBudget = 0});
            w.form->pageControl().setCurrentIndex(1);
        }
        w.tick();
        const QStringList memo = w.memo2();
        // Only the end of the memo is compared, since other lines may stand above the report.
        QCOMPARE(memo.mid(memo.size() - said.size()), said);
        QVERIFY(!memo.contains(QStringLiteral("Device not found")));
        QVERIFY(!writeConfig(w)->isEnabled());

        // The retries say nothing: no clearing back to "Searching Controller", no flicker.
        QSignalSpy lines(&w.form->session(), &kiv::DeviceSession::memoLine);
        // Comparing the memo texts alone would miss a clear followed by the same lines again. The
        // spies start after the first report, so any count above 0 comes from a retry.
        QSignalSpy clears(&w.form->session(), &kiv::DeviceSession::memoCleared);
        for (int retry = 0; retry < 3; ++retry) {
            w.tick();
            QCOMPARE(w.memo2(), memo);
            QCOMPARE(w.state(), kiv::KIV_CHECK_USB_CONN);
        }
        QCOMPARE(controlMemoReports(lines, clears), 0);
        for (const char* name : {"ProgressBar1", "ProgressBar2", "Label19", "Label20"})
            QVERIFY2(!w.control().findChild<QWidget*>(QString::fromLatin1(name))->isEnabled(),
                     name);
        // From the start the fans never ran in this test, so only the other case has a filled part
        // whose colour can fade.
        if (silence == Silence::InWorkMode)
            QVERIFY(fillSaturation(inflow) < 40);

        if (ending == Ending::Answers) {
            // Default faults let the controller answer again, and a single tick is enough to
            // return to work mode.
            w.sim->firmware->setFaults({});
            w.tick();
            QCOMPARE(w.state(), kiv::KIV_OPEN);
            QCOMPARE(w.memo2(), QStringList{firmwareLine(w)});
            QVERIFY(inflow->isEnabled());
            QVERIFY(writeConfig(w)->isEnabled());
        } else {
            // The controller was already known to be silent, so one tick reaches KIV_CLOSE here,
            // where a loss from open work mode needs two.
            w.sim->board.unplug();
            w.tick();
            QCOMPARE(w.state(), kiv::KIV_CLOSE);
            QCOMPARE(w.memo2(), Gone);
            QVERIFY(!inflow->isEnabled());
        }
    }

    // Cuts the connection inside the second block of a three-part update, then checks the report,
    // the stopped progress and the warning that remains after reconnection.
    void unplugMidUpdateSaysTheControllerMustBeUpdatedAgain() {
        SimWindow w;
        w.form->show();
        w.identify();
        const QString path = dir_.filePath(QStringLiteral("firmware.hex"));
        {
            // The inner scope closes the file, so its content is on disk before the window reads
            // it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::fromStdString(
                kiv::test::flashImageText(kiv::test::countingBytes(640, 0x20))));
        }
        // The answer has to be in place before the click, because the file button asks for the
        // path at once.
        w.dialogs->firmwareAnswer = path;
        w.program().firmwareFileButton->click();
        w.program().writeButton->click();
        // The erase (6 bytes on the wire) and the first block (268) go through; the second
        // block's data does not.
        w.sim->board.unplugAfterWireBytes(6 + 268 + 100);
        w.tick();

        // The address named is where the interrupted block starts: 0x100 is 256 bytes into the
        // image, just behind the first block.
        const QStringList lost = {
            "The connection to the bridge was lost during the update at 0x08000100",
            "Update firmware error", "The controller must be updated again before use"};
        QStringList memo = w.memo1();
        QCOMPARE(memo.mid(memo.size() - lost.size()), lost);
        // Joining the lines finds the phrase inside any line, whereas contains() on the list
        // matches whole lines only. The loss must not also be reported as an ordinary write
        // failure.
        QVERIFY(!memo.join('|').contains(QStringLiteral("Write error")));
        QVERIFY(!memo.contains(QStringLiteral("Chip disconnect")));
        // The bar stops where the writing stopped, greyed, with no time left to wait for.
        auto* bar = w.program().firmwareProgress;
        QCOMPARE(bar->value(), 20);
        QVERIFY(!bar->isEnabled());
        QCOMPARE(w.program().firmwareProgressLabel->text(), QStringLiteral("20 %"));
        // The window must be usable again after the failure, or the update could not be repeated.
        QVERIFY(w.form->isEnabled());

        w.tick();
        QCOMPARE(w.memo1().last(), QStringLiteral("Device not found"));
        w.sim->board.plugIn();
        w.tick();
        QCOMPARE(w.state(), kiv::KIV_CHECK_USB_CONN);
        // The verdict stays above what the search found.
        memo = w.memo1();
        QVERIFY(memo.contains(lost.first()));
        QCOMPARE(memo.last(), QStringLiteral("The controller is connected again and must be "
                                             "updated again before use"));
    }

    // The flag tells the mode the bridge starts in, so true is the switch away from VCP and false
    // the way back.
    void driverSwitchIsAnnouncedAtThePressAndChangeWaitsForTheBridge_data() {
        QTest::addColumn<bool>("vcp");
        QTest::newRow("to USBXpress") << true;
        QTest::newRow("back to VCP") << false;
    }

    void driverSwitchIsAnnouncedAtThePressAndChangeWaitsForTheBridge() {
        QFETCH(bool, vcp);
        SimWindow w(vcp ? sim::BridgeConfig::vcp() : sim::BridgeConfig::usbXpress());
        // The first tick finds the bridge, and only then can Change be pressed.
        w.tick();
        QVERIFY(w.program().changeButton->isEnabled());
        QTest::mouseClick(w.program().changeButton, Qt::LeftButton);
        // Settling handles the click without a session step, so what is checked next comes from
        // the press alone.
        w.settle();
        // Before the step that switches: said at once, and nothing to press twice.
        QCOMPARE(w.memo1(), QStringList{"Switching driver mode ..."});
        QVERIFY(!w.program().changeButton->isEnabled());
        w.tick();
        QCOMPARE(w.memo1(), QStringList({"Switching driver mode ...", "Change VID status: succes",
                                         "Reset Chip"}));
        QVERIFY(!w.program().changeButton->isEnabled());
        // The bridge is back with its new product ID: the search that finds it enables Change.
        w.waitForReenumeration();
        w.tick();
        QVERIFY(w.program().changeButton->isEnabled());
    }
};

QTEST_MAIN(ControllerAwayTest)
#include "controller_away_test.moc"
