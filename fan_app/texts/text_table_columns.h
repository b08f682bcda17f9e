#pragma once

#include "texts/text_table.h"

#include <cstddef>

namespace talso::texts::detail {

// Refuses a column whose text count is off by one, which would shift every later message.
template <std::size_t N> constexpr LanguageColumn makeColumn(const std::u8string_view (&texts)[N]) {
    static_assert(N == MessageCount, "a language column holds one text per message");
    LanguageColumn column{};
    for (std::size_t i = 0; i < N; ++i)
        column[i] = texts[i];
    return column;
}

extern const LanguageColumn RussianTexts;
extern const LanguageColumn EnglishTexts;
extern const LanguageColumn ChineseTexts;
extern const LanguageColumn UkrainianTexts;
extern const LanguageColumn GermanTexts;
extern const LanguageColumn DanishTexts;
extern const LanguageColumn PolishTexts;

} // namespace talso::texts::detail
