// What a technician meets at the station with a unit that is not as expected: an unknown chip,
// a board pulled out during the update, files that are no image or record at all.
#include "cli_run.h"
#include "pty_board.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace {

using kiv::test::CliRun;
using kiv::test::PtyBoard;
using kiv::test::runCli;

class KivCliFaults : public testing::Test {
protected:
    // Without a valid folder no test body runs.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Returns the full path, ready to be passed as an argument. The EXPECTs record a failure but
    // still let the path through.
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
    // An empty path means there is no board to talk to, so the test stops before the companion is
    // started.
    ASSERT_FALSE(board.path().isEmpty());
    const QString image = write(QStringLiteral("unit.hex"), kiv::test::hexImage(1024));
    const CliRun run = runCli(QStringLiteral("tty:") + board.path(), {"flash", image});
    EXPECT_EQ(run.exitCode, 4) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("Unknown chip: ID 0x0413 is not in the chip table")))
        << run.err.toStdString();
    // The run has to end between identifying and erasing: no layout or erase line, yet the
    // disconnect step is still reached.
    EXPECT_FALSE(run.out.contains(QStringLiteral("flash layout")));
    EXPECT_FALSE(run.out.contains(QStringLiteral("Chip erase")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Chip disconnect")));
}

// A station that gates on identify must not pass a unit it could not flash.
TEST_F(KivCliFaults, IdentifyOfAChipMissingFromTheTableIsNotTheController) {
    PtyBoard board(dir.filePath(QStringLiteral("flash.bin")),
                   {QStringLiteral("--chip-id"), QStringLiteral("0x413")});
    ASSERT_FALSE(board.path().isEmpty());
    const CliRun run = runCli(QStringLiteral("tty:") + board.path(), {"identify"});
    EXPECT_EQ(run.exitCode, 4) << run.out.toStdString() << run.err.toStdString();
    // Here the message is wanted in both streams: as the result of identify in standard output and
    // as the reason for the failure in standard error.
    EXPECT_TRUE(
        run.out.contains(QStringLiteral("Unknown chip: ID 0x0413 is not in the chip table")))
        << run.out.toStdString();
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("Unknown chip: ID 0x0413 is not in the chip table")))
        << run.err.toStdString();
    // The search is case sensitive, so the "chip: " inside "Unknown chip: " does not match.
    EXPECT_FALSE(run.out.contains(QStringLiteral("Chip: "))) << run.out.toStdString();
}

// The tty hangs up when the board goes: that is a lost connection, not a failed write.
TEST_F(KivCliFaults, BoardPulledOutDuringTheUpdateIsALostConnection) {
    PtyBoard board(dir.filePath(QStringLiteral("flash.bin")), {QStringLiteral("--timed")});
    ASSERT_FALSE(board.path().isEmpty());
    const QString image = write(QStringLiteral("unit.hex"), kiv::test::hexImage(32 * 1024));
    // Started by hand because runCli returns only once the process has ended, and the board must
    // go while it is running.
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KIV_TARVO_BRIDGE"), QStringLiteral("tty:") + board.path());
    cli.setProcessEnvironment(environment);
    // waitForReadyRead watches only the current read channel, and the progress text comes on
    // standard error.
    cli.setReadChannel(QProcess::StandardError);
    cli.start(QStringLiteral(KIV_TARVO_CLI_PATH), {QStringLiteral("flash"), image});
    QByteArray err;
    // The text is gathered across reads, since "Progress:" may arrive split. The loop also ends
    // when the companion exits or stays silent too long, which the ASSERT then catches.
    while (!err.contains("Progress:") && cli.waitForReadyRead(PtyBoard::TimeoutMs))
        err += cli.readAllStandardError();
    ASSERT_TRUE(err.contains("Progress:")) << err.toStdString();
    // Pulled only after progress was seen, so the loss falls inside the update and not into
    // connecting.
    board.pull();
    ASSERT_TRUE(cli.waitForFinished(PtyBoard::TimeoutMs));
    // Adds what came after the last read; the earlier text has already been taken from the
    // process.
    err += cli.readAllStandardError();
    EXPECT_EQ(cli.exitCode(), 7) << err.toStdString();
    EXPECT_TRUE(err.contains("lost")) << err.toStdString();
}

// The type 04 record sets the upper address half to 0x0810, so the data record at offset 0 lands
// at 0x08100000.
TEST_F(KivCliFaults, ImageThatDoesNotFitTheFlashLeavesTheChipRunningItsFirmware) {
    // A record at 0x08100000: past the 128 KB of the medium-density chip.
    const QByteArray outside =
        ":020000040810E2\n" +
        kiv::test::hexRecord(0, std::vector<std::uint8_t>(16, 0x5A)).toLatin1() + "\n:00000001FF\n";
    const CliRun run =
        runCli(QStringLiteral("sim:usbxpress"), {"flash", write("far.hex", outside)});
    EXPECT_EQ(run.exitCode, 5) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("outside the flash"))) << run.err.toStdString();
    // The range check must come before the erase, or the refused image would leave an empty chip
    // behind.
    EXPECT_FALSE(run.out.contains(QStringLiteral("Chip erase")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Chip disconnect"))) << run.out.toStdString();
}

// The companion started by a shell in `folder`, so that `name` reaches it byte for byte
// (escapes such as \377 as printf takes them).
CliRun runInFolder(const QString& folder, const QString& bridge, const QString& words,
                   const QString& name) {
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KIV_TARVO_BRIDGE"), bridge);
    shell.setProcessEnvironment(environment);
    // The name is passed without a folder, so it resolves against this one.
    shell.setWorkingDirectory(folder);
    // `$0` is the companion's path. `words` stands unquoted and splits into arguments ("config
    // load" gives two), while the quoted printf result stays one. The name is a printf format
    // inside single quotes, so it must hold no quote or percent sign. With exec the companion
    // takes the shell's place, so the exit code and a kill concern it directly.
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("exec \"$0\" %1 \"$(printf '%2')\"").arg(words, name),
                 QStringLiteral(KIV_TARVO_CLI_PATH)});
    // A companion that hangs is killed, which counts as a crash and comes back as -1.
    if (!shell.waitForFinished(60000))
        shell.kill();
    shell.waitForFinished();
    return {shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1,
            QString::fromUtf8(shell.readAllStandardOutput()),
            QString::fromUtf8(shell.readAllStandardError())};
}

