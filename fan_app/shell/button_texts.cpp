/*
 * Holds the words of standard buttons and the spoken words of icon-only controls in two constant
 * tables, one row per language. The one-argument functions pass on the current language index, and
 * the two-argument ones do the lookup.
 */
#include "shell/button_texts.h"

#include "texts/text_table.h"

#include <array>

namespace talso::shell {

namespace {

using Words = std::array<std::u8string_view, 4>; // Ok, Cancel, Yes, No

// In the text table's column order.
constexpr std::array<Words, texts::LanguageCount> Table = {{
    {u8"ОК", u8"Отмена", u8"Да", u8"Нет"},
    {u8"OK", u8"Cancel", u8"Yes", u8"No"},
    {u8"确定", u8"取消", u8"是", u8"否"},
    {u8"Гаразд", u8"Скасувати", u8"Так", u8"Ні"},
    {u8"OK", u8"Abbrechen", u8"Ja", u8"Nein"},
    {u8"OK", u8"Annuller", u8"Ja", u8"Nej"},
    {u8"OK", u8"Anuluj", u8"Tak", u8"Nie"},
}};

using IconWords = std::array<std::u8string_view, 6>; // Back, Search, Edit, Delete, Power, Help

// Columns follow IconName's order. A row with too few words still compiles and leaves empty ones
// at its end, so a new icon needs the array size and each row extended together.
constexpr std::array<IconWords, texts::LanguageCount> IconTable = {{
    {u8"Назад", u8"Поиск", u8"Изменить", u8"Удалить", u8"Питание", u8"Справка"},
    {u8"Back", u8"Search", u8"Edit", u8"Delete", u8"Power", u8"Help"},
    {u8"返回", u8"搜索", u8"编辑", u8"删除", u8"电源", u8"帮助"},
    {u8"Назад", u8"Пошук", u8"Змінити", u8"Видалити", u8"Живлення", u8"Довідка"},
    {u8"Zurück", u8"Suchen", u8"Bearbeiten", u8"Löschen", u8"Ein/Aus", u8"Hilfe"},
    {u8"Tilbage", u8"Søg", u8"Rediger", u8"Slet", u8"Tænd/sluk", u8"Hjælp"},
    {u8"Wstecz", u8"Szukaj", u8"Edytuj", u8"Usuń", u8"Zasilanie", u8"Pomoc"},
}};

} // namespace

QString iconText(IconName icon) {
    return iconText(icon, texts::languageIndex());
}

// The language picks the row and the icon the column: Edit has value 2, the third word of a row.
QString iconText(IconName icon, std::uint8_t language) {
    return texts::fromUtf8(
        IconTable[texts::knownLanguage(language)][static_cast<std::size_t>(icon)]);
}

QString buttonText(StandardButton button) {
    return buttonText(button, texts::languageIndex());
}

QString buttonText(StandardButton button, std::uint8_t language) {
    return texts::fromUtf8(Table[texts::knownLanguage(language)][static_cast<std::size_t>(button)]);
}

} // namespace talso::shell
