// kiv_tarvo_cli as a production station: several bridges, one picked or all at once, the
// unit report, the bootloader's rate and the flash read back into a file.
#include "cli_run.h"
#include "controller/controller_settings.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

namespace {

using kiv::test::CliRun;
using kiv::test::configImage;
using kiv::test::hexImage;
using kiv::test::runCli;

// Splits at blanks and knows no quotes, so an argument with a space inside cannot be written this
// way. Several blanks in a row count as one, since empty pieces are dropped.
QStringList words(const char* text) {
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Builds the list of bridges for runCli: repeated("sim:usbxpress", 2) gives
// "sim:usbxpress,sim:usbxpress". The companion then names them sim1 and sim2, by their place in
// the list.
QString repeated(const char* selector, int times) {
    QStringList list;
    for (int i = 0; i < times; ++i)
        list << QString::fromLatin1(selector);
    return list.join(QLatin1Char(','));
}

// Returns the full path, ready to be an argument. The file is closed, and so flushed, when `file`
// goes out of scope, before the companion can open it. A file already there under the name is
// replaced.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

// One JSON object for each line of the report. The piece after the last newline is empty and
// skipped: "{...}\n" splits in two but counts as one record. A line that is not JSON fails the
// test yet still adds an object, an empty one, so the count of records stays that of the lines.
std::vector<QJsonObject> reportLines(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<QJsonObject> lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        lines.push_back(document.object());
    }
    return lines;
}

// The image hexImage(4096) puts at the flash start, as the flash then holds it.
QByteArray flashedImage() {
    // Each byte is i * 7 + 3 cut to eight bits: byte 0 is 3, byte 1 is 10, byte 36 is 255, and
    // byte 37 wraps from 262 to 6. The formula must stay in step with hexImage(), or the hash
    // check in the report test fails.
    QByteArray bytes(4096, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}

TEST(KivCliBridges, ListShowsEachBridgeWithItsModeAndProductText) {
    const CliRun run = runCli(QStringLiteral("sim:usbxpress,sim"), {QStringLiteral("list")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << run.out.toStdString();
    // simplified() folds each run of blanks into one, so the widths of the columns may change
    // without failing the test. The identifiers follow the order in the list, counted from 1.
    EXPECT_EQ(lines[0].simplified(), QStringLiteral("sim1 USBXpress USBXpress Device"));
    EXPECT_EQ(lines[1].simplified(),
              QStringLiteral("sim2 VCP Silicon Labs CP210x USB to UART Bridge"));
}

struct PickCase {
    const char* name;
    const char* bridges;
    const char* arguments;
    int exitCode;
    const char* outContains;
    const char* errContains;
};

// gtest prints a parameter through this function, which it finds by the type's namespace; without
// it a failure would show the raw bytes of the struct.
void PrintTo(const PickCase& c, std::ostream* os) {
    *os << c.name;
}

class KivCliPicksABridge : public testing::TestWithParam<PickCase> {};

TEST_P(KivCliPicksABridge, OnlyWhenItIsClearWhichOne) {
    const PickCase& c = GetParam();
    const CliRun run = runCli(QString::fromLatin1(c.bridges), words(c.arguments));
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QString::fromUtf8(c.outContains))) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.errContains))) << run.err.toStdString();
}

// The exit codes tell the failures apart: 2 for a command line that contradicts itself or lacks a
// value, 3 for bridges that are unknown, not attached or more than one. In DevicePicksTheSecond
// sim1 has mute=0, with which a bridge ends in exit code 4 in the tests below, so success shows
// that sim2 was the one asked.
INSTANTIATE_TEST_SUITE_P(
    Bridges, KivCliPicksABridge,
    testing::Values(PickCase{"TwoWithoutDeviceAreRefusedAsBefore", "sim:usbxpress,sim:usbxpress",
                             "identify", 3, "Found more that one device", "2 bridges attached"},
                    PickCase{"DevicePicksTheSecond", "sim:usbxpress:mute=0,sim:usbxpress",
                             "--device sim2 identify", 0, "Firmware: 2.3", ""},
                    PickCase{"DeviceThatIsNotAttached", "sim:usbxpress,sim:usbxpress",
                             "--device sim7 identify", 3, "", "no bridge \"sim7\" attached"},
                    PickCase{"UnknownBackEndInTheList", "sim:usbxpress,usb-magic", "list", 3, "",
                             "\"usb-magic\""},
                    PickCase{"DeviceAndAllTogether", "sim:usbxpress",
                             "--all --device sim1 identify", 2, "", "exclude each other"},
                    PickCase{"DeviceWithoutItsIdentifier", "sim:usbxpress", "identify --device", 2,
                             "", "--device wants a value"}),
    [](const auto& info) { return std::string(info.param.name); });

