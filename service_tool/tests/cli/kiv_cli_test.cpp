/*
 * Runs the command-line tool through runCli, once per test, against a bridge described by a short
 * string, and checks its exit status and what it prints on standard output and standard error.
 * Most tests are rows of one table: prepare() writes the input file a row asks for, its path takes
 * the place of FILE in the arguments, and a single test body compares the run with the row. A
 * second group of tests covers what a table of text fragments cannot express, namely JSON
 * documents and the saved settings file. The helpers that start the tool and build the images come
 * from cli_run.h.
 */
#include "controller/config_file.h"
#include "controller/controller_settings.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "cli_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using kiv::test::CliRun;
using kiv::test::configImage;
using kiv::test::hexImage;
using kiv::test::runCli;

// Selects what prepare() leaves on disk for a row. None creates nothing, so it serves both the
// commands without a file and the case of a missing image.
enum class Input { None, Firmware4k, DamagedHex, Config, ShortConfig, HexAsConfig, BeyondPage };

// One row of the table: how to start the tool and what the run must show. An empty list of texts
// means that nothing is checked for that stream, not that the stream must be empty.
struct CliCase {
    const char* name;
    // Handed to runCli as it stands. The rows use "none", "sim" and "sim:usbxpress", with further
    // options after another colon, such as unplug=3000.
    const char* bridge;
    QStringList arguments; // "FILE" stands for the prepared input file's path
    Input input;
    int exitCode;
    std::vector<const char*> outContains;
    std::vector<const char*> errContains;
    // The default lets a row end after errContains. The members before it have no default here, so
    // rows write {} where they expect nothing.
    std::vector<const char*> outLacks = {};
};

// GoogleTest finds this overload through the namespace of CliCase, so the two must stay in the
// same namespace. With it a failing row is reported by name instead of as a dump of its bytes.
void PrintTo(const CliCase& c, std::ostream* os) {
    *os << c.name;
}

// Fixture behind every row of the table. GoogleTest builds a new object for each row, so a row
// gets its own folder and cannot pick up a file written by another.
class KivCliCommandLine : public ::testing::TestWithParam<CliCase> {
protected:
    QTemporaryDir dir;

    // Writes the file for the given input and returns its path. The returned path exists on disk
    // except for Input::None.
    QString prepare(Input input) {
        // Decides only the file name, not the content. The short record's row expects "unit.cnf"
        // in the error text, so the name is part of what is tested.
        const bool record = input == Input::Config || input == Input::ShortConfig ||
                            input == Input::HexAsConfig || input == Input::BeyondPage;
        const QString path =
            dir.filePath(record ? QStringLiteral("unit.cnf") : QStringLiteral("firmware.hex"));
        QByteArray bytes;
        switch (input) {
        case Input::None:
            // Returns before the file is opened, so the path points to nothing. Rows whose
            // arguments lack FILE ignore the path.
            return dir.filePath(QStringLiteral("missing.hex"));
        case Input::Firmware4k:
            bytes = hexImage(4096);
            break;
        case Input::DamagedHex:
            // QByteArray::replace changes every occurrence, not just the first. An Intel HEX
            // record starts with a colon and its byte count, so a changed line no longer starts as
            // a record.
            bytes = hexImage(64).replace(":10", "#10");
            break;
        case Input::Config:
            bytes = configImage(kiv::SETTINGS_SIZE);
            break;
        case Input::ShortConfig:
            // One byte less than a whole record, the largest size that is still too short.
            bytes = configImage(kiv::SETTINGS_SIZE - 1);
            break;
        case Input::HexAsConfig:
            // A firmware image picked by mistake: far more than 132 bytes of text.
            bytes = hexImage(4096);
            break;
        case Input::BeyondPage: {
            // The temporary from configImage lives until the end of this full expression, so the
            // pointer is valid while prop is filled from it.
            kiv::ControllerSettings prop =
                kiv::settingsFromBytes(*reinterpret_cast<const kiv::ControllerSettingsBytes*>(
                    configImage(kiv::SETTINGS_SIZE).constData()));
            // Puts just this one field outside the range of 0 to 1000 that the refusal names. The
            // row can therefore expect the exact text "PWM_IN_0 is 5000", and the same file must
            // load when --force is given.
            prop.PWM_IN_0 = 5000;
            const auto raw = kiv::settingsToBytes(prop);
            // This constructor copies the bytes, so they outlive raw, which ends with this block.
            bytes = QByteArray(reinterpret_cast<const char*>(raw.data()), raw.size());
            break;
        }
        }
        QFile file(path);
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns a QString.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The destructor of file closes it on return, which flushes the bytes to disk before the
        // tool is started on the path.
        return path;
    }
};

