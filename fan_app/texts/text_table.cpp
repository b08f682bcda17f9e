/*
 * Looks up messages in seven per-language columns as if they were one flat table, and keeps the
 * process-wide language. text() adds a language to a message number, TextTableEntries splits the
 * sum into column and row, and fromUtf8() makes the QString. The language index passes through
 * knownLanguage() on its way into one atomic, and is read back by the calls that name no language.
 */
#include "texts/text_table.h"

#include "texts/text_table_columns.h"

#include <atomic>

namespace talso::texts {
namespace {

// The order must match the Language enum, LanguageCodes and the screen text rows, since one index
// selects from all of them.
constexpr std::array<const LanguageColumn*, LanguageCount> Columns = {
    &detail::RussianTexts, &detail::EnglishTexts, &detail::ChineseTexts, &detail::UkrainianTexts,
    &detail::GermanTexts,  &detail::DanishTexts,  &detail::PolishTexts,
};

constexpr std::array<QLatin1StringView, LanguageCount> LanguageCodes = {
    QLatin1StringView("ru"), QLatin1StringView("en"), QLatin1StringView("zh"),
    QLatin1StringView("uk"), QLatin1StringView("de"), QLatin1StringView("da"),
    QLatin1StringView("pl"),
};

// Written on the UI thread (start-up, the user's choice), read from any thread.
std::atomic<std::uint8_t> chosenLanguage{LanguageEnglish};

} // namespace

std::u8string_view TextTableEntries::utf8(int entry) const {
    if (entry < 0 || entry >= TextTableSize)
        return {};
    // Entry 348 gives column 348 % 7 = 5, Danish, and row 348 / 7 = 49, "Næste".
    return (*Columns[entry % LanguageCount])[entry / LanguageCount];
}

QString TextTableEntries::operator[](int entry) const {
    return fromUtf8(utf8(entry));
}

std::uint8_t languageIndexForCode(QStringView isoLanguageCode) {
    for (std::size_t i = 0; i < LanguageCodes.size(); ++i) {
        if (isoLanguageCode.compare(LanguageCodes[i], Qt::CaseInsensitive) == 0)
            return static_cast<std::uint8_t>(i);
    }
    return LanguageEnglish;
}

QLatin1StringView languageCode(std::uint8_t index) {
    return index < LanguageCount ? LanguageCodes[index] : QLatin1StringView();
}

std::uint8_t languageIndexForLocale(const QLocale& locale) {
    // A language without a two-letter ISO 639-1 code yields an empty code here and so ends up as
    // English.
    return languageIndexForCode(QLocale::languageToCode(locale.language(), QLocale::ISO639Part1));
}

std::uint8_t languageIndex() {
    // Relaxed order is enough because the index publishes no other data: the tables it selects
    // from are constants.
    return chosenLanguage.load(std::memory_order_relaxed);
}

void setLanguageIndex(std::uint8_t index) {
    chosenLanguage.store(knownLanguage(index), std::memory_order_relaxed);
}

std::uint8_t knownLanguage(std::uint8_t language) {
    return language < LanguageCount ? language : std::uint8_t{LanguageEnglish};
}

QString fromUtf8(std::u8string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::uint8_t chooseLanguageFromSystem() {
    const std::uint8_t index = languageIndexForLocale(QLocale::system());
    setLanguageIndex(index);
    return index;
}

QString text(int k) {
    return text(k, languageIndex());
}

QString text(int k, std::uint8_t language) {
    // With any other k the sum could land on another message: 344 + 6 is 350, the Russian entry of
    // WifiModes. Such a call gets empty text, without the English fallback.
    if (k % LanguageCount != 0 || language >= LanguageCount)
        return {};
    // An untranslated entry would leave its control blank; English is better than nothing.
    const QString text = TextTable[k + language];
    return text.isEmpty() ? TextTable[k + LanguageEnglish] : text;
}

} // namespace talso::texts
