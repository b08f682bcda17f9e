#pragma once

#include <cstdint>

namespace talso::screens {

// State the screens' handlers and the response dispatcher share on the UI thread.
struct ScreenState {
    std::uint8_t powerState = 0;          // 1 while the fan is shown running
    std::uint8_t userEditing = 0;         // 1 during the debounce period after a user change
    std::uint8_t trackBarSetByDevice = 0; // the dispatcher is moving a track bar
};

} // namespace talso::screens