enum class Files { Firmware, LineConfig, ConfigSetWithAShortOne };

// `done` is the count of bridges that ended well and equals the number of "ok" verdicts in each
// case below; the size of `verdicts` is the number of bridges. A new case has to keep these in
// step with `bridges`.
struct StationCase {
    const char* name;
    QString bridges;
    const char* arguments; // FILE: the prepared file; DIR: the temporary folder
    Files files;
    int exitCode;
    int done;
    std::map<std::string, const char*> verdicts; // of each bridge in the report
};

void PrintTo(const StationCase& c, std::ostream* os) {
    *os << c.name;
}

class KivCliStation : public testing::TestWithParam<StationCase> {
protected:
    // Returns the text that takes the place of FILE. For the set it is a pattern, not a file: with
    // "unit-{id}.cnf" the bridge sim2 is expected to load unit-sim2.cnf, the one four bytes short.
    QString prepare(Files files) {
        switch (files) {
        case Files::Firmware:
            return writeFile(dir, QStringLiteral("firmware.hex"), hexImage(4096));
        case Files::LineConfig:
            return writeFile(dir, QStringLiteral("line.cnf"), configImage(kiv::SETTINGS_SIZE));
        case Files::ConfigSetWithAShortOne:
            writeFile(dir, QStringLiteral("unit-sim1.cnf"), configImage(kiv::SETTINGS_SIZE));
            writeFile(dir, QStringLiteral("unit-sim2.cnf"), configImage(kiv::SETTINGS_SIZE - 4));
            writeFile(dir, QStringLiteral("unit-sim3.cnf"), configImage(kiv::SETTINGS_SIZE));
            return dir.filePath(QStringLiteral("unit-{id}.cnf"));
        }
        return {};
    }
    QTemporaryDir dir;
};

