// Checks the bootloader model against an independent client: Debian's stm32flash, talking
// to board_simulator over a pseudo-terminal.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr int kFlashSize = 0x20000;
// Applies to each wait separately, not to the test as a whole.
constexpr int kProcessTimeoutMs = 120000;

struct CrosscheckCase {
    const char* name;
    int imageSize;
    // Also the number of leading flash bytes that must still read 0xFF afterwards.
    int imageOffset; // from the flash start
};

class Stm32flashCrosscheck : public testing::TestWithParam<CrosscheckCase> {
protected:
    // Skipping here keeps the test body from running, so a machine without the two tools reports a
    // skip and not a failure.
    void SetUp() override {
        stm32flash_ = QStandardPaths::findExecutable("stm32flash");
        objcopy_ = QStandardPaths::findExecutable("objcopy");
        if (stm32flash_.isEmpty() || objcopy_.isEmpty())
            GTEST_SKIP() << "stm32flash or objcopy is not installed (scripts/setup installs them)";
        ASSERT_TRUE(dir_.isValid());
    }

    // Needed when an assertion leaves the test early with the board still running; after a full
    // run the board has already ended and nothing happens.
    void TearDown() override {
        if (board_.state() != QProcess::NotRunning) {
            board_.terminate();
            board_.waitForFinished(kProcessTimeoutMs);
        }
    }

    // Starts the board on a pty and returns the pty's path.
    QString startBoard() {
        board_.start(QStringLiteral(BOARD_SIMULATOR), {"--pty", "--flash-out", flashOut()});
        if (!board_.waitForStarted(kProcessTimeoutMs))
            return {};
        // A wake-up may bring only part of the line, so this waits until a line end has arrived.
        // An empty result means that the board did not start or went quiet, and the caller's
        // "/dev/" check then fails.
        while (!board_.canReadLine())
            if (!board_.waitForReadyRead(kProcessTimeoutMs))
                return {};
        return QString::fromUtf8(board_.readLine()).trimmed();
    }

    QString flashOut() const { return dir_.filePath("flash.bin"); }

    QByteArray run(const QString& program, const QStringList& arguments, int& exitCode) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        process.waitForFinished(kProcessTimeoutMs);
        // A crashed program has no meaningful exit code, so it becomes -1, which cannot pass for
        // success.
        exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return process.readAll();
    }

    QString stm32flash_;
    QString objcopy_;
    QTemporaryDir dir_;
    QProcess board_;
};

// Random bytes go through objcopy into a HEX file, through stm32flash into the simulated board,
// and return in the board's flash file for comparison. The tool's own -v check runs as well, but
// the file comparison does not depend on it.
TEST_P(Stm32flashCrosscheck, IdentifiesTheChipWritesAndVerifiesAnImage) {
    const CrosscheckCase& c = GetParam();
    QByteArray firmware(c.imageSize, Qt::Uninitialized);
    std::mt19937 random(static_cast<unsigned>(c.imageSize));
    for (char& b : firmware)
        b = static_cast<char>(random());
    QFile blob(dir_.filePath("firmware.bin"));
    ASSERT_TRUE(blob.open(QIODevice::WriteOnly));
    blob.write(firmware);
    // Closing flushes the buffered bytes, which objcopy must find in the file.
    blob.close();
    const QString hex = dir_.filePath("image.hex");
    int exitCode = 0;
    // The address is passed in decimal: offset 0x4100 gives 0x08004100, written as 134234368.
    run(objcopy_,
        {"-I", "binary", "-O", "ihex", "--change-addresses",
         QString::number(0x08000000 + c.imageOffset), blob.fileName(), hex},
        exitCode);
    ASSERT_EQ(exitCode, 0);

    const QString pty = startBoard();
    ASSERT_TRUE(pty.startsWith("/dev/")) << pty.toStdString();
    // 8n1 replaces the tool's default of even parity, which a pseudo-terminal does not carry.
    const QByteArray output =
        run(stm32flash_, {"-m", "8n1", "-b", "38400", "-w", hex, "-v", pty}, exitCode);
    EXPECT_EQ(exitCode, 0) << output.toStdString();
    EXPECT_TRUE(output.contains("Device ID    : 0x0410")) << output.toStdString();
    EXPECT_TRUE(output.contains("Version      : 0x22")) << output.toStdString();

    // The board must have exited before its flash file is read, because the file is written when
    // it ends.
    board_.terminate();
    ASSERT_TRUE(board_.waitForFinished(kProcessTimeoutMs));
    QFile flash(flashOut());
    ASSERT_TRUE(flash.open(QIODevice::ReadOnly));
    const QByteArray bytes = flash.readAll();
    ASSERT_EQ(bytes.size(), kFlashSize);
    EXPECT_EQ(bytes.mid(c.imageOffset, c.imageSize), firmware);
    // Shows that nothing was written below the image. With offset 0 both sides are empty and this
    // holds trivially.
    EXPECT_EQ(bytes.left(c.imageOffset), QByteArray(c.imageOffset, '\xFF'));
}

// 70000 bytes exceed 65536, so the HEX file needs a second upper address half. 777 is 194 words
// and one byte, and 0x4100 lies 0x100 into the page that starts at 0x4000.
INSTANTIATE_TEST_SUITE_P(Images, Stm32flashCrosscheck,
                         testing::Values(CrosscheckCase{"PastSixtyFourKilobytes", 70000, 0},
                                         CrosscheckCase{"OddSizeOffPageStart", 777, 0x4100}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
