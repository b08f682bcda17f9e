#pragma once

#include <QString>

#include <cstdint>

namespace talso::shell {

// Words of the window that the text table has no message for.
enum class LabelText : std::uint8_t { SilentSpeed, MaxSpeed, LanguageMenu, SystemLanguage };

// The word in the chosen language, or in the given one (English for an unknown one).
QString labelText(LabelText label);
QString labelText(LabelText label, std::uint8_t language);

// A language's own name for itself, shown the same whatever language the window is in, so that
// a user who cannot read the current one still finds theirs.
QString languageName(std::uint8_t language);

} // namespace talso::shell
