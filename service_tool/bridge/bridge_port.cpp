#include "bridge/bridge_port.h"

#include <chrono>
#include <cstring>
#include <string_view>

namespace kiv {

namespace {

constexpr std::string_view USBXPRESS_TEXT = CP210X_TEXT_USBXPRESS;
constexpr int CONNECT_WAITS = 4;
constexpr std::chrono::milliseconds CONNECT_WAIT{100};

std::string_view textOf(const SI_DEVICE_STRING& text) {
    return {text.data(), strnlen(text.data(), text.size())};
}

} // namespace

BridgePort::BridgePort(UsbXpress& usbXpress, Cp210xManufacturing& manufacturing, Clock& clock)
    : usbXpress_(usbXpress), manufacturing_(manufacturing), clock_(clock) {}

PortStatus BridgePort::Get_Num_Devices() {
    return portStatus(usbXpress_.SI_GetNumDevices(NumDevices));
}

PortStatus BridgePort::Get_Product_String(std::uint8_t index) {
    return portStatus(usbXpress_.SI_GetProductString(index, Product_String, SI_RETURN_DESCRIPTION));
}

PortStatus BridgePort::Open(std::uint8_t index) {
    const PortStatus status = portStatus(usbXpress_.SI_Open(index, Handle));
    if (ok(status))
        CP_State = CP_OPEN;
    return status;
}

PortStatus BridgePort::Close() {
    const PortStatus status = portStatus(usbXpress_.SI_Close(Handle));
    if (ok(status))
        CP_State = CP_CLOSE;
    return status;
}

void BridgePort::Release() {
    if (Handle != 0 && ok(Close()))
        Handle = 0;
    CP_State = CP_CLOSE;
}

PortStatus BridgePort::Set_BaudRate() {
    // The time-outs are the library's own, shared by every port: their status says nothing
    // about this one.
    static_cast<void>(usbXpress_.SI_SetTimeouts(TX_Timeout, RX_Timeout));
    return portStatus(usbXpress_.SI_SetBaudRate(Handle, BaudRate));
}

PortStatus BridgePort::Init_CP(std::uint16_t framing) {
    const PortStatus opened = Open(Num);
    // A refused baud rate or framing shows as the failed exchange that follows: a pty refuses
    // parity, yet carries the bytes.
    static_cast<void>(Set_BaudRate());
    static_cast<void>(portStatus(usbXpress_.SI_SetLineControl(Handle, framing)));
    const PortStatus flushed = Flush_IO_Buffers(1, 1);
    if (!ok(flushed)) {
        // Nobody closes a port whose set-up failed, so do it here rather than leak it.
        if (ok(opened))
            static_cast<void>(usbXpress_.SI_Close(Handle));
        CP_State = CP_CLOSE;
        return ok(opened) ? flushed : opened;
    }
    CP_State = CP_OPEN;
    return PortStatus::Ok;
}

PortStatus BridgePort::Flush_IO_Buffers(std::uint8_t flushTransmit, std::uint8_t flushReceive) {
    return portStatus(usbXpress_.SI_FlushBuffers(Handle, flushTransmit, flushReceive));
}

PortStatus BridgePort::Get_Flow_Status() {
    return portStatus(usbXpress_.SI_GetModemStatus(Handle, FlowControl));
}

PortStatus BridgePort::Set_DTR(std::uint8_t level) {
    // The other line keeps its last known level when the status cannot be read.
    static_cast<void>(Get_Flow_Status());
    return portStatus(usbXpress_.SI_SetModemLines(Handle, 0, FlowControl & 0x02, level, 0, 0, 0));
}

PortStatus BridgePort::Set_RTS(std::uint8_t level) {
    static_cast<void>(Get_Flow_Status());
    return portStatus(usbXpress_.SI_SetModemLines(Handle, 0, level, FlowControl & 0x01, 0, 0, 0));
}

PortStatus BridgePort::Read_Chip_Byte(std::uint8_t& data, std::uint32_t& bytesReturned) {
    return Read_Chip_Bytes(std::span<std::uint8_t>(&data, 1), bytesReturned);
}

PortStatus BridgePort::Read_Chip_Byte(std::uint8_t& data) {
    std::uint32_t bytesReturned = 0;
    return Read_Chip_Byte(data, bytesReturned);
}

PortStatus BridgePort::Send_Chip_Byte(std::uint8_t value) {
    return Send_Chip_Bytes(std::span<const std::uint8_t>(&value, 1));
}

PortStatus BridgePort::Send_Chip_Bytes(std::span<const std::uint8_t> bytes) {
    std::uint32_t bytesWritten = 0;
    return portStatus(usbXpress_.SI_Write(Handle, bytes, bytesWritten));
}

PortStatus BridgePort::Read_Chip_Bytes(std::span<std::uint8_t> bytes, std::uint32_t& bytesReturned) {
    return portStatus(usbXpress_.SI_Read(Handle, bytes, bytesReturned));
}

bool BridgePort::CP_Connect() {
    for (int wait = 0; wait < CONNECT_WAITS && CP_State == CP_BUSY; ++wait)
        clock_.sleep_for(CONNECT_WAIT);
    bool found = false;
    if (CP_State != CP_BUSY) {
        CP_State = CP_BUSY;
        if (ok(Get_Num_Devices())) {
            // No early exit: with several matching bridges the last one is selected.
            for (std::int32_t index = 0; index < NumDevices && index <= 0xFF; ++index) {
                const auto deviceIndex = static_cast<std::uint8_t>(index);
                if (ok(Get_Product_String(deviceIndex)) &&
                    textOf(Product_String) == USBXPRESS_TEXT) {
                    CP_State = CP_ENABLED;
                    Num = deviceIndex;
                    found = true;
                }
            }
        }
    }
    if (CP_State == CP_BUSY)
        CP_State = CP_CLOSE;
    return found;
}

} // namespace kiv
