#pragma once

#include <cstdint>
#include <span>

#include "bridge/clock.h"
#include "bridge/cp210x_manufacturing.h"
#include "bridge/port_status.h"
#include "bridge/usbxpress.h"

namespace kiv {

// Framing words for Init_CP.
inline constexpr std::uint16_t FRAMING_8E1 = 0x0820; // the bootloader's
inline constexpr std::uint16_t FRAMING_8N1 = 0x0800; // the controller firmware's

// One port of a bridge in USBXpress mode: finding it, opening and configuring it, bytes in and
// out, flushing, and the DTR (reset) and RTS (boot select) lines. The bootloader client and the
// controller client both talk through one of these. The TCP21xx of the first design.
class BridgePort {
public:
    BridgePort(UsbXpress& usbXpress, Cp210xManufacturing& manufacturing, Clock& clock = systemClock());
    BridgePort(const BridgePort&) = delete;
    BridgePort& operator=(const BridgePort&) = delete;

    SiHandle Handle = 0;
    std::int32_t NumDevices = 0;
    SI_DEVICE_STRING Product_String{};
    PortState CP_State = CP_CLOSE;
    std::int32_t RX_Timeout = 500;
    std::int32_t TX_Timeout = 500;
    std::int32_t BaudRate = 38400;
    std::uint8_t FlowControl = 0; // bit 0 DTR, bit 1 RTS, as last read by Get_Flow_Status
    std::uint8_t Num = 0;

    PortStatus Get_Num_Devices();
    PortStatus Get_Product_String(std::uint8_t index);
    PortStatus Open(std::uint8_t index);
    PortStatus Close();
    PortStatus Set_BaudRate();
    // Opens the bridge CP_Connect selected and sets it up with `framing`.
    PortStatus Init_CP(std::uint16_t framing);
    PortStatus Flush_IO_Buffers(std::uint8_t flushTransmit, std::uint8_t flushReceive);
    PortStatus Get_Flow_Status();
    PortStatus Set_DTR(std::uint8_t level);
    PortStatus Set_RTS(std::uint8_t level);
    // One read of up to `bytes.size()` bytes; `bytesReturned` tells how many arrived.
    PortStatus Read_Chip_Bytes(std::span<std::uint8_t> bytes, std::uint32_t& bytesReturned);
    PortStatus Read_Chip_Byte(std::uint8_t& data, std::uint32_t& bytesReturned);
    PortStatus Read_Chip_Byte(std::uint8_t& data);
    // A whole buffer in one library write.
    PortStatus Send_Chip_Bytes(std::span<const std::uint8_t> bytes);
    PortStatus Send_Chip_Byte(std::uint8_t value);
    // Selects the last attached bridge in USBXpress mode; false when there is none.
    [[nodiscard]] bool CP_Connect();
    // Closes the port if it is open; a port already closed is left alone.
    void Release();

    UsbXpress& usbXpress() const { return usbXpress_; }
    Cp210xManufacturing& manufacturing() const { return manufacturing_; }
    // The clock every wait of the clients on this port sleeps on.
    Clock& clock() const { return clock_; }

private:
    UsbXpress& usbXpress_;
    Cp210xManufacturing& manufacturing_;
    Clock& clock_;
};

} // namespace kiv
