#pragma once

#include <QString>

#include <cstdint>

namespace talso::texts {

// Words of the pages that the message table has no entry for.
enum class ScreenText : std::uint8_t {
    BoostNeedsPower,
    PowerOn,
    PowerOff,
    PickerTitleFrom,
    PickerTitleTo,
    PickerTitleClock,
    PickerTitleGeneric,
    UseDeviceTime,
    DefaultConnection,
    WizardTitle1,
    WizardTitle2,
    WizardTitle3,
    NoDelay,
    Count
};

// The word in the chosen language, or in the given one (English for an unknown one).
QString screenText(ScreenText which);
QString screenText(ScreenText which, std::uint8_t language);

} // namespace talso::texts
