/*
 * Checks a settings record against the range of each setting that a configuration write sends. It
 * walks CONFIG_WRITE_ORDER, gets each field's bounds from limitsOf and stops at the first value
 * outside them. Fields missing from that list, such as FirmW and V_in, are not checked.
 */
#include "controller/config_limits.h"

#include "controller/controller_parameters.h"

namespace kiv {

namespace {

// Both ends are allowed values.
struct Limits {
    std::int32_t low;
    std::int32_t high;
};

// What the page's controls reach; a setting without a control of its own travels as 16 bits.
Limits limitsOf(std::int32_t ControllerSettings::*field) {
    const std::int32_t ControllerSettings::*const speeds[] = {
        &ControllerSettings::PWM_IN_0,  &ControllerSettings::PWM_IN_1,
        &ControllerSettings::PWM_IN_2,  &ControllerSettings::PWM_IN_3,
        &ControllerSettings::PWM_IN_F,  &ControllerSettings::PWM_IN_H,
        &ControllerSettings::PWM_OUT_0, &ControllerSettings::PWM_OUT_1,
        &ControllerSettings::PWM_OUT_2, &ControllerSettings::PWM_OUT_3,
        &ControllerSettings::PWM_OUT_F, &ControllerSettings::PWM_OUT_H};
    for (const auto speed : speeds)
        if (field == speed)
            return {0, 1000}; // tenths of a percent
    if (field == &ControllerSettings::T_Off)
        return {0, 31};
    if (field == &ControllerSettings::H_Lvl)
        return {0, 100};
    if (field == &ControllerSettings::B_P_E || field == &ControllerSettings::B_P_I ||
        field == &ControllerSettings::mode)
        return {0, 1};
    // setParam sends only the low 16 bits, so 65536 would go out as 0 and -1 as 65535.
    return {0, 0xFFFF};
}

} // namespace

std::optional<SettingOutOfRange> firstSettingOutOfRange(const ControllerSettings& record) {
    for (const ControllerParameter& param : CONFIG_WRITE_ORDER) {
        const std::int32_t value = record.*param.field;
        const Limits limits = limitsOf(param.field);
        // For PWM_IN_0, 1000 passes and 1001 is reported together with the limits 0 and 1000.
        if (value < limits.low || value > limits.high)
            return SettingOutOfRange{param.field, value, limits.low, limits.high};
    }
    return std::nullopt;
}

} // namespace kiv
