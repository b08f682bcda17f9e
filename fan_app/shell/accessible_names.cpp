/*
 * Looks up the spoken name of a wordless control in a constant table with a row per language and a
 * column per Spoken value, so the two orders must stay in step with the enum and the text table.
 */
#include "shell/accessible_names.h"

#include "texts/text_table.h"

#include <array>
#include <string_view>

namespace talso::shell {

namespace {

using Names = std::array<std::u8string_view, 1>; // ShowPassword

// In the text table's column order.
constexpr std::array<Names, texts::LanguageCount> Table = {{
    {u8"Показать пароль"},
    {u8"Show password"},
    {u8"显示密码"},
    {u8"Показати пароль"},
    {u8"Passwort anzeigen"},
    {u8"Vis adgangskode"},
    {u8"Pokaż hasło"},
}};

} // namespace

QString spokenName(Spoken name) {
    return spokenName(name, texts::languageIndex());
}

QString spokenName(Spoken name, std::uint8_t language) {
    return texts::fromUtf8(Table[texts::knownLanguage(language)][static_cast<std::size_t>(name)]);
}

} // namespace talso::shell
