/*
 * Checks the bytes built from a set of Wi-Fi settings, and the check that decides whether the
 * settings may be applied. Small builders make the settings for a client or an access point, and
 * two parameterised suites run them through wifiWriteData and wifiSettingsProblem. Neither suite
 * needs a window or a fan.
 */
#include "shell/wifi_frames.h"

#include "hex.h"
#include "texts/messages.h"

#include <gtest/gtest.h>

namespace {

using talso::protocol::testing::hex;
using talso::protocol::testing::toHex;
using namespace talso::shell;
namespace messages = talso::messages;

WifiSettings client(const char* name, const char* password) {
    WifiSettings settings;
    settings.accessPoint = false;
    settings.name = QString::fromLatin1(name);
    settings.password = QString::fromLatin1(password);
    return settings;
}

// Leaves accessPoint at its default; the expected data below depends on that default being the
// access point mode.
WifiSettings accessPoint(int security, const char* password) {
    WifiSettings settings;
    settings.security = security;
    settings.password = QString::fromLatin1(password);
    return settings;
}

// Works on its own copy, so it can be wrapped around either builder.
WifiSettings withStaticAddress(WifiSettings settings, std::array<std::uint8_t, 4> address) {
    settings.addressAssignment = AddressStatic;
    settings.staticAddress = address;
    return settings;
}

struct WriteCase {
    const char* name;
    WifiSettings settings;
    const char* data;
    // Found by GoogleTest when it prints a parameter; a failure then shows the case name instead
    // of raw bytes.
    friend void PrintTo(const WriteCase& value, std::ostream* out) { *out << value.name; }
};

class WifiWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WifiWrite, DataAreaIsExact) {
    // Both sides go through toHex, so spacing in the expected text doesn't matter and a difference
    // can be read as hex.
    EXPECT_EQ(toHex(wifiWriteData(GetParam().settings)), toHex(hex(GetParam().data)));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, WifiWrite,
    ::testing::Values(
        WriteCase{"ClientEmptyPassword", client("abc", ""),
                  "94 01 FE 03 95 61 62 63 FE 00 96 9B 01 A0 00"},
        WriteCase{"ClientWithPassword", client("abc", "12345678"),
                  "94 01 FE 03 95 61 62 63 FE 08 96 31 32 33 34 35 36 37 38 9B 01 A0 00"},
        WriteCase{"ClientStatic", withStaticAddress(client("ab", ""), {10, 0, 0, 77}),
                  "94 01 FE 02 95 61 62 FE 00 96 9B 00 FE 04 9C 0A 00 00 4D "
                  "FE 04 9D FF FF FF 00 A0 00"},
        WriteCase{"AccessPointOpen", accessPoint(SecurityOpen, "ignored"),
                  "94 02 9B 01 99 00 FE 04 9C C0 A8 04 01 FE 04 9D FF FF FF 00 A0 00"},
        WriteCase{"AccessPointWpa2", accessPoint(2, "abcdefgh"),
                  "94 02 9B 01 99 02 FE 08 96 61 62 63 64 65 66 67 68 "
                  "FE 04 9C C0 A8 04 01 FE 04 9D FF FF FF 00 A0 00"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CheckCase {
    const char* name;
    WifiSettings settings;
    // Empty when the settings may be applied, otherwise the number of the message to show.
    std::optional<int> message;
    friend void PrintTo(const CheckCase& value, std::ostream* out) { *out << value.name; }
};

class WifiCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(WifiCheck, ApplyStopsWithTheRightMessage) {
    EXPECT_EQ(wifiSettingsProblem(GetParam().settings), GetParam().message);
}

// The cases sit on both sides of the limit: 7 characters are refused and 8 accepted. An empty
// password passes for a client and for an open access point, but a single character is refused.
INSTANTIATE_TEST_SUITE_P(
    Settings, WifiCheck,
    ::testing::Values(
        CheckCase{"AccessPointOpenEmptyPassword", accessPoint(SecurityOpen, ""), std::nullopt},
        CheckCase{"AccessPointWpaSevenCharacters", accessPoint(1, "1234567"),
                  messages::IncorrectApPassword},
        CheckCase{"AccessPointWpaEightCharacters", accessPoint(1, "12345678"), std::nullopt},
        CheckCase{"ClientWithoutName", client("", "12345678"), messages::EnterWifiName},
        CheckCase{"ClientSevenCharacters", client("net", "1234567"),
                  messages::IncorrectClientPassword},
        CheckCase{"ClientOneCharacter", client("net", "1"), messages::IncorrectClientPassword},
        CheckCase{"ClientEmptyPassword", client("net", ""), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
