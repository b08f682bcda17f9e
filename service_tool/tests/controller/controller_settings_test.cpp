/*
 * Checks how controller settings become a fixed byte record and return from it, and that the
 * parameter tables list no number twice. Each field is first placed alone and compared with a
 * layout written by hand; round trips then start from settings and from raw bytes. The prefix
 * reader is tried with one byte too few, with nothing, and with more than a record. The table test
 * stands apart and converts nothing.
 */
#include "controller/controller_parameters.h"
#include "controller/controller_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

namespace kiv {
namespace {

// The pointer to member lets one test body set whichever field the case names.
struct FieldAt {
    std::size_t offset;
    std::int32_t ControllerSettings::*field;
};

// Written out by hand from the file layout rather than taken from SETTINGS_FIELDS, so that a
// slip in the table shows.
const FieldAt FileLayout[] = {
    {0, &ControllerSettings::FirmW},        {4, &ControllerSettings::PWM_IN_0},
    {8, &ControllerSettings::PWM_IN_1},     {12, &ControllerSettings::PWM_IN_2},
    {16, &ControllerSettings::PWM_IN_3},    {20, &ControllerSettings::PWM_OUT_0},
    {24, &ControllerSettings::PWM_OUT_1},   {28, &ControllerSettings::PWM_OUT_2},
    {32, &ControllerSettings::PWM_OUT_3},   {36, &ControllerSettings::PWM_IN_F},
    {40, &ControllerSettings::PWM_OUT_F},   {44, &ControllerSettings::PWM_IN_H},
    {48, &ControllerSettings::PWM_OUT_H},   {52, &ControllerSettings::T_O_IN},
    {56, &ControllerSettings::T_O_OUT},     {60, &ControllerSettings::V_in},
    {64, &ControllerSettings::T_in},        {68, &ControllerSettings::Time},
    {72, &ControllerSettings::L_Time},      {76, &ControllerSettings::Time_Al},
    {80, &ControllerSettings::F_In},        {84, &ControllerSettings::B_P},
    {88, &ControllerSettings::B_P_E},       {92, &ControllerSettings::B_P_I},
    {96, &ControllerSettings::T_Off},       {100, &ControllerSettings::H_Lvl},
    {104, &ControllerSettings::CNTR_GB},    {108, &ControllerSettings::Cur_S},
    {112, &ControllerSettings::MAX_IN_RPM}, {116, &ControllerSettings::MAX_OUT_RPM},
    {120, &ControllerSettings::MAX_DIFF},   {124, &ControllerSettings::DISREGARD},
    {128, &ControllerSettings::mode},
};

class RecordImageField : public testing::TestWithParam<FieldAt> {};

TEST_P(RecordImageField, SitsAtItsFileOffsetLittleEndianAndAlone) {
    ControllerSettings prop;
    // Four different bytes, so a wrong byte order or a shifted offset shows.
    prop.*GetParam().field = 0x12345678;
    const ControllerSettingsBytes bytes = settingsToBytes(prop);
    // The whole record is compared, so a field that also lands elsewhere fails. This relies on a
    // default ControllerSettings turning into zeros.
    std::vector<std::uint8_t> expected(SETTINGS_SIZE, 0);
    const std::size_t at = GetParam().offset;
    expected[at] = 0x78;
    expected[at + 1] = 0x56;
    expected[at + 2] = 0x34;
    expected[at + 3] = 0x12;
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), expected);
    EXPECT_EQ(settingsFromBytes(bytes), prop);
}

// The 33 entries of 4 bytes, at offsets 0 to 128, cover 132 bytes without a gap.
INSTANTIATE_TEST_SUITE_P(AllFields, RecordImageField, testing::ValuesIn(FileLayout));

TEST(RecordImage, NegativeValuesAreTwosComplement) {
    ControllerSettings prop;
    prop.FirmW = -1;
    prop.mode = -2;
    const ControllerSettingsBytes bytes = settingsToBytes(prop);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.begin() + 4, [](auto b) { return b == 0xFF; }));
    // -2 is FE FF FF FF with the low byte first, so byte 128 holds FE and byte 131 the sign end,
    // FF.
    EXPECT_EQ(bytes[128], 0xFE);
    EXPECT_EQ(bytes[131], 0xFF);
    EXPECT_EQ(settingsFromBytes(bytes), prop);
}

TEST(RecordImage, EveryByteValueSurvivesARoundTrip) {
    ControllerSettingsBytes bytes;
    // Starting from bytes shows a position that no field carries, since its value would be lost on
    // the way. As 7 is odd, the pattern repeats only after 256 bytes, longer than the record.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    EXPECT_EQ(settingsToBytes(settingsFromBytes(bytes)), bytes);
}

TEST(RecordImage, PrefixNeedsAWholeRecordAndIgnoresTheRest) {
    std::vector<std::uint8_t> data(200, 0);
    data[4] = 0xE8; // PWM_IN_0 = 1000
    data[5] = 0x03;
    // Lies behind the 132 bytes of the record and must not change the result.
    data[150] = 0xFF;
    // One byte short of a record gives no value at all rather than a partly filled one.
    EXPECT_FALSE(settingsFromPrefix(std::span(data).first(131)).has_value());
    EXPECT_FALSE(settingsFromPrefix({}).has_value());
    const auto whole = settingsFromPrefix(data);
    ASSERT_TRUE(whole.has_value());
    ControllerSettings expected;
    expected.PWM_IN_0 = 1000;
    EXPECT_EQ(*whole, expected);
}

TEST(ParameterTables, ReadAndWriteOrdersCoverEachParameterOnce) {
    std::set<int> reads, writes;
    // insert() returns false in second for a number already seen, so a duplicate is reported by
    // its number.
    for (const auto& p : CONFIG_READ_ORDER)
        EXPECT_TRUE(reads.insert(p.number).second) << int(p.number);
    for (const auto& p : CONFIG_WRITE_ORDER)
        EXPECT_TRUE(writes.insert(p.number).second) << int(p.number);
    EXPECT_EQ(reads.size(), 29u);
    EXPECT_EQ(writes.size(), 23u);
    // Commands are kept out of both tables so that a pass over the settings does not send them
    // along.
    for (int command : {int(PARAM_RESET_TIME), int(PARAM_STORE_CONFIG)}) {
        EXPECT_FALSE(reads.count(command));
        EXPECT_FALSE(writes.count(command));
    }
}

} // namespace
} // namespace kiv
