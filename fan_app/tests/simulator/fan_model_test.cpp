/*
 * Drives the simulated fan in process, with no socket: a test builds a request frame, hands it to
 * FanModel::handle and checks the optional reply frame. In the fixture, ask does the sending, and
 * replyValues checks that a reply is acceptable and walks it into a map from parameter number to
 * hex text. Where the order of the reply matters, a test parses the frame and compares its raw
 * data. State that lasts between requests, such as settings and boost time, is read with value and
 * moved on with advance, so nothing waits for real time.
 */
#include "hex.h"
#include "protocol/parameters.h"
#include "protocol/values.h"
#include "protocol/walk.h"
#include "simulator/fan_model.h"

#include <gtest/gtest.h>

#include <ostream>

#include <map>

namespace talso::simulator {
namespace {

using namespace protocol;
using protocol::testing::ascii;
using protocol::testing::hex;
using protocol::testing::toHex;

const std::string kFanId = "FAN0000000000001";

// Value bytes per parameter number of an accepted reply, read as the dispatcher would.
std::map<std::uint16_t, std::string> replyValues(const std::optional<Frame>& reply) {
    std::map<std::uint16_t, std::string> values;
    // A function that returns a value cannot use a fatal ASSERT, so a missing reply is recorded
    // here and an empty map returned. The callers' at() then throws on the absent key, which also
    // ends the test.
    if (!reply) {
        ADD_FAILURE() << "no reply";
        return values;
    }
    EXPECT_EQ(acceptFrame(*reply, 1, kFanId, false), Acceptance::Accepted);
    const WalkResult walk = walkFrame(*reply);
    // A walk that stopped early would leave later items out of the map unnoticed.
    EXPECT_EQ(walk.end, WalkEnd::EndOfData);
    for (const Item& item : walk.items) {
        // Converted to text while the reply is still alive. A repeated number overwrites its
        // earlier entry, so the size checks in the tests count distinct parameters.
        values[item.number] = toHex(item.value);
    }
    return values;
}

class FanModelTest : public ::testing::Test {
protected:
    // Runs one request through the fixture's fan and returns its reply, or nullopt when it stays
    // silent. Effects stay in the fan, so successive calls in a test build on one another, while
    // gtest gives each test a new fixture.
    std::optional<Frame> ask(std::uint8_t function, const Frame& data,
                             std::string_view id = kFanId) {
        return fan.handle(buildFrame(function, data, 0, id, {}));
    }
    // These figures come back in replies: 6 as 06 00 in the discovery answer, the address as C0 A8
    // 01 25, and 900 as the boost time in seconds.
    FanModel fan{FanConfig{kFanId, 6, Ipv4{{192, 168, 1, 37}}, 900}};
};

TEST_F(FanModelTest, AnswersTheHomeReadSetWithEveryValueInItsEncoding) {
    const auto values =
        replyValues(ask(kFunctionRead, Frame(HomeReadSet.begin(), HomeReadSet.end())));
    ASSERT_EQ(values.size(), HomeReadSet.size());
    EXPECT_EQ(values.at(param::kPower), "01");
    // The low byte comes first: E8 03 is 0x03E8, or 1000.
    EXPECT_EQ(values.at(param::kSpeedRpm), "E8 03");
    EXPECT_EQ(values.at(param::kBoostTimeLeft), "00 00 00");
}

TEST_F(FanModelTest, AnswersEveryReadSetAndWifiTextsCarryTheirLength) {
    for (auto set : {Bytes(ModesReadSet), Bytes(SensorsReadSet), Bytes(TimersReadSet),
                     Bytes(FirmwareReadSet), Bytes(WifiReadSet)}) {
        EXPECT_EQ(replyValues(ask(kFunctionRead, Frame(set.begin(), set.end()))).size(),
                  set.size());
    }
    const auto wifi =
        replyValues(ask(kFunctionRead, Frame(WifiReadSet.begin(), WifiReadSet.end())));
    EXPECT_EQ(wifi.at(param::kWifiName), toHex(ascii("Home")));
    // Security travels as a text character, so the byte is 33 and not 03.
    EXPECT_EQ(wifi.at(param::kWifiSecurity), toHex(ascii("3")));
    EXPECT_EQ(wifi.at(param::kStaticIp), "C0 A8 04 01");
}

TEST_F(FanModelTest, UnknownAndOtherPageParametersAreReportedUnsupported) {
    const auto reply = ask(kFunctionRead, hex("15 01 FF 01 01"));
    ASSERT_TRUE(reply);
    const auto view = parseFrame(*reply);
    // Traced in request order: 15 is refused as FD 15, 01 is answered with its value 01, FF 01
    // changes the page and is echoed, and 01 on that page is refused as FD 01.
    EXPECT_EQ(toHex(view->data), "FD 15 01 01 FF 01 FD 01");
}

// One write and what it must leave behind. The stored hex text is expected three times: in the
// reply to the write, in the model, and in a separate read afterwards.
struct WriteCase {
    const char* name;
    std::uint8_t function;
    Frame data;
    std::uint8_t number;
    std::string stored;
    friend void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }
};

// Adds only WithParamInterface, because TestWithParam would bring in a second ::testing::Test base
// beside the one from FanModelTest.
class FanModelWrites : public FanModelTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(FanModelWrites, StoreTheValueAndEchoIt) {
    const auto& c = GetParam();
    const auto values = replyValues(ask(c.function, c.data));
    EXPECT_EQ(values.at(c.number), c.stored);
    EXPECT_EQ(toHex(*fan.value(c.number)), c.stored);
    EXPECT_EQ(replyValues(ask(kFunctionRead, Frame{c.number})).at(c.number), c.stored);
}

// FE announces a value's length ahead of its number: FE 03 1F 60 35 01 writes three bytes to 1F,
// while the one-byte write 24 02 needs no prefix. The lambda turns each case name into a test
// name, so names must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Simulator, FanModelWrites,
    ::testing::Values(
        WriteCase{"TurnOnDelay", kFunctionWriteThenRead, hex("24 02"), param::kTurnOnDelay, "02"},
        WriteCase{"BoostSpeedTrackBar", kFunctionWrite, hex("18 4B"), param::kBoostSpeed, "4B"},
        WriteCase{"SilentFrom", kFunctionWriteThenRead, hex("FE 03 1F 60 35 01"),
                  param::kSilentFrom, "60 35 01"},
        WriteCase{"WifiName", kFunctionWrite, hex("FE 04 95 4E 65 74 31"), param::kWifiName,
                  "4E 65 74 31"},
        WriteCase{"SecurityItemIsReportedAsItsCharacter", kFunctionWrite, hex("99 01"),
                  param::kWifiSecurity, "32"},
        WriteCase{"StaticIp", kFunctionWrite, hex("FE 04 9C C0 A8 01 0A"), param::kStaticIp,
                  "C0 A8 01 0A"}),
    [](const auto& info) { return info.param.name; });