TEST_P(KivCliStation, RunsEveryBridgeAtOnceAndRecordsEachUnit) {
    const StationCase& c = GetParam();
    ASSERT_TRUE(dir.isValid());
    const QString file = prepare(c.files);
    const QString report = dir.filePath(QStringLiteral("station.jsonl"));
    // The text is split before the paths are put in, so a folder whose name has a blank in it
    // still makes one argument.
    QStringList arguments = words(c.arguments);
    arguments.replaceInStrings(QStringLiteral("FILE"), file);
    arguments.replaceInStrings(QStringLiteral("DIR"), dir.path());
    arguments =
        QStringList{QStringLiteral("--all"), QStringLiteral("--report"), report} + arguments;

    const CliRun run = runCli(c.bridges, arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString() << run.err.toStdString();
    QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // takeLast() needs a list that is not empty, so a run without output has to stop here.
    ASSERT_FALSE(lines.isEmpty());
    // The summary comes last and is taken off the list, which leaves the lines of the bridges for
    // the loop. With two of three flashed it reads "2 of 3 controllers done".
    EXPECT_EQ(lines.takeLast(),
              QStringLiteral("%1 of %2 controllers done").arg(c.done).arg(c.verdicts.size()));
    // Every other line is one bridge's own, whole.
    static const QRegularExpression own(QStringLiteral("^sim[0-9]+: "));
    // Standard error goes through the same check. The bridges run at the same time, so output of
    // two of them mixed within a line could leave a piece without its "sim1: " in front.
    for (const QString& line : lines + run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        EXPECT_TRUE(own.match(line).hasMatch()) << line.toStdString();

    const std::vector<QJsonObject> records = reportLines(report);
    ASSERT_EQ(records.size(), c.verdicts.size());
    for (const QJsonObject& record : records) {
        const std::string bridge = record[QStringLiteral("bridge")].toString().toStdString();
        // A fatal check, since at() would throw for a bridge that the case does not list.
        ASSERT_TRUE(c.verdicts.contains(bridge)) << bridge;
        EXPECT_EQ(record[QStringLiteral("verdict")].toString().toStdString(), c.verdicts.at(bridge))
            << bridge;
        // exit_code is 0 exactly when the verdict is "ok". The std::string makes this a comparison
        // of texts; two char pointers would compare addresses.
        EXPECT_EQ(record[QStringLiteral("exit_code")].toInt() == 0,
                  std::string(c.verdicts.at(bridge)) == "ok");
        EXPECT_TRUE(
            QDateTime::fromString(record[QStringLiteral("time")].toString(), Qt::ISODateWithMs)
                .isValid());
        EXPECT_GE(record[QStringLiteral("seconds")].toDouble(), 0.0);
    }
}

// One bridge that fails neither stops the others nor is hidden by them: with sim2 unplugged, sim1
// and sim3 end in "ok", the last line reads 2 of 3, and the whole run returns 7. Where the bridges
// fail in different ways the run still returns one code, 6 in the case of 6 and 7 together.
INSTANTIATE_TEST_SUITE_P(
    Runs, KivCliStation,
    testing::Values(StationCase{"TwoFlashed",
                                repeated("sim:usbxpress", 2),
                                "flash FILE",
                                Files::Firmware,
                                0,
                                2,
                                {{"sim1", "ok"}, {"sim2", "ok"}}},
                    StationCase{"EightFlashed",
                                repeated("sim:usbxpress", 8),
                                "flash FILE",
                                Files::Firmware,
                                0,
                                8,
                                {{"sim1", "ok"},
                                 {"sim2", "ok"},
                                 {"sim3", "ok"},
                                 {"sim4", "ok"},
                                 {"sim5", "ok"},
                                 {"sim6", "ok"},
                                 {"sim7", "ok"},
                                 {"sim8", "ok"}}},
                    StationCase{"OneUnpluggedInTheMiddleOfItsFlash",
                                "sim:usbxpress,sim:usbxpress:unplug=3000,sim:usbxpress",
                                "flash FILE",
                                Files::Firmware,
                                7,
                                2,
                                {{"sim1", "ok"},
                                 {"sim2", "lost connection: must be flashed again"},
                                 {"sim3", "ok"}}},
                    StationCase{"OneThatNeverAnswers",
                                "sim:usbxpress,sim:usbxpress,sim:usbxpress:mute=0",
                                "flash FILE",
                                Files::Firmware,
                                4,
                                2,
                                {{"sim1", "ok"}, {"sim2", "ok"}, {"sim3", "not the controller"}}},
                    // A half-written unit outweighs one whose bridge went away.
                    StationCase{"OneFallsSilentMidFlashAnotherIsUnplugged",
                                "sim:usbxpress:unplug=3000,sim:usbxpress:mute=3000,sim:usbxpress",
                                "flash FILE",
                                Files::Firmware,
                                6,
                                1,
                                {{"sim1", "lost connection: must be flashed again"},
                                 {"sim2", "write or verify failure: must be flashed again"},
                                 {"sim3", "ok"}}},
                    StationCase{"OneShortFileInTheConfigurationSet",
                                repeated("sim:usbxpress", 3),
                                "config load FILE",
                                Files::ConfigSetWithAShortOne,
                                5,
                                2,
                                {{"sim1", "ok"}, {"sim2", "bad file"}, {"sim3", "ok"}}},
                    StationCase{"OneLineConfigurationForAll",
                                repeated("sim:usbxpress", 2),
                                "config load FILE",
                                Files::LineConfig,
                                0,
                                2,
                                {{"sim1", "ok"}, {"sim2", "ok"}}},
                    StationCase{"ConfigurationSavedPerBridge",
                                repeated("sim:usbxpress", 2),
                                "config save DIR/saved.cnf",
                                Files::LineConfig,
                                0,
                                2,
                                {{"sim1", "ok"}, {"sim2", "ok"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// With --all the name given is only a pattern: unit.cnf becomes unit-sim1.cnf and unit-sim2.cnf,
// the identifier going in before the extension. Without that, two bridges would write to the same
// file.
TEST(KivCliStationFiles, ConfigSaveWritesOneFilePerBridgeNamedByItsIdentifier) {
    QTemporaryDir dir;
    const CliRun run = runCli(repeated("sim:usbxpress", 2),
                              {QStringLiteral("--all"), QStringLiteral("config"),
                               QStringLiteral("save"), dir.filePath(QStringLiteral("unit.cnf"))});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    for (const char* name : {"unit-sim1.cnf", "unit-sim2.cnf"}) {
        QFile saved(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(saved.size(), static_cast<qint64>(kiv::SETTINGS_SIZE)) << name;
    }
}

TEST(KivCliReport, HoldsTheChipTheVersionsAndTheHashOfTheImageAsFlashed) {
    QTemporaryDir dir;
    const QString hex = writeFile(dir, QStringLiteral("firmware.hex"), hexImage(4096));
    const QString report = dir.filePath(QStringLiteral("station.jsonl"));
    // The report exists before the run, with one line ended by a newline, to show that a record is
    // added and nothing is replaced.
    writeFile(dir, QStringLiteral("station.jsonl"), QByteArray("{\"earlier\":\"unit\"}\n"));
    const CliRun run = runCli(QStringLiteral("sim:usbxpress"),
                              {QStringLiteral("--report"), report, QStringLiteral("flash"), hex});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    const std::vector<QJsonObject> records = reportLines(report);
    ASSERT_EQ(records.size(), 2u) << "the earlier line is kept";
    const QJsonObject& unit = records[1];
    EXPECT_EQ(unit[QStringLiteral("bridge")].toString(), QStringLiteral("sim1"));
    EXPECT_EQ(unit[QStringLiteral("chip_id")].toString(), QStringLiteral("0x0410"));
    EXPECT_EQ(unit[QStringLiteral("bootloader")].toString(), QStringLiteral("2.2"));
    EXPECT_EQ(unit[QStringLiteral("firmware_before")].toString(), QStringLiteral("2.3"));
    // The image ends below the version bytes, which the mass erase cleared.
    EXPECT_TRUE(unit[QStringLiteral("firmware_after")].isNull());
    // The hash is taken over the 4096 bytes of the image, not over the text of the HEX file, so it
    // does not depend on how that file is laid out.
    EXPECT_EQ(unit[QStringLiteral("image_sha256")].toString(),
              QString::fromLatin1(
                  QCryptographicHash::hash(flashedImage(), QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(unit[QStringLiteral("bytes_written")].toInt(), 4096);
    EXPECT_EQ(unit[QStringLiteral("verdict")].toString(), QStringLiteral("ok"));
    EXPECT_EQ(unit[QStringLiteral("exit_code")].toInt(), 0);
}

struct HalfWrittenCase {
    const char* name;
    const char* bridge;
    int exitCode;
    const char* verdict;
    bool allWritten; // the failure came in the read-back
};

void PrintTo(const HalfWrittenCase& c, std::ostream* os) {
    *os << c.name;
}

class KivCliHalfWritten : public testing::TestWithParam<HalfWrittenCase> {};

// The record a reject list is built from: what the unit took before it failed, and that it
// holds no firmware now.
TEST_P(KivCliHalfWritten, UnitIsRecordedWithTheBytesItTookAndMustBeFlashedAgain) {
    const HalfWrittenCase& c = GetParam();
    QTemporaryDir dir;
    const QString hex = writeFile(dir, QStringLiteral("firmware.hex"), hexImage(4096));
    const QString report = dir.filePath(QStringLiteral("station.jsonl"));
    const CliRun run = runCli(QString::fromLatin1(c.bridge),
                              {QStringLiteral("--report"), report, QStringLiteral("flash"), hex});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("must be flashed again"))) << run.err.toStdString();
    const std::vector<QJsonObject> records = reportLines(report);
    ASSERT_EQ(records.size(), 1u);
    const QJsonObject& unit = records[0];
    const int written = unit[QStringLiteral("bytes_written")].toInt();
    // A failure in the read-back comes after the last block, so all 4096 bytes count as written.
    // Otherwise the count lies strictly between: with blocks of 256 bytes it runs from 256 to
    // 3840, one to fifteen of the sixteen blocks.
    if (c.allWritten) {
        EXPECT_EQ(written, 4096);
    } else {
        EXPECT_GT(written, 0);
        EXPECT_LT(written, 4096);
        EXPECT_EQ(written % 256, 0) << "whole blocks only";
    }
    // The old version has to be read before the erase, so the record still has it although the
    // chip no longer does.
    EXPECT_EQ(unit[QStringLiteral("firmware_before")].toString(), QStringLiteral("2.3"));
    EXPECT_EQ(unit[QStringLiteral("firmware_after")].toString(),
              QStringLiteral("no valid firmware"));
    EXPECT_EQ(unit[QStringLiteral("verdict")].toString(), QString::fromLatin1(c.verdict));
    EXPECT_EQ(unit[QStringLiteral("exit_code")].toInt(), c.exitCode);
}

// The two silent cases differ only in the number after mute: with 150 the board stops answering
// while blocks are still being written, with 3000 after the last of them. Both return 6; the
// bridge that goes away returns 7.
INSTANTIATE_TEST_SUITE_P(
    Units, KivCliHalfWritten,
    testing::Values(HalfWrittenCase{"UnpluggedMidFlash", "sim:usbxpress:unplug=3000", 7,
                                    "lost connection: must be flashed again", false},
                    HalfWrittenCase{"SilentMidFlash", "sim:usbxpress:mute=150", 6,
                                    "write or verify failure: must be flashed again", false},
                    HalfWrittenCase{"SilentInTheReadBack", "sim:usbxpress:mute=3000", 6,
                                    "write or verify failure: must be flashed again", true}),
    [](const auto& info) { return std::string(info.param.name); });

// An image that ends two bytes short of a word: the chip gets them as 0xFF, the hash does not.
TEST(KivCliReport, HashIsOfTheBytesObjcopyMakesAndThePaddingIsApart) {
    // objcopy turns the same HEX file into bytes independently of the companion, so the expected
    // hash does not rest on the code under test.
    const QString objcopy = QStandardPaths::findExecutable(QStringLiteral("objcopy"));
    if (objcopy.isEmpty())
        GTEST_SKIP() << "objcopy is not installed (scripts/setup installs it)";
    QTemporaryDir dir;
    QByteArray text = hexImage(4080);
    // Takes off the end record, 12 characters with its newline, so that another data record can
    // follow. This needs hexImage() to end in exactly that text.
    text.chop(QByteArray(":00000001FF\n").size());
    // 14 bytes at address 4080 end at 4094, two short of the next multiple of four, 4096. The end
    // record goes back on after them, since a HEX file closes with it.
    text += kiv::test::hexRecord(4080, std::vector<std::uint8_t>(14, 0x42)).toLatin1() +
            "\n:00000001FF\n";
    const QString hex = writeFile(dir, QStringLiteral("firmware.hex"), text);
    const QString bin = dir.filePath(QStringLiteral("firmware.bin"));
    QProcess peer;
    // The gap filler goes between pieces of data, not after the last one, so the binary stops at
    // the image's last byte. The size check below holds it to 4080 + 14 = 4094.
    peer.start(objcopy, {"-I", "ihex", "-O", "binary", "--gap-fill", "0xff", hex, bin});
    ASSERT_TRUE(peer.waitForFinished(60000));
    ASSERT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    QFile binary(bin);
    ASSERT_TRUE(binary.open(QIODevice::ReadOnly));
    const QByteArray bytes = binary.readAll();
    ASSERT_EQ(bytes.size(), 4094);

    const QString report = dir.filePath(QStringLiteral("station.jsonl"));
    const CliRun run = runCli(QStringLiteral("sim:usbxpress"),
                              {QStringLiteral("--report"), report, QStringLiteral("flash"), hex});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::vector<QJsonObject> records = reportLines(report);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(
        records[0][QStringLiteral("image_sha256")].toString(),
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    // The hash covers 4094 bytes, while this count includes the two added ones: 4094 + 2 = 4096.
    EXPECT_EQ(records[0][QStringLiteral("bytes_written")].toInt(), 4096);
    EXPECT_EQ(records[0][QStringLiteral("padding_bytes")].toInt(), 2);
}

struct UnwritableCase {
    const char* name;
    const char* report; // in the temporary folder
};

void PrintTo(const UnwritableCase& c, std::ostream* os) {
    *os << c.name;
}

class KivCliUnwritableReport : public testing::TestWithParam<UnwritableCase> {};

TEST_P(KivCliUnwritableReport, FailsTheCommandBeforeAnyDeviceIsTouched) {
    QTemporaryDir dir;
    // Only "folder" is made. The first case then names something that exists but is no file, the
    // second a file whose folder is not there.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QString hex = writeFile(dir, QStringLiteral("firmware.hex"), hexImage(4096));
    const CliRun run =
        runCli(repeated("sim:usbxpress", 2), {QStringLiteral("--all"), QStringLiteral("--report"),
                                              dir.filePath(QString::fromLatin1(GetParam().report)),
                                              QStringLiteral("flash"), hex});
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_TRUE(run.err.contains(QStringLiteral("cannot be written"))) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("Pid:"))) << run.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Reports, KivCliUnwritableReport,
                         testing::Values(UnwritableCase{"IsAFolder", "folder"},
                                         UnwritableCase{"InAMissingFolder",
                                                        "missing/station.jsonl"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The report can be opened at the start, unlike in the test above; only adding the line fails, and
// by then the chip is already flashed.
TEST(KivCliReport, ALineThatCannotBeWrittenFailsTheUnitThatWasFlashed) {
    const QString prlimit = QStandardPaths::findExecutable(QStringLiteral("prlimit"));
    if (prlimit.isEmpty())
        GTEST_SKIP() << "prlimit (util-linux) is not installed";
    QTemporaryDir dir;
    const QString hex = writeFile(dir, QStringLiteral("firmware.hex"), hexImage(4096));
    // The report already fills what the file system lets it have.
    const QString report = writeFile(dir, QStringLiteral("station.jsonl"), QByteArray(4096, '\n'));
    // The report is 4096 bytes long and prlimit lets no file grow beyond 4096, so the first byte
    // of the record is already too much. Reading the HEX file is not touched by this limit.
    const CliRun run = runCli(QStringLiteral("sim:usbxpress"),
                              {QStringLiteral("--report"), report, QStringLiteral("flash"), hex},
                              {prlimit, QStringLiteral("--fsize=4096")});
    EXPECT_EQ(run.exitCode, 5) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Update firmware finish")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("report line"))) << run.err.toStdString();
}

// `baud` is a text, since "fast" has to reach the command line as it is. `fellBack` says whether
// the notice of the lower rate must appear or must be absent.
struct BaudCase {
    const char* name;
    const char* bridge;
    const char* baud;
    int exitCode;
    bool fellBack;
};

void PrintTo(const BaudCase& c, std::ostream* os) {
    *os << c.name;
}

class KivCliBaud : public testing::TestWithParam<BaudCase> {};

TEST_P(KivCliBaud, FallsBackTo38400WhenTheBoardDoesNotAnswerAtTheRate) {
    const BaudCase& c = GetParam();
    const CliRun run =
        runCli(QString::fromLatin1(c.bridge),
               {QStringLiteral("--baud"), QString::fromLatin1(c.baud), QStringLiteral("identify")});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString() << run.err.toStdString();
    // contains() is compared with the flag, so a notice printed without need fails as well as a
    // missing one. For "115200" the text is "No answer at 115200 baud, fell back to 38400 baud".
    EXPECT_EQ(run.out.contains(QStringLiteral("No answer at %1 baud, fell back to 38400 baud")
                                   .arg(QString::fromLatin1(c.baud))),
              c.fellBack)
        << run.out.toStdString();
}

// With maxbaud=57600 the board misses the call at 115200 but answers at 38400, hence exit code 0.
// With mute=0 it answers at neither, so the notice appears and the run still ends in 4. The rates
// "600" and "fast" are refused with 2, and no fallback is reported.
INSTANTIATE_TEST_SUITE_P(
    Rates, KivCliBaud,
    testing::Values(BaudCase{"AnsweredAtTheRate", "sim:usbxpress", "115200", 0, false},
                    BaudCase{"TooFastForTheBoard", "sim:usbxpress:maxbaud=57600", "115200", 0,
                             true},
                    BaudCase{"SilentAtBothRates", "sim:usbxpress:mute=0", "115200", 4, true},
                    BaudCase{"BelowTheBootloadersRange", "sim:usbxpress", "600", 2, false},
                    BaudCase{"NotANumber", "sim:usbxpress", "fast", 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
