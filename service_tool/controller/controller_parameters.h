#pragma once

#include "controller/controller_settings.h"

#include <array>
#include <cstdint>

namespace kiv {

// Parameter numbers that are commands rather than settings.
inline constexpr std::uint8_t PARAM_RESET_TIME = 84;   // write: reset the running-time counter
inline constexpr std::uint8_t PARAM_STORE_CONFIG = 96; // read: store the configuration for good
inline constexpr std::uint8_t PARAM_FIRMWARE = 255;    // read: version, major in the high byte

// One parameter of the controller and the record field that carries it (TKiv_Param).
struct ControllerParameter {
    std::uint8_t number;
    std::int32_t ControllerSettings::*field;
};

// Every read of a whole-configuration read, in the order the controller expects them.
inline constexpr std::array<ControllerParameter, 29> CONFIG_READ_ORDER = {{
    {255, &ControllerSettings::FirmW},      {16, &ControllerSettings::PWM_IN_0},
    {17, &ControllerSettings::PWM_IN_1},    {18, &ControllerSettings::PWM_IN_2},
    {19, &ControllerSettings::PWM_IN_3},    {20, &ControllerSettings::PWM_IN_F},
    {21, &ControllerSettings::PWM_IN_H},    {32, &ControllerSettings::PWM_OUT_0},
    {33, &ControllerSettings::PWM_OUT_1},   {34, &ControllerSettings::PWM_OUT_2},
    {35, &ControllerSettings::PWM_OUT_3},   {36, &ControllerSettings::PWM_OUT_F},
    {37, &ControllerSettings::PWM_OUT_H},   {48, &ControllerSettings::B_P},
    {49, &ControllerSettings::B_P_E},       {50, &ControllerSettings::B_P_I},
    {64, &ControllerSettings::T_O_IN},      {65, &ControllerSettings::T_O_OUT},
    {83, &ControllerSettings::Time},        {81, &ControllerSettings::T_in},
    {80, &ControllerSettings::V_in},        {82, &ControllerSettings::F_In},
    {85, &ControllerSettings::L_Time},      {112, &ControllerSettings::T_Off},
    {128, &ControllerSettings::MAX_IN_RPM}, {129, &ControllerSettings::MAX_OUT_RPM},
    {130, &ControllerSettings::MAX_DIFF},   {131, &ControllerSettings::DISREGARD},
    {114, &ControllerSettings::H_Lvl},
}};

// Every write of a whole-configuration write, in order.
inline constexpr std::array<ControllerParameter, 23> CONFIG_WRITE_ORDER = {{
    {16, &ControllerSettings::PWM_IN_0},     {17, &ControllerSettings::PWM_IN_1},
    {18, &ControllerSettings::PWM_IN_2},     {19, &ControllerSettings::PWM_IN_3},
    {20, &ControllerSettings::PWM_IN_F},     {21, &ControllerSettings::PWM_IN_H},
    {32, &ControllerSettings::PWM_OUT_0},    {33, &ControllerSettings::PWM_OUT_1},
    {34, &ControllerSettings::PWM_OUT_2},    {35, &ControllerSettings::PWM_OUT_3},
    {36, &ControllerSettings::PWM_OUT_F},    {37, &ControllerSettings::PWM_OUT_H},
    {49, &ControllerSettings::B_P_E},        {50, &ControllerSettings::B_P_I},
    {83, &ControllerSettings::Time},         {85, &ControllerSettings::L_Time},
    {112, &ControllerSettings::T_Off},       {128, &ControllerSettings::MAX_IN_RPM},
    {129, &ControllerSettings::MAX_OUT_RPM}, {130, &ControllerSettings::MAX_DIFF},
    {131, &ControllerSettings::DISREGARD},   {144, &ControllerSettings::mode},
    {114, &ControllerSettings::H_Lvl},
}};

// The record field a write of `param` takes its value from; nullptr when `param` is no writable
// setting.
constexpr std::int32_t ControllerSettings::*writableField(std::uint8_t param) {
    for (const auto& entry : CONFIG_WRITE_ORDER)
        if (entry.number == param)
            return entry.field;
    return nullptr;
}

} // namespace kiv