// Body shared by all rows: prepare the input, run the tool once, then compare status and texts.
// Only the folder check ends the test early; the later checks use EXPECT, so one run reports every
// mismatch of a row.
TEST_P(KivCliCommandLine, ExitsWithItsStatusAndTellsWhy) {
    const CliCase& c = GetParam();
    ASSERT_TRUE(dir.isValid());
    const QString file = prepare(c.input);
    // A copy, because the parameter is const and replaceInStrings edits the list in place.
    QStringList arguments = c.arguments;
    // Replaces FILE wherever it occurs inside an argument, with case respected, so no other word
    // in a row may contain it in capitals.
    arguments.replaceInStrings(QStringLiteral("FILE"), file);
    const CliRun run = runCli(QString::fromLatin1(c.bridge), arguments);
    // Both streams are added to the failure message, since a wrong status alone does not show
    // where the tool stopped.
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString() << run.err.toStdString();
    // Plain substring search: the order of the texts and whatever else is printed do not matter.
    for (const char* text : c.outContains)
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(text))) << text << "\n"
                                                               << run.out.toStdString();
    for (const char* text : c.errContains)
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(text))) << text << "\n"
                                                               << run.err.toStdString();
    // Shows that a step was not reached. For a damaged image, for example, neither "Conected" nor
    // "Chip erase" may appear, so the file has to be refused before the chip is touched.
    for (const char* text : c.outLacks)
        EXPECT_FALSE(run.out.contains(QString::fromUtf8(text))) << text;
}

const QStringList identify{QStringLiteral("identify")};
// Lets a row list its arguments as plain literals. They are read as Latin-1, so a path with other
// characters must be appended as a QString instead.
QStringList args(std::initializer_list<const char*> words) {
    QStringList list;
    for (const char* word : words)
        list << QString::fromLatin1(word);
    return list;
}

