/*
 * Provides the English texts, language index 1, which also serve as the fallback for the other
 * languages. text() comes here when the entry of the requested language is empty, and unknown
 * language codes and out-of-range indexes given to setLanguageIndex() select this column too. The
 * literals become EnglishTexts through makeColumn() at compile time. The entry for Next is 343 + 1
 * = 344, which splits into column 1 and row 49.
 */
#include "texts/text_table_columns.h"

namespace talso::texts::detail {
namespace {
// Nothing stands behind this column: where a text is empty both here and in the requested
// language, as 182 is in German, text() returns an empty string. Filling such a gap here also
// fills it for the languages that leave it empty. The leading spaces and the blank line inside 567
// reach the caller, since the lookup trims nothing. Some wording is tied together and should
// change together: the password range of 385 with the prompt 406, 392 with 399, and the labels
// "Next", "Receive" and "Apply" with the instructions in 574 and 581.
constexpr std::u8string_view Texts[] = {
    /*   0 */ u8"Firmware",
    /*   7 */ u8"Firmware version",
    /*  14 */ u8"Firmware date",
    /*  21 */ u8"MENU",
    /*  28 */ u8"Home page",
    /*  35 */ u8"Settings",
    /*  42 */ u8"Sensors",
    /*  49 */ u8"Modes",
    /*  56 */ u8"Timers",
    /*  63 */ u8"Setting reset",
    /*  70 */ u8"    Reset to factory settings?",
    /*  77 */ u8"    All the fan parameters are successfully reset to factory settings.",
    /*  84 */ u8"Connection",
    /*  91 */ u8"Connection list",
    /*  98 */ u8"Wi-Fi setup",
    /* 105 */ u8"About app",
    /* 112 */ u8"New devices detected",
    /* 119 */ u8"Current speed",
    /* 126 */ u8"Humidity sensor mode",
    /* 133 */ u8"Light sensor",
    /* 140 */ u8"Motion sensor",
    /* 147 */ u8"Temperature sensor",
    /* 154 */ u8"External switch",
    /* 161 */ u8"24 hours mode",
    /* 168 */ u8"Disable",
    /* 175 */ u8"Auto",
    /* 182 */ u8"",
    /* 189 */ u8"Manual",
    /* 196 */ u8"",
    /* 203 */ u8"Do not disturb",
    /* 210 */ u8"Period",
    /* 217 */ u8"New",
    /* 224 */ u8"Current time",
    /* 231 */ u8"Interval ventilation",
    /* 238 */ u8"Warning! The battery is low.",
    /* 245 */ u8"Turn-off delay timer",
    /* 252 */ u8"Turn-on delay timer",
    /* 259 */ u8"min",
    /* 266 */ u8"0 min ( off )",
    /* 273 */ u8"Name",
    /* 280 */ u8"Enter connection name!",
    /* 287 */ u8"ID",
    /* 294 */ u8"    Incorrect device ID! It must contain 16 characters!",
    /* 301 */ u8"Cancel",
    /* 308 */ u8"Add",
    /* 315 */ u8"Save",
    /* 322 */ u8"Delete?",
    /* 329 */ u8"Default",
    /* 336 */ u8"    This connection name is used for the \"Access point\" mode only",
    /* 343 */ u8"Next",
    /* 350 */ u8"Wi-Fi modes",
    /* 357 */ u8"Access point",
    /* 364 */ u8"Client",
    /* 371 */ u8"Security modes",
    /* 378 */ u8"Wi-Fi password",
    /* 385 */ u8"    Incorrect Wi-Fi password! It should contain 8 - 64 characters!",
    /* 392 */ u8"    Incorrect Wi-Fi password! It should contain 8 - 64 characters or be empty!",
    /* 399 */ u8"0 - 64 characters",
    /* 406 */ u8"8 - 64 characters",
    /* 413 */ u8"Wi-Fi name",
    /* 420 */ u8"Enter Wi-Fi name!",
    /* 427 */ u8"1 - 32 characters",
    /* 434 */ u8"IP address",
    /* 441 */ u8"Receive",
    /* 448 */ u8"Apply",
    /* 455 */ u8"Intelligent humidity control",
    /* 462 */
    u8"    Setup is successfully completed!  Connect to the Wi-Fi router using the system "
    u8"menu of the mobile device.",
    /* 469 */
    u8"    Setup is successfully completed! Connect to the Wi-Fi network \"FAN: %1\" "
    u8"indicated on the fan casing using the system menu of the mobile device.",
    /* 476 */ u8"Version",
    /* 483 */ u8"Developed by",
    /* 490 */ u8"User manual",
    /* 497 */ u8"Warning!",
    /* 504 */ u8"No communication with the device! Check the Wi-Fi connection.",
    /* 511 */ u8"Are you sure you want to exit?",
    /* 518 */ u8"Activate it if you need the fan to be operated with the external switch.",
    /* 525 */
    u8"Activate this mode to keep the fan running around the clock at the minimum speed.",
    /* 532 */
    u8"During the set time period the fan operates permanently in low-speed mode and does "
    u8"not switch to the high speed.",
    /* 539 */
    u8"If the fan has been completely inactive for at least 24 hours, it will turn on "
    u8"every 12 hours for 30 minutes to ventilate the room at the selected speed.",
    /* 546 */ u8"",
    /* 553 */ u8"",
    /* 560 */ u8"",
    /* 567 */
    u8"    Access point: in this mode the fan operates as an access point without the use "
    u8"of a home router.\r\n\r\n    Client: in this mode the fan is connected directly to "
    u8"a home router via Wi-Fi connection.",
    /* 574 */
    u8"Open the Wi-Fi settings of your mobile device and connect to the fan's own network: its "
    u8"name starts with \"FAN:\" and is shown on the fan's casing. Then return to the app and tap "
    u8"\"Next\".",
    /* 581 */
    u8"Stay connected to the fan's network. Tap \"Next\" to open the fan's Wi-Fi settings: "
    u8"\"Receive\" reads the current settings, \"Apply\" sends the new ones to the fan.",
    /* 588 */ u8"",
    /* 595 */ u8"RPM",
    /* 602 */ u8"Failure! Try again.",
    /* 609 */ u8"Apply the new settings?",
    /* 616 */ u8"Reset to factory settings",
};
} // namespace

// Row order gives the constants in messages.h their meaning: FirmwareVersion is 7, so row 1 must
// be "Firmware version". makeColumn() counts the rows but cannot see their order, so a new message
// goes at the same position in all seven columns, with the later numbers in messages.h raised by
// 7.
constexpr LanguageColumn EnglishTexts = makeColumn(Texts);

} // namespace talso::texts::detail
