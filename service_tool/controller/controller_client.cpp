#include "controller/controller_client.h"

#include "controller/controller_parameters.h"

namespace kiv {

namespace {
constexpr std::uint8_t Frame_Start = 0xFF;
constexpr std::uint8_t Frame_Read = 0x01;
constexpr std::uint8_t Frame_Write = 0x00;
constexpr std::int32_t Tachometer_Scale = 60;

ControllerStatus fromPort(PortStatus status) {
    if (ok(status))
        return ControllerStatus::Ok;
    return lineLost(status) ? ControllerStatus::LineLost : ControllerStatus::NoAnswer;
}
} // namespace

ControllerClient::ControllerClient(BridgePort& port) : port_(port) {}

ControllerStatus ControllerClient::GetParam(std::uint8_t param, std::int32_t& value) {
    // Any byte that does not get through fails the read: a reply after a lost request, or a
    // high byte that never came, would otherwise pass for a value.
    const std::uint8_t request[] = {Frame_Start, Frame_Read, param};
    if (const auto sent = fromPort(port_.Send_Chip_Bytes(request)); !ok(sent))
        return sent;
    // Each library call costs a USB transfer: the frame goes out in one and the reply comes
    // back in one read that waits for both bytes.
    std::uint8_t reply[2]{};
    std::uint32_t received = 0;
    const PortStatus read = port_.Read_Chip_Bytes(reply, received);
    if (!ok(read))
        return fromPort(read);
    if (received != sizeof reply)
        return ControllerStatus::NoAnswer;
    value = std::int32_t{reply[0]} * 256 + reply[1];
    return ControllerStatus::Ok;
}

ControllerStatus ControllerClient::SetParam(std::uint8_t param) {
    std::uint16_t value = 0;
    if (const auto field = Writable_Field(param))
        value = static_cast<std::uint16_t>(Prop.*field);
    else if (param != Param_Reset_Time)
        return ControllerStatus::NotWritable;
    const std::uint8_t frame[] = {Frame_Start, Frame_Write, param,
                                  static_cast<std::uint8_t>(value >> 8),
                                  static_cast<std::uint8_t>(value & 0xFF)};
    return fromPort(port_.Send_Chip_Bytes(frame));
}

ControllerStatus ControllerClient::GetConfigIO() {
    for (const auto& param : Config_Read_Order)
        if (const auto status = GetParam(param.Number, Prop.*param.Field); !ok(status))
            return status;
    Prop.T_O_IN *= Tachometer_Scale;
    Prop.T_O_OUT *= Tachometer_Scale;
    return ControllerStatus::Ok;
}

ControllerStatus ControllerClient::SetConfigIO() {
    ControllerStatus status = ControllerStatus::Ok;
    for (const auto& param : Config_Write_Order)
        if (status = SetParam(param.Number); !ok(status))
            break;
    if (ResTime) {
        // The reset goes out even after a failed write, as it always has; the write's status
        // is the one that counts.
        static_cast<void>(SetParam(Param_Reset_Time));
        ResTime = false;
    }
    return status;
}

} // namespace kiv
