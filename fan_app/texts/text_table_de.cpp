/*
 * Holds the German wording of the messages, selected by language index 4. The literals are stored
 * in message order as UTF-8 views; makeColumn() turns them into GermanTexts at compile time, and
 * lookups in text_table.cpp reach that column by pointer. An entry left empty here makes text()
 * return the English one instead, so a gap passes the compiler and shows as English text. For
 * example, text(595, 4) reads entry 599, row 85, "U/min"; were it empty, entry 596 would give
 * "RPM".
 */
#include "texts/text_table_columns.h"

namespace talso::texts::detail {
namespace {
// Adjacent literals with no comma between them form one text, which is how the long entries span
// lines; the space at each join has to be inside one of the pieces. A comma lost between two
// entries joins them the same way, leaving 88 texts, which makeColumn() refuses. Umlauts and
// typographic quotes take several UTF-8 bytes each, so a view's size can exceed its character
// count: "MENÜ" has 4 characters and 5 bytes. Entry 469 must keep %1, and 574 and 581 repeat the
// labels „Weiter“, „Abrufen“ and „Übernehmen“ of 343, 441 and 448.
constexpr std::u8string_view Texts[] = {
    /*   0 */ u8"Firmware",
    /*   7 */ u8"Firmware-Version",
    /*  14 */ u8"Firmware-Datum",
    /*  21 */ u8"MENÜ",
    /*  28 */ u8"Startseite",
    /*  35 */ u8"Einstellungen",
    /*  42 */ u8"Sensoren",
    /*  49 */ u8"Modi",
    /*  56 */ u8"Timer",
    /*  63 */ u8"Einstellungen zurücksetzen",
    /*  70 */ u8"    Auf Werkseinstellungen zurücksetzen?",
    /*  77 */
    u8"    Alle Lüfterparameter wurden erfolgreich auf die Werkseinstellungen "
    u8"zurückgesetzt.",
    /*  84 */ u8"Verbindung",
    /*  91 */ u8"Verbindungsliste",
    /*  98 */ u8"WLAN-Einrichtung",
    /* 105 */ u8"Über die App",
    /* 112 */ u8"Neue Geräte gefunden",
    /* 119 */ u8"Aktuelle Drehzahl",
    /* 126 */ u8"Feuchtesensor-Modus",
    /* 133 */ u8"Lichtsensor",
    /* 140 */ u8"Bewegungssensor",
    /* 147 */ u8"Temperatursensor",
    /* 154 */ u8"Externer Schalter",
    /* 161 */ u8"24-Stunden-Betrieb",
    /* 168 */ u8"Aus",
    /* 175 */ u8"Automatisch",
    /* 182 */ u8"",
    /* 189 */ u8"Manuell",
    /* 196 */ u8"",
    /* 203 */ u8"Nicht stören",
    /* 210 */ u8"Zeitraum",
    /* 217 */ u8"Neu",
    /* 224 */ u8"Aktuelle Uhrzeit",
    /* 231 */ u8"Intervalllüftung",
    /* 238 */ u8"Achtung! Batteriestand niedrig.",
    /* 245 */ u8"Ausschaltverzögerung",
    /* 252 */ u8"Einschaltverzögerung",
    /* 259 */ u8"Min.",
    /* 266 */ u8"0 Min. ( aus )",
    /* 273 */ u8"Name",
    /* 280 */ u8"Verbindungsnamen eingeben!",
    /* 287 */ u8"ID",
    /* 294 */ u8"    Ungültige Geräte-ID! Sie muss 16 Zeichen enthalten!",
    /* 301 */ u8"Abbrechen",
    /* 308 */ u8"Hinzufügen",
    /* 315 */ u8"Speichern",
    /* 322 */ u8"Löschen?",
    /* 329 */ u8"Standard",
    /* 336 */ u8"    Dieser Verbindungsname wird nur im Modus „Zugangspunkt“ verwendet",
    /* 343 */ u8"Weiter",
    /* 350 */ u8"WLAN-Modi",
    /* 357 */ u8"Zugangspunkt",
    /* 364 */ u8"Client",
    /* 371 */ u8"Sicherheitsmodi",
    /* 378 */ u8"WLAN-Passwort",
    /* 385 */ u8"    Ungültiges WLAN-Passwort! Es muss 8 - 64 Zeichen enthalten!",
    /* 392 */ u8"    Ungültiges WLAN-Passwort! Es muss 8 - 64 Zeichen enthalten oder leer sein!",
    /* 399 */ u8"0 - 64 Zeichen",
    /* 406 */ u8"8 - 64 Zeichen",
    /* 413 */ u8"WLAN-Name",
    /* 420 */ u8"WLAN-Namen eingeben!",
    /* 427 */ u8"1 - 32 Zeichen",
    /* 434 */ u8"IP-Adresse",
    /* 441 */ u8"Abrufen",
    /* 448 */ u8"Übernehmen",
    /* 455 */ u8"Intelligente Feuchteregelung",
    /* 462 */
    u8"    Einrichtung erfolgreich abgeschlossen!  Verbinden Sie sich über das Systemmenü "
    u8"des Mobilgeräts mit dem WLAN-Router.",
    /* 469 */
    u8"    Einrichtung erfolgreich abgeschlossen! Verbinden Sie sich über das Systemmenü "
    u8"des Mobilgeräts mit dem WLAN \"FAN: %1\", das auf dem Lüftergehäuse "
    u8"angegeben ist.",
    /* 476 */ u8"Version",
    /* 483 */ u8"Entwickelt von",
    /* 490 */ u8"Bedienungsanleitung",
    /* 497 */ u8"Achtung!",
    /* 504 */ u8"Keine Verbindung zum Gerät! Prüfen Sie die WLAN-Verbindung.",
    /* 511 */ u8"Möchten Sie die App wirklich beenden?",
    /* 518 */
    u8"Aktivieren Sie diese Option, wenn der Lüfter über den externen Schalter gesteuert "
    u8"werden soll.",
    /* 525 */
    u8"Aktivieren Sie diesen Modus, damit der Lüfter rund um die Uhr mit minimaler Drehzahl "
    u8"läuft.",
    /* 532 */
    u8"Im eingestellten Zeitraum läuft der Lüfter dauerhaft mit niedriger Drehzahl und schaltet "
    u8"nicht auf hohe Drehzahl um.",
    /* 539 */
    u8"War der Lüfter mindestens 24 Stunden lang vollständig inaktiv, schaltet er sich alle 12 "
    u8"Stunden für 30 Minuten ein, um den Raum mit der gewählten Drehzahl zu lüften.",
    /* 546 */ u8"",
    /* 553 */ u8"",
    /* 560 */ u8"",
    /* 567 */
    u8"    Zugangspunkt: In diesem Modus arbeitet der Lüfter als Zugangspunkt, ohne dass "
    u8"ein Heimrouter benötigt wird.\r\n\r\n    Client: In diesem Modus ist der Lüfter "
    u8"über WLAN direkt mit einem Heimrouter verbunden.",
    /* 574 */
    u8"Öffnen Sie die WLAN-Einstellungen Ihres Mobilgeräts und verbinden Sie sich mit dem eigenen "
    u8"WLAN des Lüfters: Sein Name beginnt mit „FAN:“ und steht auf dem Lüftergehäuse. Kehren Sie "
    u8"dann zur App zurück und tippen Sie auf „Weiter“.",
    /* 581 */
    u8"Bleiben Sie mit dem WLAN des Lüfters verbunden. Tippen Sie auf „Weiter“, um die "
    u8"WLAN-Einstellungen des Lüfters zu öffnen: „Abrufen“ liest die aktuellen Einstellungen, "
    u8"„Übernehmen“ sendet die neuen an den Lüfter.",
    /* 588 */ u8"",
    /* 595 */ u8"U/min",
    /* 602 */ u8"Fehler! Bitte erneut versuchen.",
    /* 609 */ u8"Neue Einstellungen übernehmen?",
    /* 616 */ u8"Auf Werkseinstellungen zurücksetzen",
};
} // namespace

// The column copies views, not characters: they point to string literals, which live as long as
// the program, so a lookup can return a view without anyone owning it. The length of Texts is
// deduced from its initialiser and compared with MessageCount, so adding a message means raising
// that constant and adding a row to all seven columns.
constexpr LanguageColumn GermanTexts = makeColumn(Texts);

} // namespace talso::texts::detail
