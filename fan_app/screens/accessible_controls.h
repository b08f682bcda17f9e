#pragma once

class QLabel;
class QWidget;

namespace talso::screens {

// Lets screen readers see our pictures, rectangles and time fields for what they are: a
// button with a press action where a tap or a key presses it, a picture or a plain area
// otherwise. Installed once for the whole application.
void installAccessibleControls();

// A control without a text of its own (a check box, a slider, a field) says its label's text.
void nameAfter(QWidget* control, QLabel* label);

} // namespace talso::screens
