/*
 * Holds short page texts in seven languages, compiled into one two-level table, and hands them out
 * as QString. A lookup goes from the language's row to the ScreenText position, then through
 * fromUtf8(). The call without a language takes the one currently set in text_table.cpp, so a
 * string fetched earlier keeps its old language until it is fetched again. Unlike in text(), an
 * empty word is not replaced by the English one; only an unknown language is.
 */
#include "texts/screen_texts.h"

#include "texts/text_table.h"

#include <array>
#include <string_view>

namespace talso::texts {

namespace {

// Count stands last in ScreenText, so its value, 13, is the number of words before it. A row with
// more words fails to compile, but a shorter one compiles and leaves its last words empty, so a
// new enumerator needs a word at the same position in all seven rows.
constexpr std::size_t kWordCount = static_cast<std::size_t>(ScreenText::Count);
using Words = std::array<std::u8string_view, kWordCount>;

// In the text table's column order; each row follows the order of ScreenText.
constexpr std::array<Words, LanguageCount> Table = {{
    {u8"BOOST работает, только когда вентилятор включён. Сначала включите вентилятор.", u8"Вкл.",
     u8"Выкл.", u8"Начало тихого периода", u8"Конец тихого периода", u8"Часы вентилятора",
     u8"Установите время", u8"Использовать время этого устройства",
     u8"Через Wi-Fi самого вентилятора", u8"Настройка Wi-Fi (1/3)", u8"Настройка Wi-Fi (2/3)",
     u8"Настройка Wi-Fi (3/3)", u8"0 мин (выкл)"},
    {u8"BOOST works only while the fan is running. Switch the fan on first.", u8"On", u8"Off",
     u8"Silent period start", u8"Silent period end", u8"Fan clock", u8"Set time",
     u8"Use this device's time", u8"Via the fan's own Wi-Fi", u8"Wi-Fi setup (1/3)",
     u8"Wi-Fi setup (2/3)", u8"Wi-Fi setup (3/3)", u8"0 min (off)"},
    {u8"BOOST 仅在风扇运行时可用。请先打开风扇。", u8"开启", u8"关闭", u8"免打扰开始时间",
     u8"免打扰结束时间", u8"风扇时钟", u8"设置时间", u8"使用本机时间", u8"通过风扇自身的 Wi-Fi",
     u8"Wi-Fi 设置（1/3）", u8"Wi-Fi 设置（2/3）", u8"Wi-Fi 设置（3/3）", u8"0 分钟（关闭）"},
    {u8"BOOST працює, лише коли вентилятор увімкнено. Спочатку увімкніть вентилятор.", u8"Увімк.",
     u8"Вимк.", u8"Початок тихого періоду", u8"Кінець тихого періоду", u8"Годинник вентилятора",
     u8"Встановіть час", u8"Використати час цього пристрою",
     u8"Через власну мережу Wi-Fi вентилятора", u8"Налаштування Wi-Fi (1/3)",
     u8"Налаштування Wi-Fi (2/3)", u8"Налаштування Wi-Fi (3/3)", u8"0 хв (вимк)"},
    {u8"BOOST funktioniert nur, wenn der Lüfter läuft. Schalten Sie den Lüfter zuerst ein.",
     u8"Ein", u8"Aus", u8"Beginn der Ruhezeit", u8"Ende der Ruhezeit", u8"Uhrzeit des Lüfters",
     u8"Uhrzeit einstellen", u8"Uhrzeit dieses Geräts verwenden", u8"Über das WLAN des Lüfters",
     u8"WLAN-Einrichtung (1/3)", u8"WLAN-Einrichtung (2/3)", u8"WLAN-Einrichtung (3/3)",
     u8"0 Min. (aus)"},
    {u8"BOOST virker kun, når ventilatoren kører. Tænd ventilatoren først.", u8"Til", u8"Fra",
     u8"Start på stille periode", u8"Slut på stille periode", u8"Ventilatorens ur",
     u8"Indstil klokkeslæt", u8"Brug tiden fra denne enhed", u8"Via ventilatorens eget Wi-Fi",
     u8"Wi-Fi-opsætning (1/3)", u8"Wi-Fi-opsætning (2/3)", u8"Wi-Fi-opsætning (3/3)",
     u8"0 min (fra)"},
    {u8"BOOST działa tylko wtedy, gdy wentylator pracuje. Najpierw włącz wentylator.", u8"Wł.",
     u8"Wył.", u8"Początek okresu ciszy", u8"Koniec okresu ciszy", u8"Zegar wentylatora",
     u8"Ustaw godzinę", u8"Użyj czasu z tego urządzenia", u8"Przez własną sieć Wi-Fi wentylatora",
     u8"Konfiguracja Wi-Fi (1/3)", u8"Konfiguracja Wi-Fi (2/3)", u8"Konfiguracja Wi-Fi (3/3)",
     u8"0 min (wył.)"},
}};

} // namespace

QString screenText(ScreenText which) {
    return screenText(which, languageIndex());
}

// Language 4 with PowerOn reads row 4, word 1, "Ein"; language 9 becomes 1 and gives "On". The
// caller must pass a real word for `which`, not Count.
QString screenText(ScreenText which, std::uint8_t language) {
    return fromUtf8(Table[knownLanguage(language)][static_cast<std::size_t>(which)]);
}

} // namespace talso::texts
