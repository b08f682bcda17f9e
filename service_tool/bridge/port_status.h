#pragma once

#include "bridge/status.h"

#include <cstdint>

namespace kiv {

// What a port operation came to. The library's status byte, typed so that a caller has to look.
enum class [[nodiscard]] PortStatus : std::uint8_t{
    Ok = BRIDGE_SUCCESS,
    DeviceNotFound = BRIDGE_DEVICE_NOT_FOUND,
    InvalidHandle = BRIDGE_INVALID_HANDLE,
    InvalidParameter = BRIDGE_INVALID_PARAMETER,
    ReadTimedOut = BRIDGE_READ_TIMED_OUT,
    WriteFailed = BRIDGE_WRITE_FAILED,
    DeviceIoFailed = BRIDGE_DEVICE_IO_FAILED,
    NoBackend = BRIDGE_NO_BACKEND,
};

constexpr PortStatus portStatus(std::uint8_t libraryStatus) {
    return static_cast<PortStatus>(libraryStatus);
}

constexpr bool ok(PortStatus status) {
    return status == PortStatus::Ok;
}

// The device is gone or its line broke (a hang-up, an I/O error), as opposed to a quiet peer.
constexpr bool lineLost(PortStatus status) {
    return status == PortStatus::DeviceIoFailed || status == PortStatus::DeviceNotFound ||
           status == PortStatus::InvalidHandle;
}

} // namespace kiv
