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
    if (!Send_Frame(request))
        return false;
    std::uint8_t high = 0;
    std::uint8_t low = 0;
    if (Read_Chip_Byte(high) != 0 || Read_Chip_Byte(low) != 0)
        return false;
    value = std::int32_t{high} * 256 + low;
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
    return Send_Frame(frame);
}

bool TKiv_Tarvo::Send_Frame(std::span<const std::uint8_t> frame) {
    // One byte per call, as the controller's UART expects; the rest of a frame whose byte was
    // refused would only confuse the controller.
    for (std::uint8_t byte : frame)
        if (Send_Chip_Byte(byte) != 0)
            return false;
    return true;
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
