#pragma once

#include "controller/kiv_prop.h"

#include <array>
#include <cstdint>

namespace kiv {

// Parameter numbers that are commands rather than settings.
inline constexpr std::uint8_t Param_Reset_Time = 84;   // write: reset the running-time counter
inline constexpr std::uint8_t Param_Store_Config = 96; // read: store the configuration for good
inline constexpr std::uint8_t Param_Firmware = 255;    // read: version, major in the high byte

// One parameter of the controller and the record field that carries it.
struct TKiv_Param {
    std::uint8_t Number;
    std::int32_t TKiv_Prop::*Field;
};

// Every read of a whole-configuration read, in the order the controller expects them.
inline constexpr std::array<TKiv_Param, 29> Config_Read_Order = {{
    {255, &TKiv_Prop::FirmW},      {16, &TKiv_Prop::PWM_IN_0},     {17, &TKiv_Prop::PWM_IN_1},
    {18, &TKiv_Prop::PWM_IN_2},    {19, &TKiv_Prop::PWM_IN_3},     {20, &TKiv_Prop::PWM_IN_F},
    {21, &TKiv_Prop::PWM_IN_H},    {32, &TKiv_Prop::PWM_OUT_0},    {33, &TKiv_Prop::PWM_OUT_1},
    {34, &TKiv_Prop::PWM_OUT_2},   {35, &TKiv_Prop::PWM_OUT_3},    {36, &TKiv_Prop::PWM_OUT_F},
    {37, &TKiv_Prop::PWM_OUT_H},   {48, &TKiv_Prop::B_P},          {49, &TKiv_Prop::B_P_E},
    {50, &TKiv_Prop::B_P_I},       {64, &TKiv_Prop::T_O_IN},       {65, &TKiv_Prop::T_O_OUT},
    {83, &TKiv_Prop::Time},        {81, &TKiv_Prop::T_in},         {80, &TKiv_Prop::V_in},
    {82, &TKiv_Prop::F_In},        {85, &TKiv_Prop::L_Time},       {112, &TKiv_Prop::T_Off},
    {128, &TKiv_Prop::MAX_IN_RPM}, {129, &TKiv_Prop::MAX_OUT_RPM}, {130, &TKiv_Prop::MAX_DIFF},
    {131, &TKiv_Prop::DISREGARD},  {114, &TKiv_Prop::H_Lvl},
}};

// Every write of a whole-configuration write, in order.
inline constexpr std::array<TKiv_Param, 23> Config_Write_Order = {{
    {16, &TKiv_Prop::PWM_IN_0},     {17, &TKiv_Prop::PWM_IN_1},  {18, &TKiv_Prop::PWM_IN_2},
    {19, &TKiv_Prop::PWM_IN_3},     {20, &TKiv_Prop::PWM_IN_F},  {21, &TKiv_Prop::PWM_IN_H},
    {32, &TKiv_Prop::PWM_OUT_0},    {33, &TKiv_Prop::PWM_OUT_1}, {34, &TKiv_Prop::PWM_OUT_2},
    {35, &TKiv_Prop::PWM_OUT_3},    {36, &TKiv_Prop::PWM_OUT_F}, {37, &TKiv_Prop::PWM_OUT_H},
    {49, &TKiv_Prop::B_P_E},        {50, &TKiv_Prop::B_P_I},     {83, &TKiv_Prop::Time},
    {85, &TKiv_Prop::L_Time},       {112, &TKiv_Prop::T_Off},    {128, &TKiv_Prop::MAX_IN_RPM},
    {129, &TKiv_Prop::MAX_OUT_RPM}, {130, &TKiv_Prop::MAX_DIFF}, {131, &TKiv_Prop::DISREGARD},
    {144, &TKiv_Prop::mode},        {114, &TKiv_Prop::H_Lvl},
}};

// The record field a write of `param` takes its value from; nullptr when `param` is no writable
// setting.
constexpr std::int32_t TKiv_Prop::*Writable_Field(std::uint8_t param) {
    for (const auto& entry : Config_Write_Order)
        if (entry.Number == param)
            return entry.Field;
    return nullptr;
}

} // namespace kiv
