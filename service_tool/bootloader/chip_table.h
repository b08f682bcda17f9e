#pragma once

#include <cstdint>
#include <string_view>

namespace kiv {

// Memory map of one STM32 F1 line, as the reference manual RM0008 gives it.
struct ChipInfo {
    std::uint8_t pidLow; // low byte of the chip ID; the high byte is always 0x04
    std::string_view name;
    std::uint32_t ramStart; // first RAM byte the bootloader leaves to us
    std::uint32_t ramEnd;   // first address past the RAM
    std::uint32_t flashEnd; // first address past the flash
    std::uint8_t pagesPerSector;
    std::uint8_t pageSizeKb;
    std::uint32_t sysmemStart;
};

inline constexpr std::uint8_t kChipIdHigh = 0x04;
inline constexpr std::uint32_t kFlashStart = 0x08000000;
inline constexpr std::uint32_t kFlashSectorKb = 4;
inline constexpr std::uint32_t kOptionBytesStart = 0x1FFFF800;
inline constexpr std::uint32_t kOptionBytesLast = 0x1FFFF80F;
inline constexpr std::uint32_t kSysMemEnd = 0x1FFFF800;

// The table's row for a low chip-ID byte, or nullptr for a chip we do not know.
const ChipInfo* findChip(std::uint8_t pidLow);

} // namespace kiv
