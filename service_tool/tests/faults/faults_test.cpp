/*
 * Runs the window's operations against a simulated board, breaks them at chosen points and checks
 * the recovery. The faults are an unplugged board, a refused bootloader command and controller
 * replies cut short. A case builds a new FaultBench, uses prepare() to reach the operation's
 * starting state and run() to carry it out. A run that meets its fault must fail, leave a known
 * line in a memo and keep the window usable, and the same operation must then succeed in the same
 * window. The unplug points come from a clean run measured beforehand, so they follow the real
 * traffic.
 */
#include "fault_runs.h"

#include <QTemporaryDir>
#include <QtTest>

using kiv::sim::BootCommand;
using kiv::sim::BootFault;
using kiv::ui::testing::FaultBench;
using kiv::ui::testing::Operation;
using kiv::ui::testing::tickUntil;
namespace faults = kiv::ui::testing;

// QTest passes column values through QVariant, which needs both enums declared as metatypes, and
// the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(BootCommand)

namespace {

// Nothing derives this list from the enum, so a new operation is tested only once it is added here
// too.
constexpr Operation AllOperations[] = {Operation::FirmwareUpdate, Operation::EnterWorkMode,
                                       Operation::ConfigurationWrite, Operation::WriteConfig,
                                       Operation::FileLoad};
// Unplug points per operation: every byte for the short ones, evenly spread for the update.
constexpr int MaxUnplugPoints = 80;

// Compares whole memo lines, not parts of them, because QStringList::contains() looks for an equal
// element.
bool memoHasOneOf(FaultBench& b, const QStringList& lines) {
    const QStringList memos = b.w.memo1() + b.w.memo2();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString& line) { return memos.contains(line); });
}

QString memos(FaultBench& b) {
    return (b.w.memo1() + QStringList{"|"} + b.w.memo2()).join(" / ");
}

// Bytes on the wire in a clean run of the operation.
std::size_t cleanRunBytes(Operation operation) {
    QTemporaryDir dir;
    FaultBench b(dir.path());
    // Ends the program on failure, because without a clean byte count there are no unplug points
    // to build rows from.
    if (!b.prepare(operation))
        qFatal("%s: the board never got ready", faults::name(operation));
    b.w.sim->board.wireLog().clear();
    if (!b.run(operation))
        qFatal("%s failed without a fault: %s", faults::name(operation), qPrintable(memos(b)));
    return b.w.sim->board.wireLog().byteCount();
}

} // namespace

class FaultsTest : public QObject {
    Q_OBJECT

private:
    // Shared by the cases; each FaultBench writes its files there anew, truncating those of the
    // case before.
    QTemporaryDir dir_;

    // The window is usable again: enabled, and the session takes the next step.
    void checkNotHung(FaultBench& b) {
        QVERIFY(b.w.form->isEnabled());
        b.w.tick();
    }

