#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace talso::screens {

struct ScreenState;
class UserChangeDebounce;

// Message K of the localised text table in the chosen language.
using TextLookup = std::function<QString(int messageIndex)>;

// Builds a frame for the selected fan (page 0, empty password) and queues it.
using QueueCommand = std::function<void(std::uint8_t function, std::vector<std::uint8_t> data)>;

// Shows a plain message box; tests replace it so that nothing blocks.
using ShowMessage = std::function<void(const QString& text)>;

// The chosen language's words for the pages' own buttons: a picker's two and the fan button.
struct ButtonWords {
    QString ok;
    QString cancel;
    QString power;
};

// The chosen language's names of the modes page's two speeds, which the text table lacks.
struct SpeedWords {
    QString silent;
    QString max;
};

// What every page needs from the window that hosts it.
struct ScreenContext {
    TextLookup text;
    QueueCommand queue;
    ShowMessage showMessage;
    ScreenState& state;
    UserChangeDebounce& userChange;
    ButtonWords buttons;
    SpeedWords speeds;
};

} // namespace talso::screens
