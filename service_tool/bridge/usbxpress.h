#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "bridge/status.h"

namespace kiv {

// Port state of BridgePort (TState), also the cooperative busy mark between the timer and the
// handlers.
enum PortState { CP_OPEN, CP_ENABLED, CP_BUSY, CP_CLOSE };

// Product text buffer of the port library: 256 single-byte characters, NUL-terminated.
using SI_DEVICE_STRING = std::array<char, 256>;

// Handle of an open port; 0 is never a valid handle.
using SiHandle = std::uintptr_t;

inline constexpr std::uint8_t SI_RETURN_DESCRIPTION = 1; // product-string option

// The port library of a bridge in its USBXpress mode. It sees only bridges bound to that
// driver. Every call returns a status byte, 0 for success.
class UsbXpress {
public:
    virtual ~UsbXpress() = default;

    // Number of attached bridges in USBXpress mode.
    virtual std::uint8_t SI_GetNumDevices(std::int32_t& numDevices) = 0;
    // Text of the bridge at `deviceIndex`; `option` 1 asks for the product description.
    virtual std::uint8_t SI_GetProductString(std::uint8_t deviceIndex,
                                             SI_DEVICE_STRING& productString,
                                             std::uint8_t option) = 0;
    // Writes `handle` only on success.
    virtual std::uint8_t SI_Open(std::uint8_t deviceIndex, SiHandle& handle) = 0;
    virtual std::uint8_t SI_Close(SiHandle handle) = 0;
    // Waits up to the read time-out for `buffer.size()` bytes; a short read is a failure
    // with `bytesReturned` telling how many arrived.
    virtual std::uint8_t SI_Read(SiHandle handle, std::span<std::uint8_t> buffer,
                                 std::uint32_t& bytesReturned) = 0;
    virtual std::uint8_t SI_Write(SiHandle handle, std::span<const std::uint8_t> buffer,
                                  std::uint32_t& bytesWritten) = 0;
    // 1 in a flag flushes that direction.
    virtual std::uint8_t SI_FlushBuffers(SiHandle handle, std::uint8_t flushTransmit,
                                         std::uint8_t flushReceive) = 0;
    // Library-wide, in milliseconds, for every port.
    virtual std::uint8_t SI_SetTimeouts(std::int32_t writeTimeoutMs,
                                        std::int32_t readTimeoutMs) = 0;
    virtual std::uint8_t SI_SetBaudRate(SiHandle handle, std::int32_t baudRate) = 0;
    // Framing word: bits 8-15 data bits, bits 4-7 parity (0 none, 2 even), bits 0-3 stop
    // bits (0 = one).
    virtual std::uint8_t SI_SetLineControl(SiHandle handle, std::uint16_t lineControl) = 0;
    // Drives the modem lines; a setting other than 0 makes the line active. `lineMode`
    // and the three further settings are always 0 from this tool.
    virtual std::uint8_t SI_SetModemLines(SiHandle handle, std::uint8_t lineMode, std::uint8_t rts,
                                          std::uint8_t dtr, std::uint8_t setting4,
                                          std::uint8_t setting5, std::uint8_t setting6) = 0;
    // Bit 0: DTR active, bit 1: RTS active.
    virtual std::uint8_t SI_GetModemStatus(SiHandle handle, std::uint8_t& modemStatus) = 0;
};

} // namespace kiv
