#include "controller/kiv_tarvo.h"

#include "controller/kiv_params.h"

namespace kiv {

namespace {
constexpr std::uint8_t Frame_Start = 0xFF;
constexpr std::uint8_t Frame_Read = 0x01;
constexpr std::uint8_t Frame_Write = 0x00;
constexpr std::int32_t Tachometer_Scale = 60;
} // namespace

bool TKiv_Tarvo::GetParam(std::uint8_t Param, std::int32_t& value) {
    // Every byte is sent and both reply bytes are awaited whatever happens, so the traffic is
    // the same on success and failure; any failed byte fails the read.
    bool ok = Send_Chip_Byte(Frame_Start) == 0;
    ok = (Send_Chip_Byte(Frame_Read) == 0) && ok;
    ok = (Send_Chip_Byte(Param) == 0) && ok;
    std::uint8_t high = 0;
    std::uint8_t low = 0;
    ok = (Read_Chip_Byte(high) == 0) && ok;
    ok = (Read_Chip_Byte(low) == 0) && ok;
    if (ok)
        value = std::int32_t{high} * 256 + low;
    return ok;
}

bool TKiv_Tarvo::SetParam(std::uint8_t param1) {
    std::uint16_t value = 0;
    if (const auto field = Writable_Field(param1))
        value = static_cast<std::uint16_t>(Prop.*field);
    else if (param1 != Param_Reset_Time)
        return false;
    bool ok = Send_Chip_Byte(Frame_Start) == 0;
    ok = (Send_Chip_Byte(Frame_Write) == 0) && ok;
    ok = (Send_Chip_Byte(param1) == 0) && ok;
    ok = (Send_Chip_Byte(static_cast<std::uint8_t>(value >> 8)) == 0) && ok;
    ok = (Send_Chip_Byte(static_cast<std::uint8_t>(value & 0xFF)) == 0) && ok;
    return ok;
}

bool TKiv_Tarvo::GetConfigIO() {
    for (const auto& param : Config_Read_Order)
        if (!GetParam(param.Number, Prop.*param.Field))
            return false;
    Prop.T_O_IN *= Tachometer_Scale;
    Prop.T_O_OUT *= Tachometer_Scale;
    return true;
}

bool TKiv_Tarvo::SetConfigIO() {
    bool ok = true;
    for (const auto& param : Config_Write_Order)
        if (!SetParam(param.Number)) {
            ok = false;
            break;
        }
    if (ResTime) {
        SetParam(Param_Reset_Time);
        ResTime = false;
    }
    return ok;
}

} // namespace kiv