// The rows fix these exit statuses: 0 success, 2 usage error, 3 no usable bridge, 4 no answer from
// the controller, 5 bad file, 6 failed write or verify, 7 lost connection. Texts are compared
// letter for letter, so spellings such as "succes" and "Conected" must stay equal to what the tool
// prints. The lambda turns each row's name into the test name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Commands, KivCliCommandLine,
    ::testing::Values(
        CliCase{"IdentifyShowsTheWindowsMemoLinesAndTheChip",
                "sim:usbxpress",
                identify,
                Input::None,
                0,
                {"Pid: EA61", "VID, PID - succes", "Conected", "Read Mem OK",
                 "Firmware version: 2.3", "Bridge mode: USBXpress",
                 "Chip: F1 Medium-density (ID 0x0410)"},
                {}},
        CliCase{"IdentifyWithAutoSwitchesABridgeInVcpMode",
                "sim",
                args({"--auto", "identify"}),
                Input::None,
                0,
                {"Pid: EA60", "Change VID status: succes", "Reset Chip", "Pid: EA61"},
                {}},
        CliCase{"BridgeInVcpModeWithoutAutoIsNoDevice",
                "sim",
                identify,
                Input::None,
                3,
                {},
                {"VCP mode"},
                {"Conected"}},
        CliCase{"NoBackEndIsNoDevice",
                "none",
                identify,
                Input::None,
                3,
                {},
                {"no bridge found", "no usable back end"}},
        CliCase{
            "TwoBridgesAreNoDevice",
            "sim:usbxpress:two",
            identify,
            Input::None,
            3,
            {"Found more that one device", "Remove all usb devices except for Tarvo controller!"},
            {"2 bridges attached"}},
        CliCase{"SilentBootloaderIsNotTheController",
                "sim:usbxpress:mute=0",
                identify,
                Input::None,
                4,
                {"Device is not Tarvo"},
                {"bootloader did not answer"}},
        CliCase{"FlashWritesVerifiesAndRestarts",
                "sim:usbxpress",
                args({"flash", "FILE"}),
                Input::Firmware4k,
                0,
                {"Chip erase OK", "Update firmware", "Verify OK", "Update firmware finish",
                 "Chip disconnect"},
                {"Progress: 50 %", "Progress: 100 %"}},
        CliCase{"QuietFlashPrintsNeitherMemoNorProgress",
                "sim:usbxpress",
                args({"--quiet", "flash", "FILE"}),
                Input::Firmware4k,
                0,
                {},
                {},
                {"Chip erase OK"}},
        CliCase{"DamagedImageIsABadFileAndNothingIsErased",
                "sim:usbxpress",
                args({"flash", "FILE"}),
                Input::DamagedHex,
                5,
                {"Firmware file error"},
                {"Firmware file error"},
                {"Conected", "Chip erase"}},
        CliCase{"MissingImageIsABadFile",
                "sim:usbxpress",
                args({"flash", "FILE"}),
                Input::None,
                5,
                {},
                {"no such file"},
                {"Conected"}},
        CliCase{"UnansweredVerifyIsAWriteFailure",
                "sim:usbxpress:mute=200",
                args({"flash", "FILE"}),
                Input::Firmware4k,
                6,
                {"Chip erase OK", "Verify error", "Update firmware error", "Chip disconnect"},
                {"not written and verified"}},
        CliCase{"UnplugDuringTheWriteIsALostConnection",
                "sim:usbxpress:unplug=3000",
                args({"flash", "FILE"}),
                Input::Firmware4k,
                7,
                {"The connection to the bridge was lost during the update at 0x080",
                 "Update firmware error", "The controller must be updated again before use"},
                {"connection to the bridge was lost"}},
        CliCase{
            "ConfigGetShowsAllFieldsAsATable",
            "sim:usbxpress",
            args({"config", "get"}),
            Input::None,
            0,
            {"Searching Controller", "Firmware version: 2.3", " 1  FirmW", "33  mode", "PWM_IN_0"},
            {}},
        CliCase{"SilentControllerIsNotTheController",
                "sim:usbxpress:mute=0",
                args({"config", "get"}),
                Input::None,
                4,
                {"Error reading config"},
                {}},
        CliCase{"UnplugDuringTheReadIsALostConnection",
                "sim:usbxpress:unplug=40",
                args({"config", "get"}),
                Input::None,
                7,
                {"Error reading config"},
                {"connection to the bridge was lost"}},
        CliCase{"ConfigLoadWritesAndReadsBack",
                "sim:usbxpress",
                args({"config", "load", "FILE"}),
                Input::Config,
                0,
                {"Load config from file OK", "read config OK"},
                {}},
        CliCase{"ShortConfigFileIsABadFileAndNothingIsSent",
                "sim:usbxpress",
                args({"config", "load", "FILE"}),
                Input::ShortConfig,
                5,
                {},
                {"unit.cnf"},
                {"Searching Controller"}},
        CliCase{"FirmwareImageGivenAsARecordIsRefusedWithTheFieldAndItsValue",
                "sim:usbxpress",
                args({"config", "load", "FILE"}),
                Input::HexAsConfig,
                5,
                {},
                {"PWM_IN_0 is", "Control Mode page sets"},
                {"Searching Controller"}},
        CliCase{"RecordBeyondThePageIsRefused",
                "sim:usbxpress",
                args({"config", "load", "FILE"}),
                Input::BeyondPage,
                5,
                {},
                {"PWM_IN_0 is 5000, the Control Mode page sets 0 to 1000"},
                {"Searching Controller"}},
        CliCase{"RecordBeyondThePageLoadsWithForce",
                "sim:usbxpress",
                args({"--force", "config", "load", "FILE"}),
                Input::BeyondPage,
                0,
                {"Load config from file OK", "read config OK"},
                {}},
        CliCase{"UnplugDuringTheLoadIsALostConnection",
                "sim:usbxpress:unplug=200",
                args({"config", "load", "FILE"}),
                Input::Config,
                7,
                {},
                {"lost"}},
        CliCase{"StoreConfirmsWithTheWindowsLine",
                "sim:usbxpress",
                args({"store"}),
                Input::None,
                0,
                {"Save config to controller OK"},
                {}},
        CliCase{"ModeSwitchRewritesTheProductId",
                "sim",
                args({"mode", "usbxpress"}),
                Input::None,
                0,
                {"Change VID status: succes", "Pid: EA61", "Bridge mode: USBXpress"},
                {}},
        CliCase{"ModeAlreadySetChangesNothing",
                "sim",
                args({"mode", "vcp"}),
                Input::None,
                0,
                {"Bridge mode: VCP (unchanged)"},
                {},
                {"Change VID"}},
        CliCase{"HelpListsTheExitCodes",
                "none",
                args({"--help"}),
                Input::None,
                0,
                {"Exit status:", "7  lost connection"},
                {}},
        CliCase{"NoCommandIsAUsageError", "none", {}, Input::None, 2, {}, {"no command", "Usage:"}},
        CliCase{"UnknownCommandIsAUsageError",
                "none",
                args({"erase"}),
                Input::None,
                2,
                {},
                {"unknown command", "Usage:"}},
        CliCase{"UnknownOptionIsAUsageError",
                "none",
                args({"--forse", "identify"}),
                Input::None,
                2,
                {},
                {"unknown option --forse"}},
        CliCase{"FlashWithoutAFileIsAUsageError",
                "none",
                args({"flash"}),
                Input::None,
                2,
                {},
                {"Usage:"}},
        CliCase{"BadModeIsAUsageError",
                "none",
                args({"mode", "serial"}),
                Input::None,
                2,
                {},
                {"Usage:"}}),
    [](const ::testing::TestParamInfo<CliCase>& info) { return std::string(info.param.name); });

