#include "controller/controller_client.h"

#include "controller/controller_parameters.h"

namespace kiv {

namespace {
constexpr std::uint8_t FrameStart = 0xFF;
constexpr std::uint8_t FrameRead = 0x01;
constexpr std::uint8_t FrameWrite = 0x00;
constexpr std::int32_t TachometerScale = 60;

ControllerStatus fromPort(PortStatus status) {
    if (ok(status))
        return ControllerStatus::Ok;
    return lineLost(status) ? ControllerStatus::LineLost : ControllerStatus::NoAnswer;
}
} // namespace

ControllerClient::ControllerClient(BridgePort& port) : port_(port) {}

ControllerStatus ControllerClient::getParam(std::uint8_t param, std::int32_t& value) {
    // Any byte that does not get through fails the read: a reply after a lost request, or a
    // high byte that never came, would otherwise pass for a value.
    const std::uint8_t request[] = {FrameStart, FrameRead, param};
    if (const auto sent = fromPort(port_.sendBytes(request)); !ok(sent))
        return sent;
    // Each library call costs a USB transfer: the frame goes out in one and the reply comes
    // back in one read that waits for both bytes.
    std::uint8_t reply[2]{};
    std::uint32_t received = 0;
    const PortStatus read = port_.readBytes(reply, received);
    if (!ok(read))
        return fromPort(read);
    if (received != sizeof reply)
        return ControllerStatus::NoAnswer;
    value = std::int32_t{reply[0]} * 256 + reply[1];
    return ControllerStatus::Ok;
}

ControllerStatus ControllerClient::setParam(std::uint8_t param) {
    std::uint16_t value = 0;
    if (const auto field = writableField(param))
        value = static_cast<std::uint16_t>(settings.*field);
    else if (param != PARAM_RESET_TIME)
        return ControllerStatus::NotWritable;
    const std::uint8_t frame[] = {FrameStart, FrameWrite, param,
                                  static_cast<std::uint8_t>(value >> 8),
                                  static_cast<std::uint8_t>(value & 0xFF)};
    return fromPort(port_.sendBytes(frame));
}

ControllerStatus ControllerClient::readConfiguration() {
    for (const auto& param : CONFIG_READ_ORDER)
        if (const auto status = getParam(param.number, settings.*param.field); !ok(status))
            return status;
    settings.T_O_IN *= TachometerScale;
    settings.T_O_OUT *= TachometerScale;
    return ControllerStatus::Ok;
}

ControllerStatus ControllerClient::writeConfiguration() {
    ControllerStatus status = ControllerStatus::Ok;
    for (const auto& param : CONFIG_WRITE_ORDER)
        if (status = setParam(param.number); !ok(status))
            break;
    if (resetTime) {
        // The reset goes out even after a failed write, as it always has; the write's status
        // is the one that counts.
        static_cast<void>(setParam(PARAM_RESET_TIME));
        resetTime = false;
    }
    return status;
}

} // namespace kiv
