/*
 * Checks the table of interface texts and the choice of its language. The table is flat: a message
 * is named by k, the index of its first entry and a multiple of seven, and k + language holds one
 * translation. Fixed texts are compared entry by entry, then loops over the whole table check
 * gaps, indentation and line breaks. The remaining tests cover the fallback to English in text and
 * the mapping from locales and codes to a language index, which is shared by the whole program and
 * must be put back after use.
 */
#include "texts/text_table.h"

#include <gtest/gtest.h>

#include <set>

namespace talso::texts {
namespace {

// Texts the fan's makers fixed, entry by entry (message K + language). Home in Chinese and
// Polish once read "family" and "to the house"; they now say what a phone app calls its home page.
struct QuotedText {
    // First entry of the message, without the language added; text rejects any k that is not a
    // multiple of seven.
    int k;
    std::uint8_t language;
    const char* utf8;
};

// gtest calls this to describe a case. Without the cast to int, the std::uint8_t would be printed
// as a character.
void PrintTo(const QuotedText& value, std::ostream* out) {
    *out << value.k << "+" << int(value.language);
}

// Each row becomes a test of its own. Message 28 is listed in all seven languages, so two swapped
// columns would show up here. The comparison is exact: leading spaces, the double space in 462 and
// the %1 placeholder in 469 all count.
const QuotedText QuotedTexts[] = {
    {28, LanguageRussian, "Домашняя страница"},
    {28, LanguageEnglish, "Home page"},
    {28, LanguageChinese, "首页"},
    {28, LanguageUkrainian, "Домашня сторінка"},
    {28, LanguageGerman, "Startseite"},
    {28, LanguageDanish, "Hjem"},
    {28, LanguagePolish, "Strona główna"},
    {357, LanguageDanish, "Adgangspunkt"},
    {525, LanguageRussian,
     "Активируйте данный режим, чтобы вентилятор вращался  круглые сутки на минимальной "
     "скорости."},
    {0, LanguageEnglish, "Firmware"},
    {7, LanguageEnglish, "Firmware version"},
    {14, LanguageEnglish, "Firmware date"},
    {21, LanguageEnglish, "MENU"},
    {35, LanguageEnglish, "Settings"},
    {42, LanguageEnglish, "Sensors"},
    {49, LanguageEnglish, "Modes"},
    {56, LanguageEnglish, "Timers"},
    {63, LanguageEnglish, "Setting reset"},
    {70, LanguageEnglish, "    Reset to factory settings?"},
    {77, LanguageEnglish, "    All the fan parameters are successfully reset to factory settings."},
    {84, LanguageEnglish, "Connection"},
    {91, LanguageEnglish, "Connection list"},
    {98, LanguageEnglish, "Wi-Fi setup"},
    {105, LanguageEnglish, "About app"},
    {112, LanguageEnglish, "New devices detected"},
    {119, LanguageEnglish, "Current speed"},
    {126, LanguageEnglish, "Humidity sensor mode"},
    {133, LanguageEnglish, "Light sensor"},
    {140, LanguageEnglish, "Motion sensor"},
    {147, LanguageEnglish, "Temperature sensor"},
    {154, LanguageEnglish, "External switch"},
    {161, LanguageEnglish, "24 hours mode"},
    {168, LanguageEnglish, "Disable"},
    {175, LanguageEnglish, "Auto"},
    {189, LanguageEnglish, "Manual"},
    {203, LanguageEnglish, "Do not disturb"},
    {210, LanguageEnglish, "Period"},
    {217, LanguageEnglish, "New"},
    {224, LanguageEnglish, "Current time"},
    {231, LanguageEnglish, "Interval ventilation"},
    {238, LanguageEnglish, "Warning! The battery is low."},
    {245, LanguageEnglish, "Turn-off delay timer"},
    {252, LanguageEnglish, "Turn-on delay timer"},
    {259, LanguageEnglish, "min"},
    {266, LanguageEnglish, "0 min ( off )"},
    {273, LanguageEnglish, "Name"},
    {280, LanguageEnglish, "Enter connection name!"},
    {287, LanguageEnglish, "ID"},
    {294, LanguageEnglish, "    Incorrect device ID! It must contain 16 characters!"},
    {301, LanguageEnglish, "Cancel"},
    {308, LanguageEnglish, "Add"},
    {315, LanguageEnglish, "Save"},
    {322, LanguageEnglish, "Delete?"},
    {329, LanguageEnglish, "Default"},
    {336, LanguageEnglish, "    This connection name is used for the \"Access point\" mode only"},
    {343, LanguageEnglish, "Next"},
    {350, LanguageEnglish, "Wi-Fi modes"},
    {357, LanguageEnglish, "Access point"},
    {364, LanguageEnglish, "Client"},
    {371, LanguageEnglish, "Security modes"},
    {378, LanguageEnglish, "Wi-Fi password"},
    {385, LanguageEnglish, "    Incorrect Wi-Fi password! It should contain 8 - 64 characters!"},
    {392, LanguageEnglish,
     "    Incorrect Wi-Fi password! It should contain 8 - 64 characters or be empty!"},
    {399, LanguageEnglish, "0 - 64 characters"},
    {406, LanguageEnglish, "8 - 64 characters"},
    {413, LanguageEnglish, "Wi-Fi name"},
    {420, LanguageEnglish, "Enter Wi-Fi name!"},
    {427, LanguageEnglish, "1 - 32 characters"},
    {434, LanguageEnglish, "IP address"},
    {441, LanguageEnglish, "Receive"},
    {448, LanguageEnglish, "Apply"},
    {455, LanguageEnglish, "Intelligent humidity control"},
    {462, LanguageEnglish,
     "    Setup is successfully completed!  Connect to the Wi-Fi router using the system menu of "
     "the mobile device."},
    {469, LanguageEnglish,
     "    Setup is successfully completed! Connect to the Wi-Fi network \"FAN: %1\" "
     "indicated on the fan casing using the system menu of the mobile device."},
    {476, LanguageEnglish, "Version"},
    {483, LanguageEnglish, "Developed by"},
    {490, LanguageEnglish, "User manual"},
    {497, LanguageEnglish, "Warning!"},
    {504, LanguageEnglish, "No communication with the device! Check the Wi-Fi connection."},
    {511, LanguageEnglish, "Are you sure you want to exit?"},
    {518, LanguageEnglish,
     "Activate it if you need the fan to be operated with the external switch."},
    {532, LanguageEnglish,
     "During the set time period the fan operates permanently in low-speed mode and does not "
     "switch to the high speed."},
    {539, LanguageEnglish,
     "If the fan has been completely inactive for at least 24 hours, it will turn on every 12 "
     "hours for 30 minutes to ventilate the room at the selected speed."},
    {567, LanguageEnglish,
     "    Access point: in this mode the fan operates as an access point without the use of a "
     "home router.\r\n\r\n    Client: in this mode the fan is connected directly to a home router "
     "via Wi-Fi connection."},
    {595, LanguageEnglish, "RPM"},
    {602, LanguageEnglish, "Failure! Try again."},
    {609, LanguageEnglish, "Apply the new settings?"},
    {616, LanguageEnglish, "Reset to factory settings"},
};

class QuotedTextTest : public testing::TestWithParam<QuotedText> {};

TEST_P(QuotedTextTest, EntryHoldsTheFixedText) {
    const QuotedText& quoted = GetParam();
    // Read in two ways: text may fall back to English, while the direct index on the next line
    // proves that the entry itself holds the words.
    EXPECT_EQ(text(quoted.k, quoted.language), QString::fromUtf8(quoted.utf8));
    EXPECT_EQ(TextTable[quoted.k + quoted.language], QString::fromUtf8(quoted.utf8));
}

INSTANTIATE_TEST_SUITE_P(TextTable, QuotedTextTest, testing::ValuesIn(QuotedTexts));

// Messages no control shows; every other one has its text in all seven languages.
const std::set<int> EmptyInEveryLanguage = {182, 196, 546, 553, 560, 588};

TEST(TextTableShape, HoldsEightyNineMessagesInSevenLanguages) {
    // 89 messages times 7 languages make 623 entries, with indexes 0 to 622. The two indexes just
    // outside must yield an empty string.
    EXPECT_EQ(TextTable.size(), 623);
    EXPECT_TRUE(TextTable[-1].isEmpty());
    EXPECT_TRUE(TextTable[623].isEmpty());
}

TEST(TextTableShape, EntriesAreEmptyExactlyWhereNoTranslationExists) {
    // k moves from message to message, 0, 7, 14 and so on up to 616, while the inner loop visits
    // the seven entries of each.
    for (int k = 0; k < TextTableSize; k += LanguageCount) {
        for (int language = 0; language < LanguageCount; ++language) {
            // The equality works both ways: a listed message must be empty in every language, and
            // an unlisted one in none, so a forgotten translation fails here. A message that gains
            // its texts has to leave the set.
            EXPECT_EQ(TextTable[k + language].isEmpty(), EmptyInEveryLanguage.contains(k))
                << "message " << k << ", language " << language;
        }
    }
}

TEST(TextTableShape, TranslationsKeepLeadingSpacesAndLineBreaksOfTheirMessage) {
    // Messages whose every paragraph begins with four spaces. A new indented message must be added
    // here, or its translations fail.
    const std::set<int> indented = {70, 77, 294, 336, 385, 392, 462, 469, 567};
    // The inner double space is the makers' own, kept byte for byte where they wrote it: all
    // of 462, and 525 in Russian and Ukrainian. The later 525 texts have none; copied, it only
    // showed as a stray gap (in Chinese most of all).
    const std::set<std::pair<int, int>> innerDoubleSpace = {
        {462, LanguageRussian},   {462, LanguageEnglish}, {462, LanguageChinese},
        {462, LanguageUkrainian}, {462, LanguageGerman},  {462, LanguageDanish},
        {462, LanguagePolish},    {525, LanguageRussian}, {525, LanguageUkrainian},
    };
    for (int k = 0; k < TextTableSize; k += LanguageCount) {
        for (int language = 0; language < LanguageCount; ++language) {
            // Read from the table itself, so that the English fallback cannot hide a faulty
            // translation. Inside this loop the local name hides the function text.
            const QString text = TextTable[k + language];
            if (text.isEmpty())
                continue;
            SCOPED_TRACE(testing::Message() << "message " << k << ", language " << language);
            const QStringList paragraphs = text.split(QStringLiteral("\r\n\r\n"));
            // Message 567 alone has two paragraphs. Its one separator, \r\n\r\n, holds two line
            // feeds, hence the count of 2 on the next line; a translation that used bare \n would
            // stay in one piece and fail.
            EXPECT_EQ(paragraphs.size(), k == 567 ? 2 : 1);
            EXPECT_EQ(text.count(u'\n'), k == 567 ? 2 : 0);
            for (const QString& paragraph : paragraphs) {
                // Checked for each paragraph, so both halves of 567 need the indent. Together with
                // the next line this demands exactly four spaces, neither fewer nor more.
                EXPECT_EQ(paragraph.startsWith(QStringLiteral("    ")), indented.contains(k));
                EXPECT_FALSE(paragraph.startsWith(QStringLiteral("     ")));
                EXPECT_FALSE(paragraph.endsWith(u' '));
                // Trimmed first, or the indent itself would count as a double space. This too
                // works both ways: a listed pair that loses its inner gap fails just like an
                // unlisted one that gains it.
                EXPECT_EQ(paragraph.trimmed().contains(QStringLiteral("  ")),
                          innerDoubleSpace.contains({k, language}));
            }
        }
    }
}

TEST(TextTableShape, TextOfAnUntranslatedEntryIsTheEnglishOne) {
    for (int k = 0; k < TextTableSize; k += LanguageCount) {
        for (int language = 0; language < LanguageCount; ++language) {
            const QString own = TextTable[k + language];
            // Where a message is empty in all languages, the English entry is empty as well, so
            // text must return an empty string for it.
            EXPECT_EQ(text(k, static_cast<std::uint8_t>(language)),
                      own.isEmpty() ? TextTable[k + LanguageEnglish] : own)
                << "message " << k << ", language " << language;
        }
    }
    // Two results are written out in full, because the loop above compares the function only with
    // the table's own contents.
    EXPECT_EQ(text(203, LanguageChinese), QString::fromUtf8("免打扰"));
    EXPECT_EQ(text(616, LanguagePolish), QString::fromUtf8("Przywróć ustawienia fabryczne"));
}

TEST(TextTableShape, TextOfAnIndexThatNamesNoMessageIsEmpty) {
    // 29 lies inside the table but is no multiple of seven, so it names no message. -7 and 623 are
    // multiples just outside either end.
    EXPECT_TRUE(text(29, LanguageEnglish).isEmpty());
    EXPECT_TRUE(text(-7, LanguageEnglish).isEmpty());
    EXPECT_TRUE(text(623, LanguageEnglish).isEmpty());
    // LanguageCount is one past the last language. Simply added to 28 it would give 35, the first
    // entry of the next message, so the language must be checked on its own.
    EXPECT_TRUE(text(28, LanguageCount).isEmpty());
}

// A locale name, the column it must select and the title of message 28 in that column, which ties
// the bare index to real words.
struct LocaleCase {
    const char* locale;
    std::uint8_t index;
    const char* homeTitle;
};

void PrintTo(const LocaleCase& value, std::ostream* out) {
    *out << value.locale;
}

class LanguageChoiceTest : public testing::TestWithParam<LocaleCase> {
protected:
    // Later tests in the same process would otherwise start in the language of the last case.
    void TearDown() override { setLanguageIndex(LanguageEnglish); }
};

TEST_P(LanguageChoiceTest, LocalePicksItsColumnOrEnglish) {
    const LocaleCase& c = GetParam();
    const std::uint8_t index = languageIndexForLocale(QLocale(QString::fromLatin1(c.locale)));
    EXPECT_EQ(index, c.index);
    setLanguageIndex(index);
    EXPECT_EQ(languageIndex(), c.index);
    // Called without a language, text uses the index set just above.
    EXPECT_EQ(text(28), QString::fromUtf8(c.homeTitle));
}

// German is tried with two countries to show that the region does not matter. French has no
// column, and QLocale turns an unknown name such as xx_YY into the C locale, so these must end in
// English.
INSTANTIATE_TEST_SUITE_P(TextTable, LanguageChoiceTest,
                         testing::Values(LocaleCase{"de_DE", LanguageGerman, "Startseite"},
                                         LocaleCase{"de_AT", LanguageGerman, "Startseite"},
                                         LocaleCase{"pl", LanguagePolish, "Strona główna"},
                                         LocaleCase{"fr_FR", LanguageEnglish, "Home page"},
                                         LocaleCase{"ru_RU", LanguageRussian, "Домашняя страница"},
                                         LocaleCase{"zh_CN", LanguageChinese, "首页"},
                                         LocaleCase{"uk_UA", LanguageUkrainian, "Домашня сторінка"},
                                         LocaleCase{"da_DK", LanguageDanish, "Hjem"},
                                         LocaleCase{"en_GB", LanguageEnglish, "Home page"},
                                         LocaleCase{"C", LanguageEnglish, "Home page"},
                                         LocaleCase{"xx_YY", LanguageEnglish, "Home page"}));

TEST(LanguageChoice, CodesOutsideTheSevenLanguagesMeanEnglish) {
    // Neither an empty code nor one without a column, such as nb, may select another language; DA
    // shows that upper case is accepted.
    EXPECT_EQ(languageIndexForCode(u""), LanguageEnglish);
    EXPECT_EQ(languageIndexForCode(u"nb"), LanguageEnglish);
    EXPECT_EQ(languageIndexForCode(u"DA"), LanguageDanish);
}

TEST(LanguageChoice, AnIndexOutsideTheTableFallsBackToEnglish) {
    // The languages end at 6. If 9 were kept, 28 + 9 = 37 would land among the entries of message
    // 35.
    setLanguageIndex(9);
    EXPECT_EQ(languageIndex(), LanguageEnglish);
}

} // namespace
} // namespace talso::texts