// Fixture for the tests that parse the output or read a file the tool has written. Its folder is
// new for each test.
class KivCliDocuments : public ::testing::Test {
protected:
    QTemporaryDir dir;
};

TEST_F(KivCliDocuments, IdentifyJsonIsOneDocumentWithMemoLinesOnStandardError) {
    const CliRun run = runCli(QStringLiteral("sim:usbxpress"), args({"identify", "--json"}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // fromJson gives a null document if anything but one JSON value is in the text. A memo line on
    // standard output would thus leave the object empty and fail the checks below.
    const QJsonObject identity = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_EQ(identity.value(QStringLiteral("bridge_mode")).toString(),
              QStringLiteral("USBXpress"));
    // The ID is a string with its hexadecimal prefix, not a JSON number, so toString() would give
    // an empty string if the type changed.
    EXPECT_EQ(identity.value(QStringLiteral("chip_id")).toString(), QStringLiteral("0x0410"));
    EXPECT_EQ(identity.value(QStringLiteral("firmware")).toString(), QStringLiteral("2.3"));
    EXPECT_TRUE(run.err.contains(QStringLiteral("Read Mem OK")));
}

TEST_F(KivCliDocuments, ConfigGetJsonHoldsTheThirtyThreeFieldsInRecordOrder) {
    const CliRun run = runCli(QStringLiteral("sim:usbxpress"), args({"config", "get", "--json"}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject fields = QJsonDocument::fromJson(run.out.toUtf8()).object();
    // 33 fields of four bytes make up the 132-byte record.
    EXPECT_EQ(fields.size(), 33);
    // The version holds its major number in the high byte and its minor number in the low one:
    // 0x0203 is what the table's rows expect as "2.3".
    EXPECT_EQ(fields.value(QStringLiteral("FirmW")).toInt(), 0x0203);
    // Compared in the raw text because QJsonObject sorts its keys and loses the order of the
    // document. A missing "FirmW" would give -1 and pass here, but the check of its value above
    // catches that.
    EXPECT_LT(run.out.indexOf(QStringLiteral("\"FirmW\"")),
              run.out.indexOf(QStringLiteral("\"mode\"")));
}

TEST_F(KivCliDocuments, ConfigSaveWritesTheRecordAsReadFromTheController) {
    const QString path = dir.filePath(QStringLiteral("saved.cnf"));
    // The path is appended as a QString rather than passed through args, so it need not be
    // Latin-1.
    const CliRun run = runCli(QStringLiteral("sim:usbxpress"), args({"config", "save"}) << path);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Save current config to file OK")));
    kiv::ControllerSettings saved;
    ASSERT_TRUE(kiv::loadConfigFile(path, saved).ok());
    EXPECT_EQ(saved.FirmW, 0x0203);
    // loadConfigFile also accepts a file longer than a record, so the exact size needs its own
    // check.
    EXPECT_EQ(QFile(path).size(), 132);
}

TEST_F(KivCliDocuments, ConfigSaveIntoAMissingFolderIsABadFile) {
    // None of these folders is created, so the file cannot be opened for writing. The status is
    // the same 5 as for an unreadable input file.
    const QString path = dir.filePath(QStringLiteral("no/such/folder/saved.cnf"));
    const CliRun run = runCli(QStringLiteral("sim:usbxpress"), args({"config", "save"}) << path);
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_FALSE(run.out.contains(QStringLiteral("Save current config to file OK")));
}

} // namespace
