/*
 * Checks how parameter values become bytes and return. Encoders produce whole items, meaning an
 * optional size marker, the parameter number and the value, while decoders take just the value
 * bytes and give an empty result when these are too few or not valid. The round-trip tests join
 * both halves through a built response and the walk. The last tests pin the dictionary of
 * encodings and the order of the read sets, which polling relies on.
 */
#include "hex.h"
#include "protocol/parameters.h"
#include "protocol/values.h"
#include "protocol/walk.h"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

namespace talso::protocol {
namespace {

using testing::ascii;
using testing::hex;
using testing::toHex;

struct EncodeCase {
    const char* name;
    Frame item;
    std::string expected;
    friend void PrintTo(const EncodeCase& c, std::ostream* out) { *out << c.name; }
};

class WriteItems : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(WriteItems, AreByteExact) {
    EXPECT_EQ(toHex(GetParam().item), GetParam().expected);
}

// One-byte values go out as number and value; wider ones get FE and their size in front. Numbers
// are sent low byte first: 1000 = 0x03E8 gives E8 03, and 3725 = 0x000E8D gives 8D 0E 00. An IP
// address keeps its written order instead. The firmware item mixes both: four single bytes, then
// the year 2017 = 0x07E1 as E1 07.
INSTANTIATE_TEST_SUITE_P(
    Values, WriteItems,
    ::testing::Values(
        EncodeCase{"TurnOnDelayFiveMinutes", encodeByte(param::kTurnOnDelay, 2), "24 02"},
        EncodeCase{"PowerOn", encodeFlag(param::kPower, true), "01 01"},
        EncodeCase{"SilentOff", encodeFlag(param::kSilentMode, false), "1E 00"},
        EncodeCase{"SpeedWord", encodeWord(param::kSpeedRpm, 1000), "FE 02 04 E8 03"},
        EncodeCase{"SilentFrom2200", encodeTime(param::kSilentFrom, 79200), "FE 03 1F 60 35 01"},
        EncodeCase{"SilentTo0600", encodeTime(param::kSilentTo, 21600), "FE 03 20 60 54 00"},
        EncodeCase{"BoostLeftSecs", encodeSecs(param::kBoostTimeLeft, 3725), "FE 03 06 8D 0E 00"},
        EncodeCase{"StaticIp", encodeIp(param::kStaticIp, Ipv4{{192, 168, 4, 1}}),
                   "FE 04 9C C0 A8 04 01"},
        EncodeCase{"Firmware", encodeFw(param::kFirmware, FirmwareVersion{1, 5, 5, 3, 2017}),
                   "FE 06 86 01 05 05 03 E1 07"},
        EncodeCase{"WifiName", *encodeTextItem(param::kWifiName, ascii("Home")),
                   "FE 04 95 48 6F 6D 65"}),
    [](const auto& info) { return info.param.name; });

TEST(WriteItems, TextLongerThanASizeMarkerCanAnnounceIsRefused) {
    // The size marker has one byte for the length, so 255 is the longest text it can announce.
    EXPECT_TRUE(encodeTextItem(param::kWifiPassword, Frame(255, 'x')));
    EXPECT_EQ(encodeTextItem(param::kWifiPassword, Frame(256, 'x')), std::nullopt);
}

TEST(Decoders, ReadTheDictionaryExamples) {
    EXPECT_EQ(decodeWord(hex("E8 03")), 1000);
    EXPECT_EQ(decodeSecs(hex("8D 0E 00")), 3725u);
    // The fourth byte is ignored: a decoder reads its own width from the front and accepts more
    // bytes behind it, which lets it work on the rest of a data area.
    EXPECT_EQ(decodeTime(hex("60 35 01 FF")), 79200u);
    EXPECT_EQ(decodeIp(hex("C0 A8 01 25"))->toString(), "192.168.1.37");
    EXPECT_EQ(decodeFw(hex("01 05 05 03 E1 07")), (FirmwareVersion{1, 5, 5, 3, 2017}));
    EXPECT_EQ(decodeText(ascii("AB\xE9")), "AB\xE9");
    EXPECT_EQ(decodeFlag(hex("01")), true);
    EXPECT_EQ(decodeFlag(hex("00")), false);
    // A flag is strictly 0 or 1; another value is refused, not taken as true.
    EXPECT_EQ(decodeFlag(hex("02")), std::nullopt);
}

// Each decoder refuses one byte fewer than its width.
TEST(Decoders, RefuseTooFewBytes) {
    // The leading 01 is a valid flag and the bytes after each cut are real data, so a decoder that
    // read past its span would return a value here and fail the test.
    const Frame bytes = hex("01 02 03 04 05 06");
    const Bytes all(bytes);
    EXPECT_EQ(decodeByte(all.first(0)), std::nullopt);
    EXPECT_EQ(decodeFlag(all.first(0)), std::nullopt);
    EXPECT_EQ(decodeWord(all.first(1)), std::nullopt);
    EXPECT_EQ(decodeTime(all.first(2)), std::nullopt);
    EXPECT_EQ(decodeSecs(all.first(2)), std::nullopt);
    EXPECT_EQ(decodeIp(all.first(3)), std::nullopt);
    EXPECT_EQ(decodeFw(all.first(5)), std::nullopt);
}

// Encode a value, carry it in a response, walk it and decode it back.
struct RoundTripCase {
    const char* name;
    Frame item;
    // A std::function because each case brings its own lambda, with the decoder and the comparison
    // that suit its type.
    std::function<bool(const Item&)> decodesBack;
    friend void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }
};

class ResponseRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(ResponseRoundTrip, WalkAndDecodeRestoreTheValue) {
    const Frame frame = buildFrame(kFunctionResponse, GetParam().item, 0, kDefaultDeviceId, {});
    const WalkResult result = walkFrame(frame);
    // Must stop the test here, since the next line indexes the first item.
    ASSERT_EQ(result.items.size(), 1u);
    EXPECT_TRUE(GetParam().decodesBack(result.items[0]));
    EXPECT_EQ(result.end, WalkEnd::EndOfData);
}

// The values sit at the limits or have bytes that differ, so a swapped or lost byte shows: 0xBEEF
// has two unequal halves and 86399 is 23:59:59. Fixed-width decoders read from following, which
// runs on to the end of the data area. Text has no width of its own and must use value, which is
// cut to the declared size.
INSTANTIATE_TEST_SUITE_P(
    Values, ResponseRoundTrip,
    ::testing::Values(
        RoundTripCase{"Word", encodeWord(param::kDeviceType, 0xBEEF),
                      [](const Item& i) { return decodeWord(i.following) == 0xBEEF; }},
        RoundTripCase{"Time", encodeTime(param::kClock, 86399),
                      [](const Item& i) { return decodeTime(i.following) == 86399u; }},
        RoundTripCase{"Secs", encodeSecs(param::kBoostTimeLeft, kMaxThreeByteValue),
                      [](const Item& i) { return decodeSecs(i.following) == kMaxThreeByteValue; }},
        RoundTripCase{
            "Ip", encodeIp(param::kCurrentIp, Ipv4{{10, 0, 255, 7}}),
            [](const Item& i) { return decodeIp(i.following)->toString() == "10.0.255.7"; }},
        RoundTripCase{"Fw", encodeFw(param::kFirmware, FirmwareVersion{2, 0, 31, 12, 65535}),
                      [](const Item& i) {
                          return decodeFw(i.following) == FirmwareVersion{2, 0, 31, 12, 65535};
                      }},
        RoundTripCase{"Text", *encodeTextItem(param::kDeviceId, ascii("0123456789ABCDEF")),
                      [](const Item& i) { return decodeText(i.value) == "0123456789ABCDEF"; }}),
    [](const auto& info) { return info.param.name; });

TEST(Dictionary, KnowsEveryReadSetParameterAndNothingAbovePageZero) {
    for (auto set : {Bytes(HomeReadSet), Bytes(ModesReadSet), Bytes(SensorsReadSet),
                     Bytes(TimersReadSet), Bytes(FirmwareReadSet), Bytes(WifiReadSet),
                     Bytes(AddressReadSet), Bytes(DiscoveryReadSet)}) {
        for (std::uint8_t number : set) {
            // The cast makes a failure print the number instead of a character.
            EXPECT_TRUE(encodingOf(number)) << int(number);
        }
    }
    EXPECT_EQ(encodingOf(0x15), std::nullopt);
    // Its low byte is 01, the power parameter, so a lookup that dropped the page would wrongly
    // find an entry.
    EXPECT_EQ(encodingOf(0x101), std::nullopt);
}

TEST(Dictionary, FixedWidthsMatchTheSizeMarkersTheFanSends) {
    EXPECT_EQ(fixedWidth(*encodingOf(param::kPower)), 1u);
    EXPECT_EQ(fixedWidth(*encodingOf(param::kSpeedRpm)), 2u);
    EXPECT_EQ(fixedWidth(*encodingOf(param::kBoostTimeLeft)), 3u);
    EXPECT_EQ(fixedWidth(*encodingOf(param::kClock)), 3u);
    EXPECT_EQ(fixedWidth(*encodingOf(param::kCurrentIp)), 4u);
    EXPECT_EQ(fixedWidth(*encodingOf(param::kFirmware)), 6u);
    // Text has no fixed width; its length comes from the size marker alone.
    EXPECT_EQ(fixedWidth(*encodingOf(param::kWifiName)), std::nullopt);
}

// The comparison is on order as well as content, so adding or moving a parameter in a set means
// changing its line here.
TEST(ReadSets, KeepThePolledOrder) {
    EXPECT_EQ(toHex(HomeReadSet), "01 04 05 06 07 08 09 0A 0B 0C 0D 0E 02 2E 31");
    EXPECT_EQ(toHex(ModesReadSet), "03 18 1A 1B 1D 1E 1F 20 21");
    EXPECT_EQ(toHex(SensorsReadSet), "0F 10 11 12 13 14 16");
    EXPECT_EQ(toHex(TimersReadSet), "23 24");
    EXPECT_EQ(toHex(FirmwareReadSet), "86");
    EXPECT_EQ(toHex(WifiReadSet), "94 95 99 96 9C 9B 9A");
    EXPECT_EQ(toHex(AddressReadSet), "A3");
    EXPECT_EQ(toHex(DiscoveryReadSet), "B9 7C");
}

} // namespace
} // namespace talso::protocol
