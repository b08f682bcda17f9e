#pragma once

#include <cstdint>

namespace kiv {

// Where the controller's firmware keeps its version in flash: minor, then major.
inline constexpr std::uint32_t FIRMWARE_VERSION_ADDRESS = 0x08003C02;
// The block the tools read there; only its first two bytes are the version.
inline constexpr std::uint8_t FIRMWARE_VERSION_READ_BYTES = 80;
// A major of erased flash: no firmware, or one too old to keep its version there.
inline constexpr std::uint8_t FIRMWARE_VERSION_ERASED = 0xFF;

} // namespace kiv
