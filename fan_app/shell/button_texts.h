#pragma once

#include <QString>

#include <cstdint>

namespace talso::shell {

// The standard buttons of the window's questions, messages and pickers.
enum class StandardButton : std::uint8_t { Ok, Cancel, Yes, No };

// The button's word in the chosen language, or in the given one (English for an unknown one).
QString buttonText(StandardButton button);
QString buttonText(StandardButton button, std::uint8_t language);

// What icon-only controls say to screen readers where the text table has no word for them.
enum class IconName : std::uint8_t { Back, Search, Edit, Delete, Power, Help };

QString iconText(IconName icon);
QString iconText(IconName icon, std::uint8_t language);

} // namespace talso::shell
