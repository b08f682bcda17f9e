#include "shell/button_texts.h"

#include "shell/text_table.h"

#include <array>

namespace talso::shell {

namespace {

using Words = std::array<std::u8string_view, 4>; // Ok, Cancel, Yes, No

// In the text table's column order.
constexpr std::array<Words, LanguageCount> Table = {{
    {u8"ОК", u8"Отмена", u8"Да", u8"Нет"},
    {u8"OK", u8"Cancel", u8"Yes", u8"No"},
    {u8"确定", u8"取消", u8"是", u8"否"},
    {u8"Гаразд", u8"Скасувати", u8"Так", u8"Ні"},
    {u8"OK", u8"Abbrechen", u8"Ja", u8"Nein"},
    {u8"OK", u8"Annuller", u8"Ja", u8"Nej"},
    {u8"OK", u8"Anuluj", u8"Tak", u8"Nie"},
}};

} // namespace

QString ButtonText(StandardButton button) {
    return ButtonText(button, LanguageIndex());
}

QString ButtonText(StandardButton button, std::uint8_t language) {
    const Words& words = Table[language < LanguageCount ? language : std::uint8_t{LanguageEnglish}];
    const std::u8string_view word = words[static_cast<std::size_t>(button)];
    return QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size()));
}

} // namespace talso::shell
