#include "hex.h"
#include "protocol/parameters.h"
#include "protocol/values.h"
#include "protocol/walk.h"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

namespace talso::protocol {
namespace {

using testing::Ascii;
using testing::Hex;
using testing::ToHex;

struct EncodeCase {
    const char* name;
    Frame item;
    std::string expected;
    friend void PrintTo(const EncodeCase& c, std::ostream* out) { *out << c.name; }
};

class WriteItems : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(WriteItems, AreByteExact) {
    EXPECT_EQ(ToHex(GetParam().item), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, WriteItems,
    ::testing::Values(
        EncodeCase{"TurnOnDelayFiveMinutes", EncodeByte(param::kTurnOnDelay, 2), "24 02"},
        EncodeCase{"PowerOn", EncodeFlag(param::kPower, true), "01 01"},
        EncodeCase{"SilentOff", EncodeFlag(param::kSilentMode, false), "1E 00"},
        EncodeCase{"SpeedWord", EncodeWord(param::kSpeedRpm, 1000), "FE 02 04 E8 03"},
        EncodeCase{"SilentFrom2200", EncodeTime(param::kSilentFrom, 79200), "FE 03 1F 60 35 01"},
        EncodeCase{"SilentTo0600", EncodeTime(param::kSilentTo, 21600), "FE 03 20 60 54 00"},
        EncodeCase{"BoostLeftSecs", EncodeSecs(param::kBoostTimeLeft, 3725), "FE 03 06 8D 0E 00"},
        EncodeCase{"StaticIp", EncodeIp(param::kStaticIp, Ipv4{{192, 168, 4, 1}}),
                   "FE 04 9C C0 A8 04 01"},
        EncodeCase{"Firmware", EncodeFw(param::kFirmware, FirmwareVersion{1, 5, 5, 3, 2017}),
                   "FE 06 86 01 05 05 03 E1 07"},
        EncodeCase{"WifiName", *EncodeTextItem(param::kWifiName, Ascii("Home")),
                   "FE 04 95 48 6F 6D 65"}),
    [](const auto& info) { return info.param.name; });

TEST(WriteItems, TextLongerThanASizeMarkerCanAnnounceIsRefused) {
    EXPECT_TRUE(EncodeTextItem(param::kWifiPassword, Frame(255, 'x')));
    EXPECT_EQ(EncodeTextItem(param::kWifiPassword, Frame(256, 'x')), std::nullopt);
}

TEST(Decoders, ReadTheDictionaryExamples) {
    EXPECT_EQ(DecodeWord(Hex("E8 03")), 1000);
    EXPECT_EQ(DecodeSecs(Hex("8D 0E 00")), 3725u);
    EXPECT_EQ(DecodeTime(Hex("60 35 01 FF")), 79200u);
    EXPECT_EQ(DecodeIp(Hex("C0 A8 01 25"))->ToString(), "192.168.1.37");
    EXPECT_EQ(DecodeFw(Hex("01 05 05 03 E1 07")), (FirmwareVersion{1, 5, 5, 3, 2017}));
    EXPECT_EQ(DecodeText(Ascii("AB\xE9")), "AB\xE9");
    EXPECT_EQ(DecodeFlag(Hex("01")), true);
    EXPECT_EQ(DecodeFlag(Hex("00")), false);
    EXPECT_EQ(DecodeFlag(Hex("02")), std::nullopt);
}

// Each decoder refuses one byte fewer than its width.
TEST(Decoders, RefuseTooFewBytes) {
    const Frame bytes = Hex("01 02 03 04 05 06");
    const Bytes all(bytes);
    EXPECT_EQ(DecodeByte(all.first(0)), std::nullopt);
    EXPECT_EQ(DecodeFlag(all.first(0)), std::nullopt);
    EXPECT_EQ(DecodeWord(all.first(1)), std::nullopt);
    EXPECT_EQ(DecodeTime(all.first(2)), std::nullopt);
    EXPECT_EQ(DecodeSecs(all.first(2)), std::nullopt);
    EXPECT_EQ(DecodeIp(all.first(3)), std::nullopt);
    EXPECT_EQ(DecodeFw(all.first(5)), std::nullopt);
}

// Encode a value, carry it in a response, walk it and decode it back.
struct RoundTripCase {
    const char* name;
    Frame item;
    std::function<bool(const Item&)> decodesBack;
    friend void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }
};

class ResponseRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(ResponseRoundTrip, WalkAndDecodeRestoreTheValue) {
    const Frame frame = BuildFrame(kFunctionResponse, GetParam().item, 0, kDefaultDeviceId, {});
    const WalkResult result = WalkFrame(frame);
    ASSERT_EQ(result.items.size(), 1u);
    EXPECT_TRUE(GetParam().decodesBack(result.items[0]));
    EXPECT_EQ(result.end, WalkEnd::EndOfData);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ResponseRoundTrip,
    ::testing::Values(
        RoundTripCase{"Word", EncodeWord(param::kDeviceType, 0xBEEF),
                      [](const Item& i) { return DecodeWord(i.following) == 0xBEEF; }},
        RoundTripCase{"Time", EncodeTime(param::kClock, 86399),
                      [](const Item& i) { return DecodeTime(i.following) == 86399u; }},
        RoundTripCase{"Secs", EncodeSecs(param::kBoostTimeLeft, kMaxThreeByteValue),
                      [](const Item& i) { return DecodeSecs(i.following) == kMaxThreeByteValue; }},
        RoundTripCase{
            "Ip", EncodeIp(param::kCurrentIp, Ipv4{{10, 0, 255, 7}}),
            [](const Item& i) { return DecodeIp(i.following)->ToString() == "10.0.255.7"; }},
        RoundTripCase{"Fw", EncodeFw(param::kFirmware, FirmwareVersion{2, 0, 31, 12, 65535}),
                      [](const Item& i) {
                          return DecodeFw(i.following) == FirmwareVersion{2, 0, 31, 12, 65535};
                      }},
        RoundTripCase{"Text", *EncodeTextItem(param::kDeviceId, Ascii("0123456789ABCDEF")),
                      [](const Item& i) { return DecodeText(i.value) == "0123456789ABCDEF"; }}),
    [](const auto& info) { return info.param.name; });

TEST(Dictionary, KnowsEveryReadSetParameterAndNothingAbovePageZero) {
    for (auto set : {Bytes(HomeReadSet), Bytes(ModesReadSet), Bytes(SensorsReadSet),
                     Bytes(TimersReadSet), Bytes(FirmwareReadSet), Bytes(WifiReadSet),
                     Bytes(AddressReadSet), Bytes(DiscoveryReadSet)}) {
        for (std::uint8_t number : set) {
            EXPECT_TRUE(EncodingOf(number)) << int(number);
        }
    }
    EXPECT_EQ(EncodingOf(0x15), std::nullopt);
    EXPECT_EQ(EncodingOf(0x101), std::nullopt);
}

TEST(Dictionary, FixedWidthsMatchTheSizeMarkersTheFanSends) {
    EXPECT_EQ(FixedWidth(*EncodingOf(param::kPower)), 1u);
    EXPECT_EQ(FixedWidth(*EncodingOf(param::kSpeedRpm)), 2u);
    EXPECT_EQ(FixedWidth(*EncodingOf(param::kBoostTimeLeft)), 3u);
    EXPECT_EQ(FixedWidth(*EncodingOf(param::kClock)), 3u);
    EXPECT_EQ(FixedWidth(*EncodingOf(param::kCurrentIp)), 4u);
    EXPECT_EQ(FixedWidth(*EncodingOf(param::kFirmware)), 6u);
    EXPECT_EQ(FixedWidth(*EncodingOf(param::kWifiName)), std::nullopt);
}

TEST(ReadSets, KeepThePolledOrder) {
    EXPECT_EQ(ToHex(HomeReadSet), "01 04 05 06 07 08 09 0A 0B 0C 0D 0E 02 2E 31");
    EXPECT_EQ(ToHex(ModesReadSet), "03 18 1A 1B 1D 1E 1F 20 21");
    EXPECT_EQ(ToHex(SensorsReadSet), "0F 10 11 12 13 14 16");
    EXPECT_EQ(ToHex(TimersReadSet), "23 24");
    EXPECT_EQ(ToHex(FirmwareReadSet), "86");
    EXPECT_EQ(ToHex(WifiReadSet), "94 95 99 96 9C 9B 9A");
    EXPECT_EQ(ToHex(AddressReadSet), "A3");
    EXPECT_EQ(ToHex(DiscoveryReadSet), "B9 7C");
}

} // namespace
} // namespace talso::protocol
