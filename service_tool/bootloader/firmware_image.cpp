/*
 * Turns the address runs of a HEX image into the blocks that are written to flash.
 * placeFirmwareImage lays the chunks into one buffer that starts at the flash start and marks
 * which bytes the file defines. It then cuts this buffer into blocks, leaving out those without
 * data. An image is either placed whole or refused with a reason.
 */
#include "bootloader/firmware_image.h"

#include <algorithm>
#include <cstdio>

namespace kiv {
namespace {

constexpr std::size_t kWordSize = 4;

std::string hexAddress(std::uint64_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08llX", static_cast<unsigned long long>(address));
    return text;
}

} // namespace

std::size_t FirmwareImage::byteCount() const {
    std::size_t count = 0;
    for (const FlashBlock& block : blocks)
        count += block.bytes.size();
    return count;
}

ImagePlacement placeFirmwareImage(const HexImage& hex, FlashRange flash) {
    if (flash.end <= flash.start)
        return {std::nullopt, "the chip's flash layout is unknown"};
    if (hex.chunks.empty())
        return {std::nullopt, "the image holds no data"};

    // `highest` is the end past the last data byte, kept in 64 bits because a 32-bit address plus
    // a length can overflow.
    std::uint64_t highest = 0;
    for (const HexChunk& chunk : hex.chunks)
        highest =
            std::max<std::uint64_t>(highest, chunk.address + std::uint64_t{chunk.bytes.size()});
    // An image linked at 0 goes where the chip runs its code from.
    const std::uint64_t shift = highest <= flash.start ? flash.start : 0;

    const std::size_t flashSize = flash.end - flash.start;
    std::vector<std::uint8_t> bytes;
    std::vector<bool> defined;
    for (const HexChunk& chunk : hex.chunks) {
        const std::uint64_t first = chunk.address + shift;
        const std::uint64_t last = first + chunk.bytes.size();
        // The message names the first address outside: with flash up to 0x08020000, 32 bytes at
        // 0x0801FFF0 are reported at 0x08020000, not at the chunk's start.
        if (first < flash.start || last > flash.end)
            return {std::nullopt, "data at " +
                                      hexAddress(first < flash.start
                                                     ? first
                                                     : std::max<std::uint64_t>(first, flash.end)) +
                                      " lies outside the flash (" + hexAddress(flash.start) +
                                      " to " + hexAddress(flash.end - 1) + ")"};
        const std::size_t offset = static_cast<std::size_t>(first - flash.start);
        const std::size_t needed = offset + chunk.bytes.size();
        if (bytes.size() < needed) {
            // Chunks may come in any address order, so the buffer grows on demand to whole blocks:
            // 300 bytes needed make 512, but never more than the flash holds.
            bytes.resize(std::min(flashSize, (needed + kWriteBlockSize - 1) / kWriteBlockSize *
                                                 kWriteBlockSize),
                         0xFF);
            defined.resize(bytes.size(), false);
        }
        for (std::size_t i = 0; i < chunk.bytes.size(); ++i) {
            if (defined[offset + i])
                return {std::nullopt, "data overlaps at " + hexAddress(first + i)};
            defined[offset + i] = true;
            bytes[offset + i] = chunk.bytes[i];
        }
    }

    FirmwareImage image;
    for (std::size_t start = 0; start < bytes.size(); start += kWriteBlockSize) {
        const std::size_t end = std::min(bytes.size(), start + kWriteBlockSize);
        std::size_t used = 0;
        // `used` ends after the last defined byte, so gaps before it are written as 0xFF while the
        // undefined tail is cut. Ten bytes at the block's start give used 10, length 12 and 2
        // padding bytes.
        for (std::size_t i = start; i < end; ++i)
            if (defined[i])
                used = i - start + 1;
        if (used == 0)
            continue;
        const std::size_t length =
            std::min(end - start, (used + kWordSize - 1) / kWordSize * kWordSize);
        image.paddingBytes += length - used;
        image.blocks.push_back({static_cast<std::uint32_t>(flash.start + start),
                                {bytes.begin() + static_cast<std::ptrdiff_t>(start),
                                 bytes.begin() + static_cast<std::ptrdiff_t>(start + length)}});
    }
    return {std::move(image), {}};
}

} // namespace kiv
