#include "controller/config_limits.h"

#include "controller/kiv_params.h"

namespace kiv {

namespace {

struct Limits {
    std::int32_t low;
    std::int32_t high;
};

// What the page's controls reach; a setting without a control of its own travels as 16 bits.
Limits limitsOf(std::int32_t TKiv_Prop::*field) {
    const std::int32_t TKiv_Prop::*const speeds[] = {
        &TKiv_Prop::PWM_IN_0,  &TKiv_Prop::PWM_IN_1,  &TKiv_Prop::PWM_IN_2,  &TKiv_Prop::PWM_IN_3,
        &TKiv_Prop::PWM_IN_F,  &TKiv_Prop::PWM_IN_H,  &TKiv_Prop::PWM_OUT_0, &TKiv_Prop::PWM_OUT_1,
        &TKiv_Prop::PWM_OUT_2, &TKiv_Prop::PWM_OUT_3, &TKiv_Prop::PWM_OUT_F, &TKiv_Prop::PWM_OUT_H};
    for (const auto speed : speeds)
        if (field == speed)
            return {0, 1000}; // tenths of a percent
    if (field == &TKiv_Prop::T_Off)
        return {0, 31};
    if (field == &TKiv_Prop::H_Lvl)
        return {0, 100};
    if (field == &TKiv_Prop::B_P_E || field == &TKiv_Prop::B_P_I || field == &TKiv_Prop::mode)
        return {0, 1};
    return {0, 0xFFFF};
}

} // namespace

std::optional<SettingOutOfRange> First_Setting_Out_Of_Range(const TKiv_Prop& record) {
    for (const TKiv_Param& param : Config_Write_Order) {
        const std::int32_t value = record.*param.Field;
        const Limits limits = limitsOf(param.Field);
        if (value < limits.low || value > limits.high)
            return SettingOutOfRange{param.Field, value, limits.low, limits.high};
    }
    return std::nullopt;
}

} // namespace kiv
