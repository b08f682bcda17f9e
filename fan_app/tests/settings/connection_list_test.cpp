/*
 * Checks the list of fan connections and the rules for typing a new one. The list always has a
 * default item at index 0, and the user's items follow from index 1. For input, one filter cleans
 * the device ID after each key and moves the caret to match, another limits the length of the
 * name, and a final check at confirm returns the first problem or nothing. The filter alone does
 * not ensure a valid ID: text that is too short or pasted too long is caught only by that final
 * check.
 */
#include "settings/connection_settings.h"

#include "texts/messages.h"
#include "texts/text_table.h"

#include <gtest/gtest.h>

namespace talso::settings {
namespace {

// The two items differ in both name and ID, so a comparison shows when one stands in the other's
// place.
const ConnectionItem Kitchen{QStringLiteral("Kitchen"), QStringLiteral("0123456789ABCDEF")};
const ConnectionItem Bath{QStringLiteral("Bath"), QStringLiteral("FEDCBA9876543210")};

TEST(ConnectionList, StartsWithTheDefaultItemSelected) {
    const ConnectionList list;
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.selected(), 0);
    EXPECT_EQ(list.name(0), texts::text(messages::DefaultConnection));
    EXPECT_EQ(list.deviceId(0), QStringLiteral("DEFAULT_DEVICEID"));
    EXPECT_EQ(list.detail(0), QStringLiteral("ID: DEFAULT_DEVICEID"));
}

TEST(ConnectionList, DefaultItemCanBeNeitherEditedNorRemoved) {
    ConnectionList list;
    list.append(Kitchen);
    EXPECT_FALSE(list.edit(0, Bath));
    EXPECT_FALSE(list.remove(0));
    // With one user item the valid indexes are 0 and 1, so 2 is the first one past the end.
    // Refused calls return false and leave the list as it was.
    EXPECT_FALSE(list.edit(2, Bath));
    EXPECT_FALSE(list.remove(2));
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.deviceId(0), QStringLiteral("DEFAULT_DEVICEID"));
    EXPECT_EQ(list.item(1), Kitchen);
}

TEST(ConnectionList, EditKeepsTheItemsPlace) {
    ConnectionList list;
    list.append(Kitchen);
    list.append(Bath);
    const ConnectionItem renamed{QStringLiteral("Kitchen 2"), QStringLiteral("00000000000000AA")};
    ASSERT_TRUE(list.edit(1, renamed));
    EXPECT_EQ(list.item(1), renamed);
    EXPECT_EQ(list.item(2), Bath);
    EXPECT_EQ(list.detail(1), QStringLiteral("ID: 00000000000000AA"));
}

TEST(ConnectionList, RemovingSelectsTheItemAbove) {
    ConnectionList list;
    list.append(Kitchen);
    list.append(Bath);
    list.select(2);
    ASSERT_TRUE(list.remove(2));
    EXPECT_EQ(list.selected(), 1);
    ASSERT_TRUE(list.remove(1));
    EXPECT_EQ(list.selected(), 0);
    EXPECT_EQ(list.count(), 1);
}

TEST(ConnectionList, SelectingAnIndexThatNamesNoItemSelectsTheDefault) {
    ConnectionList list;
    list.append(Kitchen);
    for (int index : {-1, 2, 1000}) {
        // Selecting 1 first makes the fall to 0 visible. Without it the selection could be 0
        // simply because it never moved.
        list.select(1);
        list.select(index);
        EXPECT_EQ(list.selected(), 0) << index;
    }
}

TEST(ConnectionList, DeviceIdIsTheDetailAfterItsPrefix) {
    EXPECT_EQ(deviceIdFromDetail(QStringLiteral("ID: 0123456789ABCDEF")),
              QStringLiteral("0123456789ABCDEF"));
    // A detail with nothing after the prefix, or one shorter than the prefix, gives an empty ID.
    EXPECT_EQ(deviceIdFromDetail(QStringLiteral("ID: ")), QString());
    EXPECT_EQ(deviceIdFromDetail(QStringLiteral("ID")), QString());
}

// Each keystroke: the text as the field holds it after the key, the caret after the key.
struct Keystrokes {
    const char* name;
    // The field's text before the first key, with the caret at its end.
    QString start;
    QString typed;
    QString expected;
};

// GoogleTest finds this overload through the namespace of the type and prints the case's name in
// place of its raw bytes.
void PrintTo(const Keystrokes& value, std::ostream* out) {
    *out << value.name;
}

class DeviceIdFilterTest : public testing::TestWithParam<Keystrokes> {};

