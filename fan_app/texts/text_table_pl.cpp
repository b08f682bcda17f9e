/*
 * Holds the Polish wording of the fan app's screens, messages and hints and turns it into one
 * LanguageColumn while the program is compiled. The entries carry no key, so a text's place in the
 * array is all that tells which message it is; an entry moved, dropped or inserted here shifts the
 * meaning of those after it. Nothing is computed at run time: the array feeds makeColumn once, and
 * the result is the constant PolishTexts.
 */
#include "texts/text_table_columns.h"

namespace talso::texts::detail {
namespace {
// The number before an entry grows by 7 each time, so the array position is that number divided by
// 7: 84 stands at position 12, and 616 is the last of 89 entries. Empty strings hold their
// positions. Literals with no comma between them join into one text, as at 462, so a lost comma
// would merge two entries and move up the rest. Leading spaces, line breaks and the %1 in 469 are
// part of the text. Hints quote button labels: 581 names those of 441 and 448, so reword them
// together.
constexpr std::u8string_view Texts[] = {
    /*   0 */ u8"Oprogramowanie",
    /*   7 */ u8"Wersja oprogramowania",
    /*  14 */ u8"Data oprogramowania",
    /*  21 */ u8"MENU",
    /*  28 */ u8"Strona główna",
    /*  35 */ u8"Ustawienia",
    /*  42 */ u8"Czujniki",
    /*  49 */ u8"Tryby",
    /*  56 */ u8"Timery",
    /*  63 */ u8"Reset ustawień",
    /*  70 */ u8"    Przywrócić ustawienia fabryczne?",
    /*  77 */ u8"    Wszystkie parametry wentylatora zostały przywrócone do ustawień fabrycznych.",
    /*  84 */ u8"Połączenie",
    /*  91 */ u8"Lista połączeń",
    /*  98 */ u8"Konfiguracja Wi-Fi",
    /* 105 */ u8"O aplikacji",
    /* 112 */ u8"Wykryto nowe urządzenia",
    /* 119 */ u8"Aktualna prędkość",
    /* 126 */ u8"Tryb czujnika wilgotności",
    /* 133 */ u8"Czujnik światła",
    /* 140 */ u8"Czujnik ruchu",
    /* 147 */ u8"Czujnik temperatury",
    /* 154 */ u8"Włącznik zewnętrzny",
    /* 161 */ u8"Tryb całodobowy",
    /* 168 */ u8"Wyłączony",
    /* 175 */ u8"Automatyczny",
    /* 182 */ u8"",
    /* 189 */ u8"Ręczny",
    /* 196 */ u8"",
    /* 203 */ u8"Nie przeszkadzać",
    /* 210 */ u8"Okres",
    /* 217 */ u8"Nowy",
    /* 224 */ u8"Aktualny czas",
    /* 231 */ u8"Wentylacja okresowa",
    /* 238 */ u8"Uwaga! Niski poziom baterii.",
    /* 245 */ u8"Opóźnienie wyłączenia",
    /* 252 */ u8"Opóźnienie włączenia",
    /* 259 */ u8"min",
    /* 266 */ u8"0 min ( wył. )",
    /* 273 */ u8"Nazwa",
    /* 280 */ u8"Wpisz nazwę połączenia!",
    /* 287 */ u8"ID",
    /* 294 */ u8"    Nieprawidłowy identyfikator urządzenia! Musi zawierać 16 znaków!",
    /* 301 */ u8"Anuluj",
    /* 308 */ u8"Dodaj",
    /* 315 */ u8"Zapisz",
    /* 322 */ u8"Usunąć?",
    /* 329 */ u8"Domyślne",
    /* 336 */ u8"    Ta nazwa połączenia jest używana tylko w trybie „Punkt dostępu”",
    /* 343 */ u8"Dalej",
    /* 350 */ u8"Tryby Wi-Fi",
    /* 357 */ u8"Punkt dostępu",
    /* 364 */ u8"Klient",
    /* 371 */ u8"Tryby zabezpieczeń",
    /* 378 */ u8"Hasło Wi-Fi",
    /* 385 */ u8"    Nieprawidłowe hasło Wi-Fi! Powinno zawierać 8 - 64 znaki!",
    /* 392 */ u8"    Nieprawidłowe hasło Wi-Fi! Powinno zawierać 8 - 64 znaki lub być puste!",
    /* 399 */ u8"0 - 64 znaki",
    /* 406 */ u8"8 - 64 znaki",
    /* 413 */ u8"Nazwa sieci Wi-Fi",
    /* 420 */ u8"Wpisz nazwę sieci Wi-Fi!",
    /* 427 */ u8"1 - 32 znaki",
    /* 434 */ u8"Adres IP",
    /* 441 */ u8"Pobierz",
    /* 448 */ u8"Zastosuj",
    /* 455 */ u8"Inteligentna kontrola wilgotności",
    /* 462 */
    u8"    Konfiguracja zakończona pomyślnie!  Połącz się z routerem Wi-Fi za pomocą menu "
    u8"systemowego urządzenia mobilnego.",
    /* 469 */
    u8"    Konfiguracja zakończona pomyślnie! Za pomocą menu systemowego urządzenia "
    u8"mobilnego połącz się z siecią Wi-Fi \"FAN: %1\" podaną "
    u8"na obudowie wentylatora.",
    /* 476 */ u8"Wersja",
    /* 483 */ u8"Opracowane przez",
    /* 490 */ u8"Instrukcja obsługi",
    /* 497 */ u8"Uwaga!",
    /* 504 */ u8"Brak komunikacji z urządzeniem! Sprawdź połączenie Wi-Fi.",
    /* 511 */ u8"Czy na pewno chcesz wyjść?",
    /* 518 */ u8"Włącz, jeśli wentylator ma być sterowany włącznikiem zewnętrznym.",
    /* 525 */ u8"Włącz ten tryb, aby wentylator pracował całą dobę z minimalną prędkością.",
    /* 532 */
    u8"W ustawionym okresie wentylator pracuje stale z niską prędkością i nie przełącza się na "
    u8"wysoką.",
    /* 539 */
    u8"Jeśli wentylator był całkowicie nieaktywny przez co najmniej 24 godziny, będzie włączał się "
    u8"co 12 godzin na 30 minut, aby przewietrzyć pomieszczenie z wybraną prędkością.",
    /* 546 */ u8"",
    /* 553 */ u8"",
    /* 560 */ u8"",
    /* 567 */
    u8"    Punkt dostępu: w tym trybie wentylator działa jako punkt dostępu bez użycia "
    u8"domowego routera.\r\n\r\n    Klient: w tym trybie wentylator łączy się "
    u8"bezpośrednio z domowym routerem przez Wi-Fi.",
    /* 574 */
    u8"Otwórz ustawienia Wi-Fi urządzenia mobilnego i połącz się z własną siecią wentylatora: jej "
    u8"nazwa zaczyna się od „FAN:” i jest podana na obudowie. Następnie wróć do aplikacji i "
    u8"naciśnij „Dalej”.",
    /* 581 */
    u8"Nie rozłączaj się z siecią wentylatora. Naciśnij „Dalej”, aby otworzyć ustawienia Wi-Fi "
    u8"wentylatora: „Pobierz” odczytuje bieżące ustawienia, a „Zastosuj” wysyła nowe do "
    u8"wentylatora.",
    /* 588 */ u8"",
    /* 595 */ u8"obr/min",
    /* 602 */ u8"Błąd! Spróbuj ponownie.",
    /* 609 */ u8"Zastosować nowe ustawienia?",
    /* 616 */ u8"Przywróć ustawienia fabryczne",
};
} // namespace

// Being constexpr, the column is built by the compiler, and a makeColumn call that cannot be
// evaluated there stops the build. The array and its literals have static storage, so views of
// them stay valid for the whole run. The u8 literals make each length a count of UTF-8 bytes, not
// letters: the text at 84 has 10 letters but a view of 12 bytes.
constexpr LanguageColumn PolishTexts = makeColumn(Texts);

} // namespace talso::texts::detail
