/*
 * Holds the memory maps of the supported chips as a constant table and looks a row up by the low
 * byte of the chip ID.
 */
#include "bootloader/chip_table.h"

#include <array>

namespace kiv {
namespace {

// In each row pagesPerSector times pageSizeKb gives 4, the same as kFlashSectorKb; a new row
// should keep to that.
constexpr std::array kChips{
    ChipInfo{0x10, "F1 Medium-density", 0x20000200, 0x20005000, 0x08020000, 4, 1, 0x1FFFF000},
    ChipInfo{0x12, "F1 Low-density", 0x20000200, 0x20002800, 0x08008000, 4, 1, 0x1FFFF000},
    ChipInfo{0x14, "F1 High-density", 0x20000200, 0x20010000, 0x08080000, 2, 2, 0x1FFFF000},
    ChipInfo{0x18, "F1 Connectivity line", 0x20001000, 0x20010000, 0x08040000, 2, 2, 0x1FFFB000},
    ChipInfo{0x20, "F1 Medium-density VL", 0x20000200, 0x20002000, 0x08020000, 4, 1, 0x1FFFF000},
    ChipInfo{0x28, "F1 High-density VL", 0x20000200, 0x20008000, 0x08080000, 2, 2, 0x1FFFF000},
    ChipInfo{0x30, "F1 XL-density", 0x20000800, 0x20018000, 0x08100000, 2, 2, 0x1FFFE000},
};

} // namespace

// The pointer leads into the static table, so it stays valid and the caller must not free it.
const ChipInfo* findChip(std::uint8_t pidLow) {
    for (const ChipInfo& chip : kChips)
        if (chip.pidLow == pidLow)
            return &chip;
    return nullptr;
}

} // namespace kiv
