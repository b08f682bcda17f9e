/*
 * Runs the command-line program as a child process against simulated fans living in the test
 * process, then checks its exit status, its two output streams and the values the fans hold
 * afterwards. Environment variables point the child at loopback and at a temporary documents
 * folder. The fans answer only while this thread handles Qt events, so the helper that runs the
 * child alternates between waiting for it and processing events. A table drives the single
 * commands; the separate tests need several runs, parsed JSON, a silent socket or a network of
 * their own. The fans are built anew for each test, so no write carries over.
 */
#include "protocol/parameters.h"
#include "settings/connection_settings.h"
#include "simulator/fan_simulator.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using talso::protocol::Frame;
using talso::simulator::FanConfig;
using talso::simulator::FanSimulator;
namespace param = talso::protocol::param;

// Both IDs have 16 characters, the length the program insists on; a shorter one is a usage error,
// as a case below shows.
constexpr char UserFanId[] = "ABCDEF0123456789";
constexpr char OtherTypeId[] = "1111222233334444";

// What one run of the program left behind. An exit code of -1 means that it crashed or was killed
// at the deadline, a value no test expects.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// The access-point fan on 127.0.0.1, a user fan on 127.0.0.2 and a fan of another type on
// 127.0.0.3, all on one port, reached only through loopback overrides.
class FanCliTest : public ::testing::Test {
protected:
    // The first fan takes a free port and the others bind that same number on their own loopback
    // addresses, since the program is given a single port for direct and broadcast requests. The
    // last argument keeps the models' clocks stopped, so no value changes by itself during a test.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(ap.start(QHostAddress::LocalHost, 0, false, false))
            << ap.errorString().toStdString();
        // Needs a system where the whole 127.x.x.x range is loopback without further setup, as on
        // Linux.
        ASSERT_TRUE(user.start(QHostAddress(QStringLiteral("127.0.0.2")), ap.port(), false, false));
        ASSERT_TRUE(
            other.start(QHostAddress(QStringLiteral("127.0.0.3")), ap.port(), false, false));
    }

    // `isolated`: in a network namespace of its own, made by unshare(1), with no interface up.
    CliRun run(const QStringList& arguments, std::optional<quint16> port = std::nullopt,
               bool isolated = false) {
        QProcess process;
        // Starts from the inherited environment, so that the search path and library settings
        // still reach the child, and then overrides the fan settings.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TALSO_FAN_AP_HOST"), QStringLiteral("127.0.0.1"));
        environment.insert(QStringLiteral("TALSO_FAN_BROADCAST_HOST"),
                           QStringLiteral("127.255.255.255"));
        // Tests that want silence pass the port of a socket that nobody reads; the others get the
        // port shared by the simulated fans.
        environment.insert(QStringLiteral("TALSO_FAN_PORT"),
                           QString::number(port.value_or(ap.port())));
        // Keeps the connection list of whoever runs the tests out of play, and gives the --name
        // test a place to put its own.
        environment.insert(QStringLiteral("TALSO_FAN_DOCUMENTS_DIR"), dir.path());
        process.setProcessEnvironment(environment);
        // unshare turns into the program it is given, so the exit status and output collected
        // below are the program's own.
        if (isolated)
            process.start(QStringLiteral("unshare"),
                          QStringList{QStringLiteral("--net"), QStringLiteral(TALSO_FAN_CLI_PATH)} +
                              arguments);
        else
            process.start(QStringLiteral(TALSO_FAN_CLI_PATH), arguments);
        // The simulated fans answer on this thread while the companion runs. Once the events
        // have reported the end, waitForFinished says false for ever, so the state decides.
        QDeadlineTimer deadline(60000);
        // Each round waits at most 5 ms for the child and then serves the fans. A single long wait
        // would block this thread, and the child would time out on fans that cannot answer.
        while (process.state() != QProcess::NotRunning && !process.waitForFinished(5)) {
            QCoreApplication::processEvents();
            if (deadline.hasExpired()) {
                // The wait after the kill brings the state to NotRunning, which ends the loop. The
                // run then counts as crashed and returns -1.
                process.kill();
                process.waitForFinished();
            }
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Removed with its contents when the fixture is destroyed.
    QTemporaryDir dir;
    FanSimulator ap;
    // The values are ID, device type and reported address; the remaining settings keep their
    // defaults. start() sets the reported address again from the bound one, which is the same
    // here.
    FanSimulator user{FanConfig{UserFanId, 6, {{127, 0, 0, 2}}}};
    // Type 5 instead of 6, so that the discovery test has a fan to leave out.
    FanSimulator other{FanConfig{OtherTypeId, 5, {{127, 0, 0, 3}}}};
};

// Turns literal words into an argument list. They are read as Latin-1, so plain ASCII is expected.
QStringList args(std::initializer_list<const char*> words) {
    QStringList list;
    for (const char* word : words)
        list << QString::fromLatin1(word);
    return list;
}

// One command line with its expected outcome. Each text listed must occur somewhere in its stream,
// but other output is allowed, and an empty list checks nothing. The two functions may be left
// out.
struct FanCliCase {
    const char* name;
    QStringList arguments;
    int exitCode;
    std::vector<const char*> outContains;
    std::vector<const char*> errContains;
    // What the fans hold afterwards: the access-point fan, then the user fan.
    std::function<void(FanSimulator& ap, FanSimulator& user)> holds = {};
    // How the access-point fan stands before the run.
    std::function<void(FanSimulator& ap)> before = {};
};

// Found by GoogleTest through the type's namespace. Without it a failure would show the struct as
// raw bytes instead of the case name.
void PrintTo(const FanCliCase& c, std::ostream* os) {
    *os << c.name;
}

class FanCliCommandLine : public FanCliTest, public ::testing::WithParamInterface<FanCliCase> {};

// Lets a byte list stand inside an EXPECT macro: the preprocessor would split Frame{0x60, 0x35,
// 0x01} at its commas, while the parentheses of this call keep it one argument.
Frame bytes(std::initializer_list<std::uint8_t> values) {
    return Frame(values);
}

// The order matters: the fan is prepared, the program runs to its end, and only then are the fans
// inspected. The checks do not stop at a failure, so one run shows a wrong status together with
// the texts that are absent.
TEST_P(FanCliCommandLine, AnswersAndExitsWithItsStatus) {
    const FanCliCase& c = GetParam();
    // An empty function tests as false, so cases without preparation start from the fan's initial
    // values.
    if (c.before)
        c.before(ap);
    const CliRun result = run(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out.toStdString() << result.err.toStdString();
    for (const char* text : c.outContains)
        EXPECT_TRUE(result.out.contains(QString::fromUtf8(text))) << text << "\n"
                                                                  << result.out.toStdString();
    for (const char* text : c.errContains)
        EXPECT_TRUE(result.err.contains(QString::fromUtf8(text))) << text << "\n"
                                                                  << result.err.toStdString();
    if (c.holds)
        c.holds(ap, user);
}

// Cases list name, arguments, exit status, texts on standard output, texts on standard error, and
// then the optional check and preparation. Status 0 is success, 2 a usage error, 3 no answer and 5
// a refused write. The function at the end turns the case name into the test name, so names must
// be unique and made of characters valid in an identifier.
INSTANTIATE_TEST_SUITE_P(
    Commands, FanCliCommandLine,
    ::testing::Values(
        FanCliCase{"StatusReadsTheHomeSetOfTheAccessPointFan",
                   args({"status"}),
                   0,
                   {"power: on", "speed: 1000 rpm", "boost: off", "humidity: 45 %", "temperature:"},
                   {}},
        FanCliCase{"GetByIdFindsTheFanByBroadcast",
                   args({"--id", UserFanId, "get", "current_ip", "firmware"}),
                   0,
                   {"current_ip: 127.0.0.2", "firmware: "},
                   {}},
        FanCliCase{
            "GetTakesParameterNumbersToo", args({"get", "0x04"}), 0, {"speed: 1000 rpm"}, {}},
        FanCliCase{"SetPowerOffTurnsTheFanOff",
                   args({"set", "power", "off"}),
                   0,
                   {"power: set"},
                   {},
                   [](FanSimulator& ap, FanSimulator&) {
                       // value() returns an optional. An empty one is unequal to any frame, so a
                       // parameter the fan does not have fails the check as well.
                       EXPECT_EQ(ap.model().value(param::kPower), bytes({0}));
                   }},
        FanCliCase{"SetBoostOnStartsBoostWhileTheFanRuns",
                   args({"set", "boost", "on"}),
                   0,
                   {"boost: set"},
                   {},
                   [](FanSimulator& ap, FanSimulator&) {
                       // No preparation is needed, because a new fan has its power on, as the
                       // status case shows.
                       EXPECT_EQ(ap.model().value(param::kBoost), bytes({1}));
                   }},
        FanCliCase{"BoostWhileOffIsRefused",
                   args({"set", "boost", "on"}),
                   5,
                   {},
                   {"boost starts only while it runs"},
                   [](FanSimulator& ap, FanSimulator&) {
                       // The preparation below switches power off directly in the model. Boost
                       // still being 0 shows that the refusal left the fan unchanged, not merely
                       // that a message was printed.
                       EXPECT_EQ(ap.model().value(param::kBoost), bytes({0}));
                   },
                   [](FanSimulator& ap) { ap.model().setValue(param::kPower, bytes({0})); }},
        FanCliCase{"SetThresholdOnTheUserFanOnly",
                   args({"--id", UserFanId, "set", "humidity_threshold", "55"}),
                   0,
                   {},
                   {},
                   [](FanSimulator& ap, FanSimulator& user) {
                       EXPECT_EQ(user.model().value(param::kHumidityThreshold), bytes({55}));
                       // The second check catches a write that ignored the ID and reached the
                       // access-point fan too.
                       EXPECT_NE(ap.model().value(param::kHumidityThreshold), bytes({55}));
                   }},
        FanCliCase{"SetSilentStartWritesSecondsOfDay",
                   args({"set", "silent_from", "22:00"}),
                   0,
                   {},
                   {},
                   [](FanSimulator& ap, FanSimulator&) {
                       // 22:00 is 22 * 3600 = 79200 seconds, or 0x013560, stored with the lowest
                       // byte first.
                       EXPECT_EQ(ap.model().value(param::kSilentFrom), bytes({0x60, 0x35, 0x01}));
                   }},
        FanCliCase{"SetDelayByItsMinutes",
                   args({"set", "turn_off_delay", "30"}),
                   0,
                   {},
                   {},
                   [](FanSimulator& ap, FanSimulator&) {
                       // The fan stores a code rather than the minutes: 30 minutes is held as 4.
                       EXPECT_EQ(ap.model().value(param::kTurnOffDelay), bytes({4}));
                   }},
        FanCliCase{"SetTakesFalseAsJsonPrintsIt",
                   args({"set", "light_sensor", "false"}),
                   0,
                   {"light_sensor: set"},
                   {},
                   [](FanSimulator& ap, FanSimulator&) {
                       // The word false stands for off and is stored as the same single byte 0.
                       EXPECT_EQ(ap.model().value(param::kLightSensor), bytes({0}));
                   }},
        FanCliCase{"SetTakesTrueAsJsonPrintsIt",
                   args({"set", "24_hours_mode", "true"}),
                   0,
                   {},
                   {},
                   [](FanSimulator& ap, FanSimulator&) {
                       // This name starts with a digit, which the command line has to take as a
                       // name and not as a parameter number.
                       EXPECT_EQ(ap.model().value(param::k24HoursMode), bytes({1}));
                   }},
        FanCliCase{"SetTakesSecondsAndDropsThem",
                   args({"set", "silent_to", "07:15:45"}),
                   0,
                   {},
                   {},
                   [](FanSimulator& ap, FanSimulator&) {
                       // 7:15 is 26 100 seconds of the day.
                       EXPECT_EQ(ap.model().value(param::kSilentTo), bytes({0xF4, 0x65, 0x00}));
                   }},
        FanCliCase{"SetTakesADelayAsTheTextPrintsIt",
                   args({"set", "turn_on_delay", "5 min"}),
                   0,
                   {},
                   {},
                   [](FanSimulator& ap, FanSimulator&) {
                       // The unit is part of the same argument, and 5 minutes is held as code 2.
                       EXPECT_EQ(ap.model().value(param::kTurnOnDelay), bytes({2}));
                   }},
        FanCliCase{
            "SetTakesAutomaticForAuto",
            args({"set", "humidity_sensor_mode", "automatic"}),
            0,
            {},
            {},
            [](FanSimulator& ap, FanSimulator&) {
                // The preparation sets the mode to 0 first, so finding 1 afterwards proves that
                // the write took place.
                EXPECT_EQ(ap.model().value(param::kHumiditySensorMode), bytes({1}));
            },
            [](FanSimulator& ap) { ap.model().setValue(param::kHumiditySensorMode, bytes({0})); }},
        FanCliCase{
            "ABadSecondIsNoTime", args({"set", "silent_from", "22:00:60"}), 2, {}, {"22:00:00"}},
        FanCliCase{"UnknownIdIsNoAnswer",
                   args({"--timeout", "300", "--id", "0000000000000000", "status"}),
                   3,
                   {},
                   {"no fan with ID 0000000000000000 answered"}},
        FanCliCase{"ValueOutOfRangeIsAUsageError",
                   args({"set", "humidity_threshold", "99"}),
                   2,
                   {},
                   {"from 40 to 80", "--help"}},
        FanCliCase{"ReadOnlyParameterIsAUsageError",
                   args({"set", "speed", "5"}),
                   2,
                   {},
                   {"speed cannot be written"}},
        FanCliCase{"UnknownParameterIsAUsageError",
                   args({"get", "colour"}),
                   2,
                   {},
                   {"unknown parameter \"colour\""}},
        FanCliCase{
            "ShortIdIsAUsageError", args({"--id", "ABC", "status"}), 2, {}, {"16 characters"}},
        FanCliCase{"HostNameIsAUsageError",
                   args({"--host", "fan.local", "status"}),
                   2,
                   {},
                   {"numeric IPv4"}},
        FanCliCase{"IdAndNameTogetherAreAUsageError",
                   args({"--id", UserFanId, "--name", "Kitchen", "status"}),
                   2,
                   {},
                   {"not both"}},
        FanCliCase{"NoCommandIsAUsageError", {}, 2, {}, {"no command given"}},
        FanCliCase{"SetAloneSaysWhatItNeeds",
                   args({"set"}),
                   2,
                   {},
                   {"set needs a parameter and its value"}},
        FanCliCase{"SetWithoutAValueSaysWhatItNeeds",
                   args({"set", "power"}),
                   2,
                   {},
                   {"set needs a parameter and its value"}},
        FanCliCase{"GetAloneSaysWhatItNeeds", args({"get"}), 2, {}, {"get needs the names"}},
        FanCliCase{"FirmwareDateReadsAsInTheWindow",
                   args({"get", "firmware"}),
                   0,
                   {"firmware: 1.5 (05/03/2017)"},
                   {}},
        FanCliCase{"HelpDocumentsTheJsonKeys",
                   args({"--help"}),
                   0,
                   {"7  the network is unreachable", "turn_off_delay", "number of minutes",
                    "silent_from", "\"HH:MM\"", "power", "true or false"},
                   {}},
        FanCliCase{"HelpSaysWhatSetTakesForEveryWritableParameter",
                   args({"--help"}),
                   0,
                   {"What set takes", "humidity_threshold           40 to 80 (%)",
                    "temperature_threshold        18 to 36 (°C)",
                    "interval_speed               30 to 100 (%)",
                    "light_sensor                 on or off (or true or false)",
                    "silent_from                  HH:MM or HH:MM:SS",
                    "turn_off_delay               5, 15, 30, 60 (minutes",
                    "humidity_sensor_mode         disabled, auto (or automatic), manual",
                    "while the fan runs"},
                   {}},
        FanCliCase{"HelpListsTheExitCodes",
                   args({"--help"}),
                   0,
                   {"Exit status:", "3  no fan answered"},
                   {}}),
    [](const ::testing::TestParamInfo<FanCliCase>& info) { return std::string(info.param.name); });

TEST_F(FanCliTest, StatusJsonIsOneDocument) {
    const CliRun result = run(args({"status", "--json"}));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // Parsing accepts a single document only. With a second one or stray text after it the result
    // is an empty object, and the checks below fail.
    const QJsonObject status = QJsonDocument::fromJson(result.out.toUtf8()).object();
    // toInt() gives 0 for a string, so a speed printed as "1000" in quotes would fail here.
    // toBool() is just as strict about the power.
    EXPECT_EQ(status.value(QStringLiteral("speed")).toInt(), 1000);
    EXPECT_TRUE(status.value(QStringLiteral("power")).toBool());
    // The exact count catches a key that is lost from the set as well as one that is added.
    EXPECT_EQ(status.size(), 15);
}

// Every mistake a user can make on the command line, answered in one line with the way to help.
TEST_F(FanCliTest, UsageErrorIsOneLineThatPointsToHelp) {
    // One example for each kind of mistake: an unknown option, a command without its arguments, an
    // unknown parameter, an unknown command, an option without its value, and a value out of
    // range.
    for (const QStringList& arguments :
         {args({"--bogus", "status"}), args({"set"}), args({"get", "colour"}), args({"fly"}),
          args({"--timeout"}), args({"set", "humidity_threshold", "99"})}) {
        const CliRun result = run(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments.join(' ').toStdString();
        // The single line break is the one ending the message, so a second line of explanation
        // would fail.
        EXPECT_EQ(result.err.count(QLatin1Char('\n')), 1) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(QStringLiteral("--help"))) << result.err.toStdString();
        // The full help text would bury the message, so the error may only mention how to get it.
        EXPECT_FALSE(result.err.contains(QStringLiteral("Usage:"))) << result.err.toStdString();
        // A script that reads standard output must not take an error text for a result.
        EXPECT_TRUE(result.out.isEmpty());
    }
}

// Numbers are JSON numbers, on/off are booleans, times "HH:MM", firmware its version and date.
TEST_F(FanCliTest, JsonValuesCarryTheirTypes) {
    // Code 6 is 60 minutes and the three bytes below are 22:00, so two of the values checked
    // further down are known exactly.
    ap.model().setValue(param::kTurnOffDelay, bytes({6}));
    ap.model().setValue(param::kSilentFrom, bytes({0x60, 0x35, 0x01}));
    const CliRun result =
        run(args({"get", "--json", "power", "speed", "turn_off_delay", "turn_on_delay",
                  "silent_from", "silent_to", "clock", "humidity_threshold", "boost_time_left",
                  "humidity_sensor_mode", "firmware"}));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QJsonObject values = QJsonDocument::fromJson(result.out.toUtf8()).object();
    // Asks for the type itself, because toBool() would turn a wrong type into false without
    // complaint.
    EXPECT_TRUE(values.value(QStringLiteral("power")).isBool());
    EXPECT_EQ(values.value(QStringLiteral("turn_off_delay")), QJsonValue(60));
    // isDouble() is true for any JSON number, whole ones included.
    EXPECT_TRUE(values.value(QStringLiteral("turn_on_delay")).isDouble());
    EXPECT_EQ(values.value(QStringLiteral("silent_from")), QJsonValue(QStringLiteral("22:00")));
    // Anchored at both ends, so a time with seconds such as 07:15:45 does not match.
    const QRegularExpression hoursMinutes(QStringLiteral("^\\d\\d:\\d\\d$"));
    // Only the form is checked for these two, since the test did not set their values.
    for (const char* time : {"silent_to", "clock"})
        EXPECT_TRUE(hoursMinutes.match(values.value(QLatin1String(time)).toString()).hasMatch())
            << time;
    for (const char* number : {"speed", "humidity_threshold", "boost_time_left"})
        EXPECT_TRUE(values.value(QLatin1String(number)).isDouble()) << number;
    EXPECT_TRUE(values.value(QStringLiteral("humidity_sensor_mode")).isString());
    // toObject() gives an empty object for any other type, so firmware printed as one string
    // fails. The extra parentheses keep the commas of the expected object from splitting the
    // macro's arguments.
    EXPECT_EQ(values.value(QStringLiteral("firmware")).toObject(),
              (QJsonObject{{QStringLiteral("version"), QStringLiteral("1.5")},
                           {QStringLiteral("date"), QStringLiteral("05/03/2017")}}));
    // No number hides in a string anywhere in the home page's set either.
    const CliRun status = run(args({"status", "--json"}));
    const QJsonObject home = QJsonDocument::fromJson(status.out.toUtf8()).object();
    // toString() is empty for a value that is not a string, and empty text does not parse, so real
    // numbers, booleans and objects pass. A string "45" would parse, set the flag and fail.
    for (auto value = home.begin(); value != home.end(); ++value) {
        bool numeric = false;
        value->toString().toDouble(&numeric);
        EXPECT_FALSE(numeric) << value.key().toStdString() << " is a number in a string";
    }
}

// Whatever get --json prints for a writable parameter, set takes back, and the fan keeps it.
TEST_F(FanCliTest, SetTakesEveryValueItsJsonPrints) {
    // The option and the command come first in the same list as the names, which is why the size
    // check below subtracts 2.
    QStringList writable{QStringLiteral("--json"), QStringLiteral("get")};
    for (const char* name :
         {"power", "24_hours_mode", "boost", "humidity_sensor_mode", "light_sensor",
          "temperature_sensor", "motion_sensor", "external_switch", "humidity_threshold",
          "temperature_threshold", "boost_speed", "motion_light_speed", "interval_speed",
          "interval_ventilation", "silent_mode", "silent_from", "silent_to", "turn_off_delay",
          "turn_on_delay"})
        writable << QLatin1String(name);
    const CliRun got = run(writable);
    ASSERT_EQ(got.exitCode, 0) << got.err.toStdString();
    const QJsonObject values = QJsonDocument::fromJson(got.out.toUtf8()).object();
    // Stops here if a name is absent from the answer, since the loop walks over the answer and
    // would skip that parameter unnoticed.
    ASSERT_EQ(values.size(), writable.size() - 2);
    for (auto value = values.begin(); value != values.end(); ++value) {
        // Rebuilds the text as a user would copy it from the JSON: true stays true, 60 becomes
        // "60", and a string loses its quotes.
        const QString text =
            value->isBool() ? (value->toBool() ? QStringLiteral("true") : QStringLiteral("false"))
            : value->isDouble() ? QString::number(value->toInt())
                                : value->toString();
        // Each write is a run of its own and sends back the value just read, so the test is about
        // whether set understands the printed form, not about changing the fan.
        const CliRun set =
            run({QStringLiteral("--json"), QStringLiteral("set"), value.key(), text});
        EXPECT_EQ(set.exitCode, 0) << value.key().toStdString() << " " << text.toStdString() << ": "
                                   << set.err.toStdString();
        // Compares type and value together: true and "true" differ, so the read-back has to print
        // the same kind of value that get did.
        EXPECT_EQ(QJsonDocument::fromJson(set.out.toUtf8()).object().value(value.key()), *value)
            << value.key().toStdString();
    }
}

TEST_F(FanCliTest, SetJsonReportsTheValueReadBack) {
    // --json stands before the command here and after it in other tests; both places are accepted.
    const CliRun off = run(args({"--json", "set", "power", "off"}));
    ASSERT_EQ(off.exitCode, 0) << off.err.toStdString();
    // Compares the whole object, so the answer may hold nothing besides the parameter that was
    // written.
    EXPECT_EQ(QJsonDocument::fromJson(off.out.toUtf8()).object(),
              (QJsonObject{{QStringLiteral("power"), false}}));
    const CliRun delay = run(args({"--json", "set", "turn_off_delay", "15"}));
    // The read-back shows minutes again, not the code in which the fan stores the delay.
    EXPECT_EQ(QJsonDocument::fromJson(delay.out.toUtf8()).object(),
              (QJsonObject{{QStringLiteral("turn_off_delay"), 15}}));
}

TEST_F(FanCliTest, SetToASilentFanSaysHowOftenItTried) {
    // The bound socket takes the datagrams although nobody reads them. On a closed port the system
    // could report an error at once, and the program would not have to wait.
    QUdpSocket silentFan;
    ASSERT_TRUE(silentFan.bind(QHostAddress::LocalHost, 0));
    const CliRun result =
        run(args({"--timeout", "200", "set", "humidity_threshold", "55"}), silentFan.localPort());
    EXPECT_EQ(result.exitCode, 3);
    // The numbers belong together: three attempts of 200 ms each make the 600 ms in the message.
    EXPECT_TRUE(result.err.contains(
        QStringLiteral("wrote 3 times and waited 200 ms for each read-back (600 ms in all)")))
        << result.err.toStdString();
}

// In a network namespace of the test's own with no interface up: nothing can be sent anywhere.
TEST_F(FanCliTest, NoRouteSaysTheNetworkIsUnreachable) {
    // Tries the harmless command true in a new namespace first, to learn whether this machine
    // permits one.
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("--net"), QStringLiteral("true")});
    // Covers both ways to fail: unshare is not installed, so the process does not start, or it may
    // not create a namespace and exits with another status.
    if (!probe.waitForFinished() || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0)
        GTEST_SKIP() << "no network namespace can be made here (needs root)";
    // Covers a broadcast, a direct read, a search by ID and a write, so each way of sending has to
    // recognise the condition.
    for (const QStringList& arguments :
         {args({"discover"}), args({"status"}), args({"--id", UserFanId, "status"}),
          args({"set", "power", "on"})}) {
        const CliRun result = run(arguments, std::nullopt, true);
        EXPECT_EQ(result.exitCode, 7) << arguments.join(' ').toStdString();
        // Has to be the first text on the stream, so no warning or other message may come before
        // it.
        EXPECT_TRUE(
            result.err.startsWith(QStringLiteral("talso_fan_cli: the network is unreachable")))
            << result.err.toStdString();
        EXPECT_EQ(result.err.count(QLatin1Char('\n')), 1) << result.err.toStdString();
    }
}

