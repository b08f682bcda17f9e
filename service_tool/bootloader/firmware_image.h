#pragma once

#include "bootloader/intel_hex.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kiv {

// Largest data block of one Write Memory command.
inline constexpr std::size_t kWriteBlockSize = 256;

// One Write Memory command: a flash address on a 256-byte boundary from the flash start and
// up to 256 bytes; bytes the image leaves undefined are 0xFF.
struct FlashBlock {
    std::uint32_t address = 0;
    std::vector<std::uint8_t> bytes;
};

// A HEX image placed in the chip's flash and cut into Write Memory blocks.
struct FirmwareImage {
    std::vector<FlashBlock> blocks;
    // 0xFF bytes written after a block's last data byte, so it ends on a whole word: the
    // file does not hold them.
    std::size_t paddingBytes = 0;

    std::size_t byteCount() const;
};

struct FlashRange {
    std::uint32_t start = 0; // first flash address
    std::uint32_t end = 0;   // first address past the flash
};

struct ImagePlacement {
    std::optional<FirmwareImage> image;
    std::string error;
};

// Places the data where the file says. An image lying wholly below the flash start (linked at
// 0) is moved up by the flash start. Data outside the flash, overlapping data, an empty image
// or an empty flash range (a chip without a known memory map) refuse the image. Block lengths
// are rounded up to a multiple of four with 0xFF, as the bootloader writes whole words.
ImagePlacement placeFirmwareImage(const HexImage& hex, FlashRange flash);

} // namespace kiv
