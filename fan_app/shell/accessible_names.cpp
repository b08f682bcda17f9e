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
    const std::u8string_view word =
        Table[language < texts::LanguageCount ? language : texts::LanguageEnglish]
             [static_cast<std::size_t>(name)];
    return QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size()));
}

} // namespace talso::shell
