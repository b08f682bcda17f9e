/*
 * Supplies the Danish texts of the message table as a constant column, picked when the language
 * index is 5. Texts is written in message order, makeColumn() checks its length at compile time
 * and copies it into DanishTexts, and TextTableEntries::utf8() reads that through the Columns
 * array. A row's position is the message number divided by seven: text(441, 5) asks for entry 446,
 * and 446 / 7 = 63 is "Hent".
 */
#include "texts/text_table_columns.h"

namespace talso::texts::detail {
namespace {
// The number in front of each text is only a comment; position decides which message a row answers
// to, so two swapped rows compile and show the wrong texts. Rows left as "" keep the later ones in
// place, and text() then tries English, where these same rows are blank too. Entry 469 must keep
// %1 for the device ID. Entries 574 and 581 quote the labels "Næste", "Hent" and "Anvend" from
// 343, 441 and 448, so a changed label has to be changed there as well.
constexpr std::u8string_view Texts[] = {
    /*   0 */ u8"Firmware",
    /*   7 */ u8"Firmwareversion",
    /*  14 */ u8"Firmwaredato",
    /*  21 */ u8"MENU",
    /*  28 */ u8"Hjem",
    /*  35 */ u8"Indstillinger",
    /*  42 */ u8"Sensorer",
    /*  49 */ u8"Tilstande",
    /*  56 */ u8"Timere",
    /*  63 */ u8"Nulstilling af indstillinger",
    /*  70 */ u8"    Nulstil til fabriksindstillinger?",
    /*  77 */ u8"    Alle ventilatorens parametre er nulstillet til fabriksindstillingerne.",
    /*  84 */ u8"Forbindelse",
    /*  91 */ u8"Forbindelsesliste",
    /*  98 */ u8"Wi-Fi-opsætning",
    /* 105 */ u8"Om appen",
    /* 112 */ u8"Nye enheder fundet",
    /* 119 */ u8"Aktuel hastighed",
    /* 126 */ u8"Fugtsensortilstand",
    /* 133 */ u8"Lyssensor",
    /* 140 */ u8"Bevægelsessensor",
    /* 147 */ u8"Temperatursensor",
    /* 154 */ u8"Ekstern kontakt",
    /* 161 */ u8"Døgndrift",
    /* 168 */ u8"Fra",
    /* 175 */ u8"Automatisk",
    /* 182 */ u8"",
    /* 189 */ u8"Manuel",
    /* 196 */ u8"",
    /* 203 */ u8"Forstyr ikke",
    /* 210 */ u8"Periode",
    /* 217 */ u8"Ny",
    /* 224 */ u8"Aktuelt klokkeslæt",
    /* 231 */ u8"Intervalventilation",
    /* 238 */ u8"Advarsel! Batteriniveauet er lavt.",
    /* 245 */ u8"Timer for slukkeforsinkelse",
    /* 252 */ u8"Timer for tændingsforsinkelse",
    /* 259 */ u8"min",
    /* 266 */ u8"0 min ( fra )",
    /* 273 */ u8"Navn",
    /* 280 */ u8"Indtast forbindelsens navn!",
    /* 287 */ u8"ID",
    /* 294 */ u8"    Ugyldigt enheds-ID! Det skal indeholde 16 tegn!",
    /* 301 */ u8"Annuller",
    /* 308 */ u8"Tilføj",
    /* 315 */ u8"Gem",
    /* 322 */ u8"Slet?",
    /* 329 */ u8"Standard",
    /* 336 */ u8"    Dette forbindelsesnavn bruges kun i tilstanden \"Adgangspunkt\"",
    /* 343 */ u8"Næste",
    /* 350 */ u8"Wi-Fi-tilstande",
    /* 357 */ u8"Adgangspunkt",
    /* 364 */ u8"Klient",
    /* 371 */ u8"Sikkerhedstilstande",
    /* 378 */ u8"Wi-Fi-adgangskode",
    /* 385 */ u8"    Forkert Wi-Fi-adgangskode! Den skal indeholde 8 - 64 tegn!",
    /* 392 */ u8"    Forkert Wi-Fi-adgangskode! Den skal indeholde 8 - 64 tegn eller være tom!",
    /* 399 */ u8"0 - 64 tegn",
    /* 406 */ u8"8 - 64 tegn",
    /* 413 */ u8"Wi-Fi-navn",
    /* 420 */ u8"Indtast Wi-Fi-navn!",
    /* 427 */ u8"1 - 32 tegn",
    /* 434 */ u8"IP-adresse",
    /* 441 */ u8"Hent",
    /* 448 */ u8"Anvend",
    /* 455 */ u8"Intelligent fugtstyring",
    /* 462 */
    u8"    Opsætningen er fuldført!  Opret forbindelse til Wi-Fi-routeren via "
    u8"mobilenhedens systemmenu.",
    /* 469 */
    u8"    Opsætningen er fuldført! Opret forbindelse til Wi-Fi-netværket \"FAN: %1\", "
    u8"der står på ventilatorens kabinet, via mobilenhedens systemmenu.",
    /* 476 */ u8"Version",
    /* 483 */ u8"Udviklet af",
    /* 490 */ u8"Brugervejledning",
    /* 497 */ u8"Advarsel!",
    /* 504 */ u8"Ingen forbindelse til enheden! Kontrollér Wi-Fi-forbindelsen.",
    /* 511 */ u8"Er du sikker på, at du vil afslutte?",
    /* 518 */ u8"Aktivér denne funktion, hvis ventilatoren skal betjenes med den eksterne kontakt.",
    /* 525 */
    u8"Aktivér denne tilstand, hvis ventilatoren skal køre døgnet rundt med laveste hastighed.",
    /* 532 */
    u8"I den indstillede periode kører ventilatoren konstant med lav hastighed og skifter ikke til "
    u8"høj hastighed.",
    /* 539 */
    u8"Hvis ventilatoren har været helt inaktiv i mindst 24 timer, tænder den hver 12. time i 30 "
    u8"minutter for at udlufte rummet med den valgte hastighed.",
    /* 546 */ u8"",
    /* 553 */ u8"",
    /* 560 */ u8"",
    /* 567 */
    u8"    Adgangspunkt: I denne tilstand fungerer ventilatoren som adgangspunkt uden brug "
    u8"af en router i hjemmet.\r\n\r\n    Klient: I denne tilstand er ventilatoren "
    u8"forbundet direkte til en router i hjemmet via Wi-Fi.",
    /* 574 */
    u8"Åbn Wi-Fi-indstillingerne på din mobilenhed, og opret forbindelse til ventilatorens eget "
    u8"netværk: Navnet begynder med \"FAN:\" og står på ventilatorens kabinet. Gå derefter tilbage "
    u8"til appen, og tryk på \"Næste\".",
    /* 581 */
    u8"Bliv forbundet til ventilatorens netværk. Tryk på \"Næste\" for at åbne ventilatorens "
    u8"Wi-Fi-indstillinger: \"Hent\" henter de aktuelle indstillinger, og \"Anvend\" sender de nye "
    u8"til ventilatoren.",
    /* 588 */ u8"",
    /* 595 */ u8"o/min",
    /* 602 */ u8"Fejl! Prøv igen.",
    /* 609 */ u8"Anvend de nye indstillinger?",
    /* 616 */ u8"Nulstil til fabriksindstillinger",
};
} // namespace

// The header's extern declaration gives this constexpr object external linkage; without the
// include it would be private to this file, and the Columns array could not link to it.
// makeColumn() runs at compile time, so the column is ready before any start-up code reads it, and
// a missing or surplus row stops the build.
constexpr LanguageColumn DanishTexts = makeColumn(Texts);

} // namespace talso::texts::detail
