#pragma once

#include <cstdint>
#include <span>

#include "bridge/clock.h"
#include "bridge/cp210x_manufacturing.h"
#include "bridge/usbxpress.h"

namespace kiv {

// Framing words for Init_CP.
inline constexpr std::uint16_t FRAMING_8E1 = 0x0820; // the bootloader's
inline constexpr std::uint16_t FRAMING_8N1 = 0x0800; // the controller firmware's

// One port of a bridge in USBXpress mode: finding it, opening and configuring it, single
// bytes in and out, flushing, and the DTR (reset) and RTS (boot select) lines. Operations
// that call the library return its status byte unchanged.
class TCP21xx {
public:
    TCP21xx(UsbXpress& usbXpress, Cp210xManufacturing& manufacturing, Clock& clock = systemClock());
    TCP21xx(const TCP21xx&) = delete;
    TCP21xx& operator=(const TCP21xx&) = delete;

    SiHandle CP_Haldle = 0;
    std::int32_t NumDevices = 0;
    SI_DEVICE_STRING Product_String{};
    TState CP_State = CP_CLOSE;
    std::int32_t RX_Timeout = 500;
    std::int32_t TX_Timeout = 500;
    std::int32_t BautRate = 38400;
    std::uint8_t LineControl = 0;
    std::uint8_t FlowControl = 0; // bit 0 DTR, bit 1 RTS, as last read by Get_Flow_Status
    std::uint8_t Num = 0;

    std::uint8_t Get_Num_Devices();
    std::uint8_t Get_Product_String(std::uint8_t index);
    std::uint8_t Open(std::uint8_t index);
    std::uint8_t Close();
    std::uint8_t Set_BautRate();
    bool Init_CP(std::uint16_t conn_sett);
    std::uint8_t Flush_IO_Buffers(std::uint8_t flushTransmit, std::uint8_t flushReceive);
    std::uint8_t Get_Flow_Status();
    std::uint8_t Set_DTR(std::uint8_t level);
    std::uint8_t Set_RTS(std::uint8_t level);
    std::uint8_t Read_Chip_Byte(std::uint8_t& data);
    // The same read, also reporting how many bytes arrived (0 or 1).
    std::uint8_t Read_Chip_Byte(std::uint8_t& data, std::uint32_t& bytesReturned);
    std::uint8_t Send_Chip_Byte(std::uint8_t value);
    // A whole buffer in one library write.
    std::uint8_t Send_Chip_Bytes(std::span<const std::uint8_t> bytes);
    // A whole buffer in one library read; `bytesReturned` tells how many arrived.
    std::uint8_t Read_Chip_Bytes(std::span<std::uint8_t> bytes, std::uint32_t& bytesReturned);
    bool CP_Connect();

    UsbXpress& usbXpress() const { return usbXpress_; }
    Cp210xManufacturing& manufacturing() const { return manufacturing_; }
    // The clock every wait of the class chain sleeps on.
    Clock& clock() const { return clock_; }

private:
    UsbXpress& usbXpress_;
    Cp210xManufacturing& manufacturing_;
    Clock& clock_;
};

} // namespace kiv
