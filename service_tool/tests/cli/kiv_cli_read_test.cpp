// `read FILE.hex` against board_simulator on a pty, with Debian's stm32flash as the peer
// that writes the file read from one board into another.
#include "cli_run.h"
#include "pty_board.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

using kiv::test::CliRun;
using kiv::test::PtyBoard;
using kiv::test::runCli;

// The chip's flash in bytes, 131 072 or 128 KiB; the file the simulated board leaves behind has to
// be exactly this long.
constexpr int kFlashSize = 0x20000;
constexpr int kTimeoutMs = 120000;

// Each test gets its own folder, so the boards' flash files and the HEX file may carry the same
// names in several tests. GTEST_SKIP in SetUp keeps the test body from running at all.
class KivCliRead : public testing::Test {
protected:
    void SetUp() override {
        stm32flash_ = QStandardPaths::findExecutable(QStringLiteral("stm32flash"));
        if (stm32flash_.isEmpty())
            GTEST_SKIP() << "stm32flash is not installed (scripts/setup installs it)";
        ASSERT_TRUE(dir_.isValid());
    }
    // Standard error is merged into the output, so a failed check prints all the peer said. A
    // crash yields -1, which cannot be taken for exit code 0.
    int run(const QString& program, const QStringList& arguments, QByteArray& output) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        process.waitForFinished(kTimeoutMs);
        output = process.readAll();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    // stm32flash writes `hex` into the board at `pty` and verifies it.
    void stm32flashWrites(const QString& hex, const QString& pty) {
        QByteArray output;
        EXPECT_EQ(run(stm32flash_, {"-m", "8n1", "-b", "115200", "-w", hex, "-v", pty}, output), 0)
            << output.toStdString();
    }
    QByteArray readAll(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    QString stm32flash_;
    QTemporaryDir dir_;
};

TEST_F(KivCliRead, KeepsAUnitsFlashInAFileThatStm32flashWritesBackIntoAnother) {
    // A unit in the field: 20 000 bytes of firmware from its flash start.
    QByteArray firmware(20000, Qt::Uninitialized);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(20000);
    for (char& b : firmware)
        b = static_cast<char>(random());
    QFile blob(path("unit.bin"));
    ASSERT_TRUE(blob.open(QIODevice::WriteOnly));
    blob.write(firmware);
    // Closing flushes the bytes to disk before the simulator is started with this file.
    blob.close();
    PtyBoard unit(path("unit-flash.bin"), {QStringLiteral("--flash-in"), blob.fileName()});
    ASSERT_TRUE(unit.path().startsWith(QStringLiteral("/dev/"))) << unit.path().toStdString();

    const CliRun read =
        runCli(QStringLiteral("tty:") + unit.path(), {QStringLiteral("read"), path("kept.hex")});
    ASSERT_EQ(read.exitCode, 0) << read.out.toStdString() << read.err.toStdString();
    EXPECT_TRUE(read.out.contains(QStringLiteral("Verify OK"))) << read.out.toStdString();
    // The flash file is read only once the board has stopped.
    ASSERT_TRUE(unit.stop());
    const QByteArray unitFlash = readAll(path("unit-flash.bin"));
    ASSERT_EQ(unitFlash.size(), kFlashSize);

    PtyBoard spare(path("spare-flash.bin"));
    ASSERT_FALSE(spare.path().isEmpty());
    stm32flashWrites(path("kept.hex"), spare.path());
    ASSERT_TRUE(spare.stop());
    // All 131 072 bytes are compared, so the area past the firmware must match too. Equal files
    // alone could both be wrong; the next check ties them to the 20 000 bytes put in.
    EXPECT_EQ(readAll(path("spare-flash.bin")), unitFlash);
    EXPECT_EQ(unitFlash.left(firmware.size()), firmware);
}

TEST_F(KivCliRead, AFileThatCannotBeWrittenIsABadFileAndTheChipRestarts) {
    PtyBoard unit(path("unit-flash.bin"));
    ASSERT_FALSE(unit.path().isEmpty());
    // The folder "missing" is never made, so the file cannot be created there.
    const CliRun read = runCli(QStringLiteral("tty:") + unit.path(),
                               {QStringLiteral("read"), path("missing/kept.hex")});
    EXPECT_EQ(read.exitCode, 5) << read.err.toStdString();
    EXPECT_TRUE(read.out.contains(QStringLiteral("Chip disconnect"))) << read.out.toStdString();
}

} // namespace
