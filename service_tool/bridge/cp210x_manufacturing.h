#pragma once

#include <array>
#include <cstdint>

#include "bridge/status.h"

namespace kiv {

inline constexpr std::uint16_t SILICON_LABS_VID = 0x10C4;
inline constexpr std::uint16_t CP210X_PID_VCP = 0xEA60;
inline constexpr std::uint16_t CP210X_PID_USBXPRESS = 0xEA61;

// The IDs of a Silicon Labs bridge in one of the two driver modes the tool switches between.
inline constexpr bool isDriverModeId(std::uint16_t vendorId, std::uint16_t productId) {
    return vendorId == SILICON_LABS_VID &&
           (productId == CP210X_PID_USBXPRESS || productId == CP210X_PID_VCP);
}

inline constexpr char CP210X_TEXT_VCP[] = "Silicon Labs CP210x USB to UART Bridge";
inline constexpr char CP210X_TEXT_USBXPRESS[] = "USBXpress Device";

// Product text buffer of the manufacturing library: up to 126 single-byte characters,
// NUL-terminated when shorter.
using CP210x_PRODUCT_STRING = std::array<char, 126>;

// Handle of a bridge opened for manufacturing calls; 0 is never a valid handle.
using MfgHandle = std::uintptr_t;

inline constexpr std::uint8_t CP210x_RETURN_DESCRIPTION = 1; // product-string option

// The manufacturing library: sees every attached bridge in either driver mode. Every call
// returns a status byte, 0 for success.
class Cp210xManufacturing {
public:
    virtual ~Cp210xManufacturing() = default;

    virtual std::uint8_t CP210x_GetNumDevices(std::uint32_t& numDevices) = 0;
    // `option` 1 asks for the product description.
    virtual std::uint8_t CP210x_GetProductString(std::uint32_t deviceIndex,
                                                 CP210x_PRODUCT_STRING& productString,
                                                 std::uint8_t option) = 0;
    // Writes `handle` only on success.
    virtual std::uint8_t CP210x_Open(std::uint32_t deviceIndex, MfgHandle& handle) = 0;
    virtual std::uint8_t CP210x_Close(MfgHandle handle) = 0;
    virtual std::uint8_t CP210x_GetDeviceVid(MfgHandle handle, std::uint16_t& vendorId) = 0;
    virtual std::uint8_t CP210x_GetDevicePid(MfgHandle handle, std::uint16_t& productId) = 0;
    // Stores a new product ID; the bridge reports it only after CP210x_Reset.
    virtual std::uint8_t CP210x_SetPid(MfgHandle handle, std::uint16_t productId) = 0;
    // The bridge leaves the bus and enumerates anew with its stored IDs.
    virtual std::uint8_t CP210x_Reset(MfgHandle handle) = 0;
};

} // namespace kiv
