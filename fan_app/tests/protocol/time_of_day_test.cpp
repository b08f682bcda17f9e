/*
 * Checks the path of a time typed as text: parsing it, turning it into a write item of seconds
 * since midnight, and formatting received seconds for display. Text that can't be parsed gives an
 * empty result at both the parsing and the writing step, so nothing is sent for it.
 */
#include "hex.h"
#include "protocol/parameters.h"
#include "protocol/time_of_day.h"

#include <gtest/gtest.h>

#include <ostream>

namespace talso::protocol {
namespace {

using testing::toHex;

struct ValidTime {
    const char* text;
    TimeOfDay time;
    friend void PrintTo(const ValidTime& c, std::ostream* out) { *out << c.text; }
};

class TimeOfDayAccepts : public ::testing::TestWithParam<ValidTime> {};

TEST_P(TimeOfDayAccepts, EditorForms) {
    EXPECT_EQ(parseTimeOfDay(GetParam().text), GetParam().time) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    TimeOfDay, TimeOfDayAccepts,
    ::testing::Values(ValidTime{"0:00", {0, 0, 0}}, ValidTime{"6:00", {6, 0, 0}},
                      ValidTime{"22:00", {22, 0, 0}}, ValidTime{"07:30", {7, 30, 0}},
                      ValidTime{"9:05:30", {9, 5, 30}}, ValidTime{"23:59:59", {23, 59, 59}}));

class TimeOfDayRejects : public ::testing::TestWithParam<const char*> {};

TEST_P(TimeOfDayRejects, AnythingElse) {
    EXPECT_EQ(parseTimeOfDay(GetParam()), std::nullopt);
}

// Hours take one or two digits, minutes and seconds exactly two. Signs, spaces and trailing
// letters are listed because lenient number parsing would let them through.
INSTANTIATE_TEST_SUITE_P(TimeOfDay, TimeOfDayRejects,
                         ::testing::Values("", "6", "600", "6:0", "6:000", "123:00", "24:00",
                                           "6:60", "12:00:60", "a:00", "6-00", " 6:00", "+6:00",
                                           "6:00:", "6:00:0", "12:3a", "1:2:3", "6:0a:00",
                                           "12:00:5x", "-1:00", "6::00", "12:30 "));

TEST(TimeOfDayWrite, SilentPeriodItemsAreByteExact) {
    // 22:00 is 79200 seconds = 0x013560, sent low byte first after the size marker FE 03.
    EXPECT_EQ(toHex(*timeOfDayWriteItem(param::kSilentFrom, "22:00")), "FE 03 1F 60 35 01");
    EXPECT_EQ(toHex(*timeOfDayWriteItem(param::kSilentTo, "6:00")), "FE 03 20 60 54 00");
}

TEST(TimeOfDayWrite, ClockSecondsAreWrittenAsZero) {
    // 14:20 is 51600 = 0xC990; keeping the 35 seconds would make the first value byte B3.
    EXPECT_EQ(toHex(*timeOfDayWriteItem(param::kClock, "14:20:35")), "FE 03 21 90 C9 00");
}

TEST(TimeOfDayWrite, UnparsableTextWritesNothing) {
    EXPECT_EQ(timeOfDayWriteItem(param::kClock, "25:00"), std::nullopt);
}

TEST(TimeDisplays, FormatReceivedValues) {
    EXPECT_EQ(formatHoursMinutes(79200), "22:00");
    EXPECT_EQ(formatHoursMinutes(21600), "6:00");
    EXPECT_EQ(formatHoursMinutes(21900), "6:05");
    // 90000 seconds are 25 hours, and the display wraps after 24.
    EXPECT_EQ(formatHoursMinutes(90000), "1:00");
    EXPECT_EQ(formatHoursMinutesSeconds(51600), "14:20:00");
    EXPECT_EQ(formatHoursMinutesSeconds(3661), "1:01:01");
    EXPECT_EQ(formatMinutesSeconds(125), "02:05");
    // 3725 seconds are 62 minutes and 5 seconds; the full hour is dropped, so it looks the same as
    // 125.
    EXPECT_EQ(formatMinutesSeconds(3725), "02:05");
}

} // namespace
} // namespace talso::protocol
