#pragma once

#include "screens/screen_context.h"

#include <QString>

#include <functional>

class QWidget;

namespace talso::shell {

// A Yes/No question; onYes runs after the box has closed, and only on Yes.
using AskConfirmation = std::function<void(const QString& text, std::function<void()> onYes)>;

// How the shell's pages talk to the user. The window shows its own dialogs; tests answer at once.
struct Dialogs {
    screens::ShowMessage showMessage;
    AskConfirmation confirm;
};

// Dialogs inside the window, over the dimmed page, with buttons in the chosen language; the
// question waits for the user without blocking the fan link.
Dialogs inWindowDialogs(QWidget* window);

// The text as a dialog shows it: the table's leading indentation of each line left out.
QString dialogText(const QString& text);

} // namespace talso::shell