// One run: `kind` says what is put at `fileName` beforehand, `words` is the command in front of
// the name.
struct FileCase {
    const char* name;
    const char* words;
    const char* fileName; // printf's escapes
    enum Kind { Pipe, Folder, Image, Record } kind;
    int exitCode;
    const char* says; // in standard error for a failure, in standard output for success
};

class KivCliFiles : public testing::TestWithParam<FileCase> {};

TEST_P(KivCliFiles, OnlyRegularFilesAreReadAndNamesKeepTheirBytes) {
    const FileCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The printf program, started without a shell, turns the escapes into the same bytes that
    // runInFolder will pass, so the file made here is the one the companion is asked for.
    QProcess bytesOf;
    bytesOf.start(QStringLiteral("printf"), {QString::fromLatin1(c.fileName)});
    ASSERT_TRUE(bytesOf.waitForFinished());
    // Raw bytes go straight into a std::string; a detour through QString would replace those that
    // are not UTF-8.
    const std::string bytes = bytesOf.readAllStandardOutput().toStdString();
    const std::filesystem::path path = std::filesystem::path(dir.path().toStdString()) / bytes;
    switch (c.kind) {
    case FileCase::Pipe:
        // Nobody writes to this pipe, so a plain open for reading would block; the companion has
        // to look at the file type first.
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        break;
    case FileCase::Folder:
        ASSERT_TRUE(std::filesystem::create_directory(path));
        break;
    case FileCase::Image:
    case FileCase::Record: {
        const QByteArray content = c.kind == FileCase::Image
                                       ? kiv::test::hexImage(512)
                                       : kiv::test::configImage(kiv::SETTINGS_SIZE);
        // fopen takes the name as bytes, with no conversion on the way.
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(content.constData(), 1, static_cast<std::size_t>(content.size()), file);
        std::fclose(file);
        break;
    }
    }
    const CliRun run = runInFolder(dir.path(), QStringLiteral("sim:usbxpress"),
                                   QString::fromLatin1(c.words), QString::fromLatin1(c.fileName));
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString() << run.err.toStdString();
    const QString& where = c.exitCode == 0 ? run.out : run.err;
    EXPECT_TRUE(where.contains(QString::fromUtf8(c.says))) << where.toStdString();
    // A bad file must be turned down before the connection is made. EXPECT_FALSE holds for any
    // text that is never printed, so this spelling must stay the companion's own.
    if (c.exitCode != 0)
        EXPECT_FALSE(run.out.contains(QStringLiteral("Conected"))) << run.out.toStdString();
}

// Octal 377 and 376 are the bytes 0xFF and 0xFE, which never occur in UTF-8, so these names
// survive only if they are not decoded and encoded again.
INSTANTIATE_TEST_SUITE_P(
    Files, KivCliFiles,
    testing::Values(FileCase{"FlashFromAPipe", "flash", "unit.hex", FileCase::Pipe, 5,
                             "not a regular file"},
                    FileCase{"LoadFromAPipe", "config load", "unit.cnf", FileCase::Pipe, 5,
                             "not a regular file"},
                    FileCase{"FlashFromAFolder", "flash", "unit.hex", FileCase::Folder, 5,
                             "a folder, not a file"},
                    FileCase{"LoadFromAFolder", "config load", "unit.cnf", FileCase::Folder, 5,
                             "a folder, not a file"},
                    FileCase{"FlashANameThatIsNoUtf8", "flash", "unit\\377.hex", FileCase::Image, 0,
                             "Update firmware finish"},
                    FileCase{"LoadANameThatIsNoUtf8", "config load", "unit\\376.cnf",
                             FileCase::Record, 0, "read config OK"}),
    [](const auto& info) { return std::string(info.param.name); });

// `fileName` and `bytes` spell the same name twice, for the shell's printf and for the C++
// compiler; they must be changed together.
struct NameCase {
    const char* name;
    const char* words;
    const char* fileName; // printf's escapes
    const char* bytes;    // the name the file must get
};

class KivCliFileNames : public testing::TestWithParam<NameCase> {};

TEST_P(KivCliFileNames, SavesWriteTheNameWithTheBytesGiven) {
    const NameCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const CliRun run = runInFolder(dir.path(), QStringLiteral("sim:usbxpress"),
                                   QString::fromLatin1(c.words), QString::fromLatin1(c.fileName));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto folder = std::filesystem::path(dir.path().toStdString());
    // Looked up by the raw bytes, so a name with a replacement character in place of the odd byte
    // would not be found.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / std::string(c.bytes)));
    // Exactly one entry: a second file under a converted name, or a temporary one left behind,
    // fails the test.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
}

// Octal 375 is 3*64 + 7*8 + 5 = 253, or 0xFD, and 374 is 0xFC. The hex escapes end at the dot; a
// hex digit right after them would be taken into the escape.
INSTANTIATE_TEST_SUITE_P(Names, KivCliFileNames,
                         testing::Values(NameCase{"ConfigSave", "config save", "unit\\375.cnf",
                                                  "unit\xfd.cnf"},
                                         NameCase{"Read", "read", "unit\\374.hex", "unit\xfc.hex"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