TEST_F(FanCliTest, DiscoverListsFansOfTypeSixWithTheirAddresses) {
    const CliRun result = run(args({"discover", "--json"}));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QJsonArray fans = QJsonDocument::fromJson(result.out.toUtf8()).array();
    QStringList found;
    // Joins the ID and address of one entry, so the check below cannot be met by the right ID in
    // one entry and the right address in another.
    for (const QJsonValue& fan : fans)
        found << fan[QStringLiteral("id")].toString() + QLatin1Char('@') +
                     fan[QStringLiteral("address")].toString();
    // Looks for this one entry instead of comparing the whole list, so other fans of the same type
    // may be listed as well.
    EXPECT_TRUE(found.contains(QStringLiteral("ABCDEF0123456789@127.0.0.2")))
        << found.join(' ').toStdString();
    // That fan listens on the same port and broadcast address, so its type is what keeps it out of
    // the list.
    EXPECT_FALSE(found.join(' ').contains(QLatin1String(OtherTypeId)));
}

TEST_F(FanCliTest, NameFromTheWindowsConnectionListPicksThatFan) {
    talso::settings::ConnectionList list;
    // Saved before the program starts, in the folder that the environment names as its documents
    // folder.
    list.append({QStringLiteral("Bathroom"), QString::fromLatin1(UserFanId)});
    ASSERT_TRUE(talso::settings::saveConnectionList(
        list, -1, dir.filePath(QString::fromLatin1(talso::settings::SettingsFileName))));
    const CliRun result = run(args({"--name", "Bathroom", "get", "current_ip"}));
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The address tells the fans apart: the access-point fan would have reported 127.0.0.1.
    EXPECT_TRUE(result.out.contains(QStringLiteral("current_ip: 127.0.0.2")));
    const CliRun unknown = run(args({"--name", "Attic", "status"}));
    // An unknown name has a status of its own, apart from 3 for a fan that did not answer, so a
    // script can tell the two.
    EXPECT_EQ(unknown.exitCode, 4);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("no fan named \"Attic\"")));
}

TEST_F(FanCliTest, SilencePastTheTimeOutSaysNoFanAnswered) {
    // A socket that takes requests and never answers.
    QUdpSocket silentFan;
    // Bound to a free port that differs from the one the simulated fans hold, so none of them can
    // answer in its place.
    ASSERT_TRUE(silentFan.bind(QHostAddress::LocalHost, 0));
    const CliRun status = run(args({"--timeout", "300", "status"}), silentFan.localPort());
    EXPECT_EQ(status.exitCode, 3);
    EXPECT_TRUE(status.err.contains(QStringLiteral("no fan answered at 127.0.0.1")));
    // The fans' broadcast sockets sit on the other port, so the search finds nobody. No --timeout
    // is given, so this run takes the program's own waiting time.
    const CliRun discovery = run(args({"discover"}), silentFan.localPort());
    EXPECT_EQ(discovery.exitCode, 3);
    EXPECT_TRUE(discovery.err.contains(QStringLiteral("no fan answered the broadcast")));
}

} // namespace

// The tests bring their own main because the sockets, timers and processes they use need an
// application object, which has to exist before the first fixture is built.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
