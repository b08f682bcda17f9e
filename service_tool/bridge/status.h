#pragma once

#include <cstdint>

namespace kiv {

// Status byte returned by every call into the bridge libraries; 0 is success.
enum BridgeStatus : std::uint8_t {
    BRIDGE_SUCCESS = 0x00,
    BRIDGE_DEVICE_NOT_FOUND = 0x01,
    BRIDGE_INVALID_HANDLE = 0x02,
    BRIDGE_INVALID_PARAMETER = 0x03,
    BRIDGE_READ_TIMED_OUT = 0x04,
    BRIDGE_WRITE_FAILED = 0x05,
    BRIDGE_DEVICE_IO_FAILED = 0x06,
    BRIDGE_NO_BACKEND = 0x07,
};

} // namespace kiv
