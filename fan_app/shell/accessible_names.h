#pragma once

#include <QString>

#include <cstdint>

namespace talso::shell {

// What a screen reader says for a control that shows no word of its own, where the text table
// has none for it.
enum class Spoken : std::uint8_t { ShowPassword };

// In the chosen language, or in the given one (English for an unknown one).
QString spokenName(Spoken name);
QString spokenName(Spoken name, std::uint8_t language);

} // namespace talso::shell
