#pragma once

#include <QLocale>
#include <QString>

#include <array>
#include <cstdint>
#include <string_view>

namespace talso::texts {

inline constexpr int MessageCount = 89;
inline constexpr int LanguageCount = 7;
inline constexpr int TextTableSize = MessageCount * LanguageCount;

// Column order inside each group of seven entries.
enum Language : std::uint8_t {
    LanguageRussian = 0,
    LanguageEnglish = 1,
    LanguageChinese = 2,
    LanguageUkrainian = 3,
    LanguageGerman = 4,
    LanguageDanish = 5,
    LanguagePolish = 6,
};

// One column of the table: the texts of all messages in one language, by message number
// (message index K divided by 7).
using LanguageColumn = std::array<std::u8string_view, MessageCount>;

// The flat, message-major table: entry K + language is message K in that language.
class TextTableEntries {
public:
    static constexpr int size() { return TextTableSize; }
    // Out-of-range entries read as empty text.
    std::u8string_view utf8(int entry) const;
    QString operator[](int entry) const;
};
inline constexpr TextTableEntries TextTable{};

// "ru" -> 0, "en" -> 1, "zh" -> 2, "uk" -> 3, "de" -> 4, "da" -> 5, "pl" -> 6; anything else,
// the empty code included, -> English.
std::uint8_t languageIndexForCode(QStringView isoLanguageCode);
std::uint8_t languageIndexForLocale(const QLocale& locale);
// The two-letter code of a column ("ru" ... "pl"); empty for an index outside the table.
QLatin1StringView languageCode(std::uint8_t index);

// Chosen at start-up, before any text is shown, and again when the user picks a language;
// English until then.
std::uint8_t languageIndex();
void setLanguageIndex(std::uint8_t index);

// `language` where it names one, else English: how every seven-language table of the window
// picks its column.
std::uint8_t knownLanguage(std::uint8_t language);
QString fromUtf8(std::u8string_view text);
// Sets languageIndex() from QLocale::system() and returns it.
std::uint8_t chooseLanguageFromSystem();

// Message K (a multiple of 7) in the chosen language, or in the given one; where that
// language's entry is empty, the English one.
QString text(int k);
QString text(int k, std::uint8_t language);

} // namespace talso::texts
