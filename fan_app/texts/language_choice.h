#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace talso::texts {

// The language the user picked in the drawer: a column of the text table, or none for
// "System", which follows the platform's locale.
using LanguageChoice = std::optional<std::uint8_t>;

// The window's own preferences file, apart from the list of fans: in TALSO_FAN_CONFIG_DIR when
// set, otherwise in the platform's configuration folder.
QString preferencesPath();

// What the preferences file holds; "System" when it holds nothing usable.
LanguageChoice storedLanguageChoice();
// False when the file could not be written; the choice still holds until the program ends.
bool storeLanguageChoice(LanguageChoice choice);

// The column a choice means: its own, or the system locale's.
std::uint8_t languageForChoice(LanguageChoice choice);
// At start-up, before any text is shown: sets the language from the stored choice and
// returns it.
std::uint8_t chooseStartupLanguage();

} // namespace talso::texts
