#pragma once

class QWidget;

namespace talso::screens {

// The property the focused widget carries while its focus ring should show: from a key press
// until the next press of a mouse button or a finger. Style sheets draw it as
// [focusVisible="true"], our own controls through focusRingVisible().
inline constexpr const char* kFocusVisible = "focusVisible";

// Lets focus rings follow the keyboard, never a tap, in the whole application; once is enough.
void showFocusRingsAfterKeysOnly();

bool focusRingVisible(const QWidget* widget);

} // namespace talso::screens
