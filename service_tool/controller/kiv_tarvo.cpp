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
    // Any byte that does not get through fails the read: a reply after a lost request, or a
    // high byte that never came, would otherwise pass for a value.
    const std::uint8_t request[] = {Frame_Start, Frame_Read, Param};
    if (Send_Chip_Bytes(request) != 0)
        return false;
    // Each library call costs a USB transfer: the frame goes out in one and the reply comes
    // back in one read that waits for both bytes.
    std::uint8_t reply[2]{};
    std::uint32_t received = 0;
    if (Read_Chip_Bytes(reply, received) != 0 || received != sizeof reply)
        return false;
    value = std::int32_t{reply[0]} * 256 + reply[1];
    return true;
}

bool TKiv_Tarvo::SetParam(std::uint8_t param1) {
    std::uint16_t value = 0;
    if (const auto field = Writable_Field(param1))
        value = static_cast<std::uint16_t>(Prop.*field);
    else if (param1 != Param_Reset_Time)
        return false;
    const std::uint8_t frame[] = {Frame_Start, Frame_Write, param1, Get_Byte(value, 1),
                                  Get_Byte(value, 0)};
    return Send_Chip_Bytes(frame) == 0;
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
