// What a technician meets at the station with a unit that is not as expected: an unknown chip,
// a board pulled out during the update, files that are no image or record at all.
#include "cli_run.h"
#include "pty_board.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using kiv::test::CliRun;
using kiv::test::PtyBoard;
using kiv::test::runCli;

class KivCliFaults : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }
    QByteArray flashOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(KivCliFaults, ChipMissingFromTheTableIsNotTheControllerAndKeepsItsFlash) {
    const QString flashOut = dir.filePath(QStringLiteral("flash.bin"));
    PtyBoard board(flashOut, {QStringLiteral("--chip-id"), QStringLiteral("0x413")});
    ASSERT_FALSE(board.path().isEmpty());
    const QString image = write(QStringLiteral("unit.hex"), kiv::test::hexImage(1024));
    const CliRun run = runCli(QStringLiteral("tty:") + board.path(), {"flash", image});
    EXPECT_EQ(run.exitCode, 4) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("0x0413 is unknown"))) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("flash layout")));
    EXPECT_FALSE(run.out.contains(QStringLiteral("Chip erase")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Chip disconnect")));
}

// The tty hangs up when the board goes: that is a lost connection, not a failed write.
TEST_F(KivCliFaults, BoardPulledOutDuringTheUpdateIsALostConnection) {
    PtyBoard board(dir.filePath(QStringLiteral("flash.bin")), {QStringLiteral("--timed")});
    ASSERT_FALSE(board.path().isEmpty());
    const QString image = write(QStringLiteral("unit.hex"), kiv::test::hexImage(32 * 1024));
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KIV_TARVO_BRIDGE"), QStringLiteral("tty:") + board.path());
    cli.setProcessEnvironment(environment);
    cli.setReadChannel(QProcess::StandardError);
    cli.start(QStringLiteral(KIV_TARVO_CLI_PATH), {QStringLiteral("flash"), image});
    QByteArray err;
    while (!err.contains("Progress:") && cli.waitForReadyRead(PtyBoard::TimeoutMs))
        err += cli.readAllStandardError();
    ASSERT_TRUE(err.contains("Progress:")) << err.toStdString();
    board.pull();
    ASSERT_TRUE(cli.waitForFinished(PtyBoard::TimeoutMs));
    err += cli.readAllStandardError();
    EXPECT_EQ(cli.exitCode(), 7) << err.toStdString();
    EXPECT_TRUE(err.contains("lost")) << err.toStdString();
}

TEST_F(KivCliFaults, ImageThatDoesNotFitTheFlashLeavesTheChipRunningItsFirmware) {
    // A record at 0x08100000: past the 128 KB of the medium-density chip.
    const QByteArray outside =
        ":020000040810E2\n" +
        kiv::test::hexRecord(0, std::vector<std::uint8_t>(16, 0x5A)).toLatin1() + "\n:00000001FF\n";
    const CliRun run =
        runCli(QStringLiteral("sim:usbxpress"), {"flash", write("far.hex", outside)});
    EXPECT_EQ(run.exitCode, 5) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("outside the flash"))) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("Chip erase")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Chip disconnect"))) << run.out.toStdString();
}

} // namespace
