#include "shell/label_texts.h"

#include "texts/text_table.h"

#include <array>

namespace talso::shell {

namespace {

using Words = std::array<std::u8string_view, 4>; // SilentSpeed, MaxSpeed, LanguageMenu, System

// In the text table's column order. A bare "Silent" or "Max" beside a percentage reads as
// unfinished in most of these languages, so they name the speed.
constexpr std::array<Words, texts::LanguageCount> Table = {{
    {u8"Тихая скорость", u8"Максимальная скорость", u8"Язык", u8"Как в системе"},
    {u8"Silent", u8"Max", u8"Language", u8"System"},
    {u8"静音风速", u8"最大风速", u8"语言", u8"跟随系统"},
    {u8"Тиха швидкість", u8"Максимальна швидкість", u8"Мова", u8"Як у системі"},
    {u8"Leiser Betrieb", u8"Maximale Drehzahl", u8"Sprache", u8"Systemsprache"},
    {u8"Stille drift", u8"Maksimal hastighed", u8"Sprog", u8"Systemsprog"},
    {u8"Cicha praca", u8"Maksymalna prędkość", u8"Język", u8"Język systemu"},
}};

constexpr std::array<std::u8string_view, texts::LanguageCount> Names = {
    u8"Русский", u8"English", u8"简体中文", u8"Українська", u8"Deutsch", u8"Dansk", u8"Polski",
};

} // namespace

QString labelText(LabelText label) {
    return labelText(label, texts::languageIndex());
}

QString labelText(LabelText label, std::uint8_t language) {
    return texts::fromUtf8(Table[texts::knownLanguage(language)][static_cast<std::size_t>(label)]);
}

QString languageName(std::uint8_t language) {
    return language < texts::LanguageCount ? texts::fromUtf8(Names[language]) : QString();
}

} // namespace talso::shell
