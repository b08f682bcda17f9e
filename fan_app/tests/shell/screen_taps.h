#pragma once

#include <QPoint>
#include <QString>

class QWidget;

namespace talso::shell::testing {

// Taps and keys of the screenshot walk, sent through the display server by xdotool as a finger
// and a keyboard send them, so they reach the window the way a user's do. Under Xvfb only.

// A tap in the middle of the shown widget of that name (or at `at` inside it), on whatever
// lies there; the list that holds it is scrolled to it first. False when there is none.
bool tapOnScreen(QWidget& window, const char* name);
bool tapOnScreen(QWidget* widget, QPoint at);
// Types the text into whatever has the keyboard focus.
void typeOnScreen(const QString& text);

} // namespace talso::shell::testing
