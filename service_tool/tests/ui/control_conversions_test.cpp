/*
 * Checks the plain functions that translate between the controller's numbers and the page's slider
 * positions, edit fields and display texts. No window or board is involved: each case passes a
 * value and compares the result, with the extremes of int included where controller values are
 * clamped.
 */
#include "ui/control_conversions.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <limits>

namespace kiv::ui {
namespace {

// storedBack is the field made from the position, not the original field, because the slider works
// in whole percent and loses the last digit.
struct SpeedCase {
    int field;
    int position;
    int storedBack;
};

class SpeedBarConversion : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedBarConversion, ShowsWholePercentAndStoresThePagesResolution) {
    const auto& c = GetParam();
    EXPECT_EQ(speedPositionFromField(c.field), c.position);
    EXPECT_EQ(speedFieldFromPosition(c.position), c.storedBack);
}

// The slider runs against the field: 555 shows as 45, and 45 stores (100 - 45) * 10 = 550. Values
// outside 0 to 1000 end at the nearer limit, and the int extremes fail if the subtraction comes
// before the clamp.
INSTANTIATE_TEST_SUITE_P(Fields, SpeedBarConversion,
                         ::testing::Values(SpeedCase{555, 45, 550}, SpeedCase{0, 100, 0},
                                           SpeedCase{1000, 0, 1000}, SpeedCase{1500, 0, 1000},
                                           SpeedCase{-30, 100, 0},
                                           SpeedCase{std::numeric_limits<int>::min(), 100, 0},
                                           SpeedCase{std::numeric_limits<int>::max(), 0, 1000}));

// The temperature bar mirrors 1 to 30 or 31 as 31 minus the field, so a field of 0 is held at 30,
// which stores 1. Humidity mirrors around 100: position 40 stores 60.
TEST(ThresholdBarConversion, ClampsControllerValuesIntoTheBarsRange) {
    EXPECT_EQ(tempOffPositionFromField(0), 30);
    EXPECT_EQ(tempOffFieldFromPosition(30), 1);
    EXPECT_EQ(tempOffPositionFromField(31), 0);
    EXPECT_EQ(tempOffPositionFromField(std::numeric_limits<int>::min()), 30);
    EXPECT_EQ(humidityPositionFromField(130), 0);
    EXPECT_EQ(humidityPositionFromField(-5), 100);
    EXPECT_EQ(humidityFieldFromPosition(40), 60);
}

// The last value is a proper decimal number but too large for an int, and it also reads as zero
// instead of being cut down.
TEST(EditNumbers, AnythingButADecimalIntegerReadsAsZero) {
    EXPECT_EQ(integerOrZero(QStringLiteral("7")), 7);
    EXPECT_EQ(integerOrZero(QStringLiteral("-12")), -12);
    EXPECT_EQ(integerOrZero(QString()), 0);
    EXPECT_EQ(integerOrZero(QStringLiteral("1.5")), 0);
    EXPECT_EQ(integerOrZero(QStringLiteral("0x10")), 0);
    EXPECT_EQ(integerOrZero(QStringLiteral("99999999999")), 0);
}

// Both texts are finished when the table is built, so the test body only compares them.
struct TextCase {
    QString actual;
    QString expected;
};

class DisplayTexts : public ::testing::TestWithParam<TextCase> {
protected:
    static void SetUpTestSuite() { QLocale::setDefault(QLocale::c()); }
};

TEST_P(DisplayTexts, ReadAsTheTechnicianExpects) {
    EXPECT_EQ(GetParam().actual.toStdString(), GetParam().expected.toStdString());
}

// bypassText gives None for a first argument of 0 although the second is 1. With the first set, a
// second argument of 5 reads Open, so other values than 1 count as open.
INSTANTIATE_TEST_SUITE_P(
    Readings, DisplayTexts,
    ::testing::Values(TextCase{filterTimeText(95), "3h 5m"},
                      TextCase{temperatureText(42), QStringLiteral("22\u00B0C")},
                      TextCase{humidityText(1000), "30%"}, TextCase{humidityText(0), "0%"},
                      TextCase{rpmText(1000), "1000 Rpm"}, TextCase{forceInText(1), "Close"},
                      TextCase{forceInText(2), "Open"}, TextCase{bypassText(0, 1), "None"},
                      TextCase{bypassText(1, 0), "Close"}, TextCase{bypassText(1, 5), "Open"}));

struct VoltageCase {
    int vIn;
    const char* locale;
    const char* expected;
};

class VoltageText : public ::testing::TestWithParam<VoltageCase> {};

// The default locale is global to the process, so it is put back to C for the tests that follow.
// EXPECT_EQ does not leave the function on failure, so that line is still reached.
TEST_P(VoltageText, IsRoundedToTwoDecimalsInTheUsersLocale) {
    const auto& c = GetParam();
    QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
    EXPECT_EQ(voltageText(c.vIn).toStdString(), c.expected);
    QLocale::setDefault(QLocale::c());
}

// The rows fit volts = vIn / 333: 1151 gives 3.456, which must round up to 3.46 and not be cut to
// 3.45. The last row shows that no thousands separator appears, even in a locale that has one.
INSTANTIATE_TEST_SUITE_P(Readings, VoltageText,
                         ::testing::Values(VoltageCase{1000, "C", "3.00V"},
                                           VoltageCase{0, "C", "0.00V"},
                                           VoltageCase{1151, "C", "3.46V"},  // 3.456...
                                           VoltageCase{4109, "C", "12.34V"}, // 12.339...
                                           VoltageCase{4109, "de_DE", "12,34V"},
                                           VoltageCase{3330000, "en_US", "10000.00V"}));

} // namespace
} // namespace kiv::ui