TEST_P(DeviceIdFilterTest, TypingLeavesOnlyUpperCaseHexDigits) {
    const Keystrokes& keys = GetParam();
    FilteredText field{keys.start, static_cast<int>(keys.start.size())};
    // The filtered text and caret of one key are the input for the next. With "3a-z" the field
    // goes "3", "3A", then the minus is dropped and the caret goes back to 2, and so is the z.
    for (QChar key : keys.typed) {
        QString text = field.text;
        text.insert(field.cursor, key);
        field = filterDeviceIdInput(text, field.cursor + 1);
    }
    EXPECT_EQ(field.text, keys.expected);
    EXPECT_EQ(field.cursor, keys.expected.size());
}

// The letters in the last case are a Cyrillic one and a full-width f, which looks like a hex digit
// but is not the ASCII letter. The lambda turns the case names into test names, so they must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    ConnectionInput, DeviceIdFilterTest,
    testing::Values(
        Keystrokes{"DigitLetterMinusZ", {}, QStringLiteral("3a-z"), QStringLiteral("3A")},
        Keystrokes{
            "AllHexLetters", {}, QStringLiteral("abcdefABCDEF"), QStringLiteral("ABCDEFABCDEF")},
        Keystrokes{"SeventeenthCharacterRefused", QStringLiteral("0123456789ABCDEF"),
                   QStringLiteral("7"), QStringLiteral("0123456789ABCDEF")},
        Keystrokes{"NonLatinLettersDropped", {}, QStringLiteral("1ф2ｆ3"), QStringLiteral("123")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceIdFilter, KeystrokeInTheMiddleKeepsTheCaretAfterIt) {
    // The caret stands after the x. As the dropped character was before it, the caret moves from 3
    // to 2.
    const FilteredText field = filterDeviceIdInput(QStringLiteral("12x34"), 3);
    EXPECT_EQ(field.text, QStringLiteral("1234"));
    EXPECT_EQ(field.cursor, 2);
}

TEST(DeviceIdFilter, SeventeenthKeyInTheMiddleIsTheOneRefused) {
    // The F at index 4 is the key just typed. It is taken out again, instead of the last character
    // being cut off, and the caret returns to 4.
    const FilteredText field = filterDeviceIdInput(QStringLiteral("0123F456789ABCDEF"), 5);
    EXPECT_EQ(field.text, QStringLiteral("0123456789ABCDEF"));
    EXPECT_EQ(field.cursor, 4);
}

TEST(DeviceIdFilter, PastedLongTextStaysLongerThanSixteenAndIsRefusedAtConfirm) {
    const QString pasted = QStringLiteral("00112233445566778899");
    const FilteredText field = filterDeviceIdInput(pasted, pasted.size());
    // Only the one character before the caret is refused, so 20 digits become 19 and the confirm
    // check still has to turn them down.
    EXPECT_EQ(field.text, QStringLiteral("0011223344556677889"));
    EXPECT_EQ(connectionInputProblem(QStringLiteral("Fan"), field.text),
              messages::IncorrectDeviceId);
}

TEST(DeviceIdFilter, EmptyTextStaysEmpty) {
    const FilteredText field = filterDeviceIdInput(QString(), 0);
    EXPECT_TRUE(field.text.isEmpty());
    EXPECT_EQ(field.cursor, 0);
}

TEST(ConnectionNameLimit, KeepsThirtyCharactersAndRefusesTheThirtyFirst) {
    const QString thirty(30, u'n');
    EXPECT_EQ(limitConnectionName(thirty), thirty);
    EXPECT_EQ(limitConnectionName(thirty + u'x'), thirty);
    // The emoji takes two UTF-16 units, 31 in all. A cut after 30 would leave half of it, so the
    // whole character goes and 29 remain.
    const QString emoji = QString(29, u'n') + QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(limitConnectionName(emoji), QString(29, u'n'));
}

struct InputCase {
    const char* name;
    QString connectionName;
    QString deviceId;
    // No value means that the input is accepted.
    std::optional<int> problem;
};

void PrintTo(const InputCase& value, std::ostream* out) {
    *out << value.name;
}

class ConnectionInputTest : public testing::TestWithParam<InputCase> {};

TEST_P(ConnectionInputTest, ConfirmReportsTheFirstProblem) {
    const InputCase& c = GetParam();
    EXPECT_EQ(connectionInputProblem(c.connectionName, c.deviceId), c.problem);
}

// "EmptyNameFirst" has two problems, an empty name and a short ID, and fixes their order: the name
// is reported. "ShortId" has 15 digits, one too few.
INSTANTIATE_TEST_SUITE_P(
    ConnectionInput, ConnectionInputTest,
    testing::Values(
        InputCase{"Accepted", QStringLiteral("Fan"), QStringLiteral("0123456789ABCDEF"), {}},
        InputCase{"EmptyNameFirst", {}, QStringLiteral("01"), messages::EnterConnectionName},
        InputCase{"ShortId", QStringLiteral("Fan"), QStringLiteral("0123456789ABCDE"),
                  messages::IncorrectDeviceId},
        InputCase{"EmptyId", QStringLiteral("Fan"), {}, messages::IncorrectDeviceId}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace talso::settings