TEST_F(FanModelTest, RefusesWritesOfReadOnlyParametersAndBadWidths) {
    // Four writes in one frame, each answered by FD and its number, in request order. 1F gets one
    // byte and 9C two, where the accepted cases above write three and four.
    const auto reply = ask(kFunctionWrite, hex("04 05 1F 01 FE 03 21 80 51 01 FE 02 9C 01 02"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(toHex(parseFrame(*reply)->data), "FD 04 FD 1F FD 21 FD 9C");
    EXPECT_EQ(toHex(*fan.value(param::kClock)), "C0 A8 00");
}

TEST_F(FanModelTest, BoostStartAnswersTheReadsAfterTheFunctionMarker) {
    // 05 01 is written first; behind FC 01 the numbers 06 and 07 carry no values and are only
    // read. The reply therefore already shows the boost running.
    const auto values = replyValues(ask(kFunctionWriteThenRead, hex("05 01 FC 01 06 07")));
    EXPECT_EQ(values.at(param::kBoost), "01");
    EXPECT_EQ(values.at(param::kBoostTimeLeft), "84 03 00"); // 900 s
    EXPECT_EQ(values.at(param::kTimerActive), "01");
}

TEST_F(FanModelTest, BoostCountsDownAndEndsAtZero) {
    ask(kFunctionWriteThenRead, hex("05 01"));
    // 900 less 125 leaves 775, so the second step of 775 lands exactly on zero, where the speed
    // must fall from 90 * 30 = 2700 back to 1000.
    fan.advance(125);
    EXPECT_EQ(decodeSecs(*fan.value(param::kBoostTimeLeft)), 775u);
    EXPECT_EQ(decodeWord(*fan.value(param::kSpeedRpm)), 90 * 30);
    fan.advance(775);
    EXPECT_EQ(fan.value(param::kBoost), Frame{0});
    EXPECT_EQ(decodeWord(*fan.value(param::kSpeedRpm)), 1000);
}

TEST_F(FanModelTest, BoostDoesNotStartWhileTheFanIsOff) {
    ask(kFunctionWriteThenRead, hex("01 00"));
    const auto values = replyValues(ask(kFunctionWriteThenRead, hex("05 01 FC 01 06 07")));
    EXPECT_EQ(values.at(param::kBoost), "00");
    EXPECT_EQ(values.at(param::kBoostTimeLeft), "00 00 00");
    // With the power back on, the same write must work, which shows that the power state alone
    // held the boost back.
    ask(kFunctionWriteThenRead, hex("01 01"));
    EXPECT_EQ(replyValues(ask(kFunctionWriteThenRead, hex("05 01"))).at(param::kBoost), "01");
}

TEST_F(FanModelTest, PowerOffStopsTheFanAndTheBoost) {
    ask(kFunctionWriteThenRead, hex("05 01"));
    // The reads follow the power write in the same frame, so speed and boost must drop at once,
    // without any advance.
    const auto values = replyValues(ask(kFunctionWriteThenRead, hex("01 00 FC 01 04 05 06")));
    EXPECT_EQ(values.at(param::kSpeedRpm), "00 00");
    EXPECT_EQ(values.at(param::kBoost), "00");
    EXPECT_EQ(values.at(param::kBoostTimeLeft), "00 00 00");
}

TEST_F(FanModelTest, FactoryResetRestoresTheDefaults) {
    // 4B stores 75, so the 90 found after the reset can only come from the defaults.
    ask(kFunctionWrite, hex("18 4B"));
    ask(kFunctionWrite, hex("25 00"));
    EXPECT_EQ(fan.value(param::kBoostSpeed), Frame{90});
}

TEST_F(FanModelTest, ReportsItsAddressToTheLinkPollOfItsOwnId) {
    const auto values =
        replyValues(ask(kFunctionRead, Frame(AddressReadSet.begin(), AddressReadSet.end())));
    EXPECT_EQ(values.at(param::kCurrentIp), "C0 A8 01 25");
}

TEST_F(FanModelTest, AnswersDiscoveryWithTypeThenId) {
    // The request is addressed to the default id, yet the reply's header must carry the fan's own
    // id.
    const auto reply = ask(kFunctionRead, Frame(DiscoveryReadSet.begin(), DiscoveryReadSet.end()),
                           kDefaultDeviceId);
    ASSERT_TRUE(reply);
    EXPECT_EQ(toHex(parseFrame(*reply)->data), "FE 02 B9 06 00 FE 10 7C " + toHex(ascii(kFanId)));
    EXPECT_EQ(toHex(parseFrame(*reply)->deviceId), toHex(ascii(kFanId)));
}

TEST_F(FanModelTest, StaysSilentForWhatAFanWouldNotAnswer) {
    Frame badChecksum = buildFrame(kFunctionRead, hex("01"), 0, kFanId, {});
    // Adding one changes the last byte whatever it holds, since 255 wraps to 0.
    ++badChecksum.back();
    // In order: a wrong checksum, another fan's id, a response instead of a request, a read of
    // nothing, bytes that stop too soon to be a frame, and an empty datagram.
    for (const Frame& datagram :
         {badChecksum, buildFrame(kFunctionRead, hex("01"), 0, "FAN0000000000002", {}),
          buildFrame(kFunctionResponse, hex("01 01"), 0, kFanId, {}),
          buildFrame(kFunctionRead, {}, 0, kFanId, {}), hex("FD FD 02 FF 41"), Frame{}}) {
        EXPECT_EQ(fan.handle(datagram), std::nullopt) << toHex(datagram);
    }
}

TEST(FanModel, LowBatteryIsReportedAsTheAlarmAndOutlastsAFactoryReset) {
    for (const bool low : {false, true}) {
        FanConfig config;
        config.deviceId = kFanId;
        config.lowBattery = low;
        FanModel fan(config);
        const auto alarm = [&fan] {
            const Frame homeSet(HomeReadSet.begin(), HomeReadSet.end());
            return replyValues(fan.handle(buildFrame(kFunctionRead, homeSet, 0, kFanId, {})))
                .at(param::kAlarm);
        };
        const std::string expected = low ? "01" : "00";
        EXPECT_EQ(alarm(), expected) << "low battery " << low;
        // Low battery comes from the configuration and is not a stored setting, so the reset must
        // leave the alarm as it was.
        fan.handle(buildFrame(kFunctionWrite, hex("25 00"), 0, kFanId, {}));
        EXPECT_EQ(alarm(), expected) << "after a factory reset, low battery " << low;
    }
}

TEST(FanModel, WithoutAnIdAnswersAsTheAccessPointFan) {
    FanModel fan;
    const auto reply = fan.handle(buildFrame(kFunctionRead, hex("01"), 0, kDefaultDeviceId, {}));
    ASSERT_TRUE(reply);
    EXPECT_EQ(acceptFrame(*reply, 0, kDefaultDeviceId, false), Acceptance::Accepted);
    EXPECT_EQ(toHex(parseFrame(*reply)->deviceId), toHex(ascii(kDefaultDeviceId)));
}

} // namespace
} // namespace talso::simulator
