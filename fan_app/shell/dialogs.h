#pragma once

#include "screens/screen_context.h"

#include <QString>

#include <functional>

class QWidget;

namespace talso::shell {

// A Yes/No question; onYes runs after the box has closed, and only on Yes.
using AskConfirmation = std::function<void(const QString& text, std::function<void()> onYes)>;

// How the shell's pages talk to the user. The window shows real boxes; tests answer at once.
struct Dialogs {
    screens::ShowMessage showMessage;
    AskConfirmation confirm;
};

// Boxes centred on the window; the question waits for the user without blocking the fan link.
Dialogs MessageBoxDialogs(QWidget* window);

} // namespace talso::shell