    // After a failed update the next one writes the whole image.
    void checkRetry(FaultBench& b, Operation operation) {
        // Prepares again because the fault may have left the window in another state. A failed
        // check returns from this helper only, so the caller still runs on.
        QVERIFY2(b.prepare(operation), qPrintable(memos(b)));
        QVERIFY2(b.run(operation), qPrintable(memos(b)));
        if (operation == Operation::FirmwareUpdate) {
            const auto image = faults::firmwareImage();
            // The success line in the memo is not enough here: the flash itself must hold all 576
            // bytes of the image.
            QCOMPARE(faults::flashBytes(b.w, image.size()), image);
        }
    }

private slots:
    void unplugAtEveryStep_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<int>("unplugAfter");
        for (Operation operation : AllOperations) {
            const auto total = static_cast<int>(cleanRunBytes(operation));
            // The division rounds down, so 80 sets the spacing and is not a strict limit. A total
            // of 159 gives stride 1 and tries every byte; 1000 gives stride 12 and 84 rows, from 0
            // to 996.
            const int stride = std::max(1, total / MaxUnplugPoints);
            for (int after = 0; after < total; after += stride)
                QTest::addRow("%s, after %d of %d bytes", faults::name(operation), after, total)
                    << operation << after;
            // A stride above 1 can step past the last byte, so the point where just that byte is
            // missing gets its own row.
            QTest::addRow("%s, before the last byte", faults::name(operation))
                << operation << total - 1;
        }
    }

    void unplugAtEveryStep() {
        QFETCH(Operation, operation);
        QFETCH(int, unplugAfter);
        FaultBench b(dir_.path());
        QVERIFY(b.prepare(operation));
        // Set after prepare(), so the offset counts from the same point as in cleanRunBytes(),
        // which clears the wire log there. With 0 the board goes before the operation's first
        // byte.
        b.w.sim->board.unplugAfterWireBytes(static_cast<std::size_t>(unplugAfter));

        QVERIFY2(!b.run(operation), qPrintable(memos(b)));
        QVERIFY2(memoHasOneOf(b, faults::failureLines(operation)), qPrintable(memos(b)));
        checkNotHung(b);
        // Back to searching, and the search finds nothing while the board is away.
        QVERIFY(tickUntil(b.w, [&] { return b.w.state() == kiv::KIV_CLOSE; }));
        // A further tick shows that the state stays KIV_CLOSE and was not merely passed through.
        b.w.tick();
        QCOMPARE(b.w.state(), kiv::KIV_CLOSE);
        QVERIFY2(b.w.memo1().contains("Device not found"), qPrintable(memos(b)));

        b.w.sim->board.plugIn();
        b.w.waitForReenumeration();
        if (operation == Operation::FirmwareUpdate) {
            // Whatever the flash holds now, the bootloader still answers and identifies the board.
            QVERIFY(tickUntil(b.w, [&] { return b.w.state() == kiv::KIV_CHECK_USB_CONN; }));
        }
        checkRetry(b, operation);
    }

    void bootloaderRefusesEachCommandInTurn_data() {
        QTest::addColumn<BootCommand>("command");
        // The step within the command that is refused: 0 is the command itself, 1 the address or
        // erase request, 2 the length or data.
        QTest::addColumn<int>("stage");
        QTest::newRow("sync") << BootCommand::Sync << 0;
        QTest::newRow("Get") << BootCommand::Get << 0;
        QTest::newRow("Get ID") << BootCommand::GetId << 0;
        QTest::newRow("Read Memory, command") << BootCommand::ReadMemory << 0;
        QTest::newRow("Read Memory, address") << BootCommand::ReadMemory << 1;
        QTest::newRow("Read Memory, length") << BootCommand::ReadMemory << 2;
        QTest::newRow("Erase, command") << BootCommand::Erase << 0;
        QTest::newRow("Erase, request") << BootCommand::Erase << 1;
        QTest::newRow("Write Memory, command") << BootCommand::WriteMemory << 0;
        QTest::newRow("Write Memory, address") << BootCommand::WriteMemory << 1;
        QTest::newRow("Write Memory, data") << BootCommand::WriteMemory << 2;
    }

    // Every occurrence of the command in an identification and a firmware update, one run
    // each, until a run goes through untouched.
    void bootloaderRefusesEachCommandInTurn() {
        QFETCH(BootCommand, command);
        QFETCH(int, stage);
        const QStringList identificationLines = {"Error CP init", "Device is not Tarvo",
                                                 "Read Mem fail"};
        const QStringList updateLines = {"Chip erase fail", "Update firmware error"};
        int refusals = 0;
        // The image goes out as blocks of 256, 256 and 64 bytes, so an update sends Write Memory
        // as occurrences 0, 1 and 2, and number 3 is not reached. The bound of 16 ends the loop
        // should the fault strike every time.
        for (int occurrence = 0; occurrence < 16; ++occurrence) {
            FaultBench b(dir_.path());
            // Set before the first tick, so that the commands of the identification are counted
            // too.
            b.w.sim->bootloader->injectFault({command, BootFault::Kind::Nack, occurrence, stage});
            b.w.tick();
            bool refused = b.w.state() != kiv::KIV_CHECK_USB_CONN;
            if (refused) {
                QVERIFY2(memoHasOneOf(b, identificationLines), qPrintable(memos(b)));
                QCOMPARE(b.w.state(), kiv::KIV_CLOSE);
            }
            // After a refused identification this must get there by further ticks, since the fault
            // strikes a single occurrence.
            QVERIFY(b.prepare(Operation::FirmwareUpdate));
            if (!b.run(Operation::FirmwareUpdate)) {
                refused = true;
                QVERIFY2(memoHasOneOf(b, updateLines), qPrintable(memos(b)));
                QCOMPARE(b.w.memo1().last(), QStringLiteral("Chip disconnect"));
                QCOMPARE(b.w.state(), kiv::KIV_CLOSE);
                checkNotHung(b);
                checkRetry(b, Operation::FirmwareUpdate);
            }
            // Neither part met the fault, so the command occurs less often than this number and
            // higher ones would not be met either.
            if (!refused)
                break;
            ++refusals;
        }
        // Keeps a command that is never sent from passing the test by leaving the loop at
        // occurrence 0.
        QVERIFY2(refusals > 0, "the tool never sent this command");
    }

    void controllerAnswersOneByteShort_data() {
        QTest::addColumn<Operation>("operation");
        // The update is left out because it talks to the bootloader, while short replies are a
        // fault of the controller firmware.
        for (Operation operation : AllOperations)
            if (operation != Operation::FirmwareUpdate)
                QTest::newRow(faults::name(operation)) << operation;
    }

    void controllerAnswersOneByteShort() {
        QFETCH(Operation, operation);
        FaultBench b(dir_.path());
        QVERIFY(b.prepare(operation));
        // Set after prepare(), whose first refresh in work mode needs whole replies.
        b.w.sim->firmware->setFaults({.shortReplies = true});
        QVERIFY2(!b.run(operation), qPrintable(memos(b)));
        QVERIFY2(memoHasOneOf(b, faults::failureLines(operation)), qPrintable(memos(b)));
        checkNotHung(b);
        // Out of work mode, towards entering it afresh; no ordinary tick takes it back in.
        b.w.tick();
        QVERIFY(b.w.state() != kiv::KIV_OPEN);
        b.w.sim->firmware->setFaults({});
        checkRetry(b, operation);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// below.
QTEST_MAIN(FaultsTest)
#include "faults_test.moc"
