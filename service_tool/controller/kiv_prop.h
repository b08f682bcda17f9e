#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

namespace kiv {

// The controller's configuration and status values. The field order and widths are the byte
// image of a .cnf file, so they never change.
struct TKiv_Prop {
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

    friend bool operator==(const TKiv_Prop&, const TKiv_Prop&) = default;
};

static_assert(std::is_standard_layout_v<TKiv_Prop>);
static_assert(sizeof(TKiv_Prop) == 132);

inline constexpr std::size_t Kiv_Prop_Field_Count = 33;
inline constexpr std::size_t Kiv_Prop_Size = 4 * Kiv_Prop_Field_Count;
using TKiv_Prop_Bytes = std::array<std::uint8_t, Kiv_Prop_Size>;

// The fields in record order; field n sits at byte 4 * n of the image.
inline constexpr std::array<std::int32_t TKiv_Prop::*, Kiv_Prop_Field_Count> Kiv_Prop_Fields = {
    &TKiv_Prop::FirmW,      &TKiv_Prop::PWM_IN_0,    &TKiv_Prop::PWM_IN_1,  &TKiv_Prop::PWM_IN_2,
    &TKiv_Prop::PWM_IN_3,   &TKiv_Prop::PWM_OUT_0,   &TKiv_Prop::PWM_OUT_1, &TKiv_Prop::PWM_OUT_2,
    &TKiv_Prop::PWM_OUT_3,  &TKiv_Prop::PWM_IN_F,    &TKiv_Prop::PWM_OUT_F, &TKiv_Prop::PWM_IN_H,
    &TKiv_Prop::PWM_OUT_H,  &TKiv_Prop::T_O_IN,      &TKiv_Prop::T_O_OUT,   &TKiv_Prop::V_in,
    &TKiv_Prop::T_in,       &TKiv_Prop::Time,        &TKiv_Prop::L_Time,    &TKiv_Prop::Time_Al,
    &TKiv_Prop::F_In,       &TKiv_Prop::B_P,         &TKiv_Prop::B_P_E,     &TKiv_Prop::B_P_I,
    &TKiv_Prop::T_Off,      &TKiv_Prop::H_Lvl,       &TKiv_Prop::CNTR_GB,   &TKiv_Prop::Cur_S,
    &TKiv_Prop::MAX_IN_RPM, &TKiv_Prop::MAX_OUT_RPM, &TKiv_Prop::MAX_DIFF,  &TKiv_Prop::DISREGARD,
    &TKiv_Prop::mode,
};

// Little-endian two's complement, field by field.
TKiv_Prop_Bytes Prop_To_Bytes(const TKiv_Prop& prop);
TKiv_Prop Prop_From_Bytes(std::span<const std::uint8_t, Kiv_Prop_Size> bytes);

// Reads a record from the start of `bytes`; anything past the record is ignored. Nothing when
// fewer bytes than a whole record are given.
std::optional<TKiv_Prop> Prop_From_Prefix(std::span<const std::uint8_t> bytes);

} // namespace kiv
