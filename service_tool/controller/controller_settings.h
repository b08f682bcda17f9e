#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace kiv {

// The controller's configuration and status values. The field order and widths are the byte
// image of a .cnf file, so they never change. The TKiv_Prop of the first design.
struct ControllerSettings {
    std::int32_t FirmW = 0;
    std::int32_t PWM_IN_0 = 0;
    std::int32_t PWM_IN_1 = 0;
    std::int32_t PWM_IN_2 = 0;
    std::int32_t PWM_IN_3 = 0;
    std::int32_t PWM_OUT_0 = 0;
    std::int32_t PWM_OUT_1 = 0;
    std::int32_t PWM_OUT_2 = 0;
    std::int32_t PWM_OUT_3 = 0;
    std::int32_t PWM_IN_F = 0;
    std::int32_t PWM_OUT_F = 0;
    std::int32_t PWM_IN_H = 0;
    std::int32_t PWM_OUT_H = 0;
    std::int32_t T_O_IN = 0;
    std::int32_t T_O_OUT = 0;
    std::int32_t V_in = 0;
    std::int32_t T_in = 0;
    std::int32_t Time = 0;
    std::int32_t L_Time = 0;
    std::int32_t Time_Al = 0;
    std::int32_t F_In = 0;
    std::int32_t B_P = 0;
    std::int32_t B_P_E = 0;
    std::int32_t B_P_I = 0;
    std::int32_t T_Off = 0;
    std::int32_t H_Lvl = 0;
    std::int32_t CNTR_GB = 0;
    std::int32_t Cur_S = 0;
    std::int32_t MAX_IN_RPM = 0;
    std::int32_t MAX_OUT_RPM = 0;
    std::int32_t MAX_DIFF = 0;
    std::int32_t DISREGARD = 0;
    std::int32_t mode = 0;

    friend bool operator==(const ControllerSettings&, const ControllerSettings&) = default;
};

static_assert(std::is_standard_layout_v<ControllerSettings>);
static_assert(sizeof(ControllerSettings) == 132);

inline constexpr std::size_t SETTINGS_FIELD_COUNT = 33;
inline constexpr std::size_t SETTINGS_SIZE = 4 * SETTINGS_FIELD_COUNT;
using ControllerSettingsBytes = std::array<std::uint8_t, SETTINGS_SIZE>;

// The fields in record order; field n sits at byte 4 * n of the image.
inline constexpr std::array<std::int32_t ControllerSettings::*, SETTINGS_FIELD_COUNT>
    SETTINGS_FIELDS = {
        &ControllerSettings::FirmW,      &ControllerSettings::PWM_IN_0,
        &ControllerSettings::PWM_IN_1,   &ControllerSettings::PWM_IN_2,
        &ControllerSettings::PWM_IN_3,   &ControllerSettings::PWM_OUT_0,
        &ControllerSettings::PWM_OUT_1,  &ControllerSettings::PWM_OUT_2,
        &ControllerSettings::PWM_OUT_3,  &ControllerSettings::PWM_IN_F,
        &ControllerSettings::PWM_OUT_F,  &ControllerSettings::PWM_IN_H,
        &ControllerSettings::PWM_OUT_H,  &ControllerSettings::T_O_IN,
        &ControllerSettings::T_O_OUT,    &ControllerSettings::V_in,
        &ControllerSettings::T_in,       &ControllerSettings::Time,
        &ControllerSettings::L_Time,     &ControllerSettings::Time_Al,
        &ControllerSettings::F_In,       &ControllerSettings::B_P,
        &ControllerSettings::B_P_E,      &ControllerSettings::B_P_I,
        &ControllerSettings::T_Off,      &ControllerSettings::H_Lvl,
        &ControllerSettings::CNTR_GB,    &ControllerSettings::Cur_S,
        &ControllerSettings::MAX_IN_RPM, &ControllerSettings::MAX_OUT_RPM,
        &ControllerSettings::MAX_DIFF,   &ControllerSettings::DISREGARD,
        &ControllerSettings::mode,
};

// The fields' names in record order, as the .cnf layout and the window's code call them.
inline constexpr std::array<std::string_view, SETTINGS_FIELD_COUNT> SETTINGS_FIELD_NAMES = {
    "FirmW",      "PWM_IN_0",    "PWM_IN_1", "PWM_IN_2",  "PWM_IN_3", "PWM_OUT_0", "PWM_OUT_1",
    "PWM_OUT_2",  "PWM_OUT_3",   "PWM_IN_F", "PWM_OUT_F", "PWM_IN_H", "PWM_OUT_H", "T_O_IN",
    "T_O_OUT",    "V_in",        "T_in",     "Time",      "L_Time",   "Time_Al",   "F_In",
    "B_P",        "B_P_E",       "B_P_I",    "T_Off",     "H_Lvl",    "CNTR_GB",   "Cur_S",
    "MAX_IN_RPM", "MAX_OUT_RPM", "MAX_DIFF", "DISREGARD", "mode"};

// The name of `field`; "?" for none of the record's.
constexpr const char* fieldName(std::int32_t ControllerSettings::*field) {
    for (std::size_t i = 0; i < SETTINGS_FIELD_COUNT; ++i)
        if (SETTINGS_FIELDS[i] == field)
            return SETTINGS_FIELD_NAMES[i].data();
    return "?";
}

// Little-endian two's complement, field by field.
ControllerSettingsBytes settingsToBytes(const ControllerSettings& prop);
ControllerSettings settingsFromBytes(std::span<const std::uint8_t, SETTINGS_SIZE> bytes);

// Reads a record from the start of `bytes`; anything past the record is ignored. Nothing when
// fewer bytes than a whole record are given.
std::optional<ControllerSettings> settingsFromPrefix(std::span<const std::uint8_t> bytes);

} // namespace kiv
