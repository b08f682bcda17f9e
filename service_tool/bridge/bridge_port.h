#pragma once

#include <cstdint>
#include <span>

#include "bridge/clock.h"
#include "bridge/cp210x_manufacturing.h"
#include "bridge/port_status.h"
#include "bridge/usbxpress.h"

namespace kiv {

// Framing words for initPort.
inline constexpr std::uint16_t FRAMING_8E1 = 0x0820; // the bootloader's
inline constexpr std::uint16_t FRAMING_8N1 = 0x0800; // the controller firmware's

// One port of a bridge in USBXpress mode: finding it, opening and configuring it, bytes in and
// out, flushing, and the DTR (reset) and RTS (boot select) lines. The bootloader client and the
// controller client both talk through one of these. The TCP21xx of the first design.
class BridgePort {
public:
    BridgePort(UsbXpress& usbXpress, Cp210xManufacturing& manufacturing,
               Clock& clock = systemClock());
    BridgePort(const BridgePort&) = delete;
    BridgePort& operator=(const BridgePort&) = delete;

    SiHandle handle = 0;
    std::int32_t numDevices = 0;
    SI_DEVICE_STRING productString{};
    PortState state = CP_CLOSE;
    std::int32_t rxTimeout = 500;
    std::int32_t txTimeout = 500;
    std::int32_t baudRate = 38400;
    std::uint8_t flowControl = 0; // bit 0 DTR, bit 1 RTS, as last read by getFlowStatus
    std::uint8_t selected = 0;

    PortStatus getNumDevices();
    PortStatus getProductString(std::uint8_t index);
    PortStatus open(std::uint8_t index);
    PortStatus close();
    PortStatus setBaudRate();
    // Opens the bridge selectBridge selected and sets it up with `framing`.
    PortStatus initPort(std::uint16_t framing);
    PortStatus flushBuffers(std::uint8_t flushTransmit, std::uint8_t flushReceive);
    PortStatus getFlowStatus();
    PortStatus setDtr(std::uint8_t level);
    PortStatus setRts(std::uint8_t level);
    // One read of up to `bytes.size()` bytes; `bytesReturned` tells how many arrived.
    PortStatus readBytes(std::span<std::uint8_t> bytes, std::uint32_t& bytesReturned);
    PortStatus readByte(std::uint8_t& data, std::uint32_t& bytesReturned);
    PortStatus readByte(std::uint8_t& data);
    // A whole buffer in one library write.
    PortStatus sendBytes(std::span<const std::uint8_t> bytes);
    PortStatus sendByte(std::uint8_t value);
    // Selects the last attached bridge in USBXpress mode; false when there is none.
    [[nodiscard]] bool selectBridge();
    // Closes the port if it is open; a port already closed is left alone.
    void release();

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
