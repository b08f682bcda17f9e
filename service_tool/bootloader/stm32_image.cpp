/*
 * Turns a firmware file into written and verified flash. The file is parsed and fitted to the
 * chip's flash range first; then every block is written, and only when all are in does a second
 * pass read them back and compare. The first failure ends the run with a memo line and false.
 * Nothing here erases, so the chip must already be identified and its flash erased before a write
 * starts.
 */
#include "bootloader/stm32.h"

#include <cstdio>

namespace kiv {
namespace {

std::string hexAddress(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(address));
    return text;
}

void tell(const WriteEvents& events, const std::string& line) {
    // Calling an empty std::function throws, so a missing listener is checked for first.
    if (events.memo)
        events.memo(line);
}

void advance(const WriteEvents& events, std::size_t& done, std::size_t add, std::size_t total) {
    done += add;
    if (events.progress)
        events.progress(done, total);
}

} // namespace

bool TSTM32::Chip_Read_Image(const std::string& adrr_file, FirmwareImage& image,
                             std::string& error) const {
    const HexReadResult hex = readIntelHexFile(adrr_file);
    if (!hex.ok()) {
        error = "Firmware file error: " + describeHexError(hex.error);
        return false;
    }
    ImagePlacement placed = placeFirmwareImage(*hex.image, Chip_Flash_Range());
    if (!placed.image) {
        error = "Firmware file error: " + placed.error;
        return false;
    }
    // Reached only with a complete placement, so a failure leaves the caller's image untouched.
    image = std::move(*placed.image);
    return true;
}

bool TSTM32::verify_block(const FlashBlock& block, const WriteEvents& events) {
    // A block must fit this buffer of kWriteBlockSize bytes, because the read below asks for the
    // block's full length.
    std::uint8_t readBack[kWriteBlockSize];
    if (!Chip_Read_Memory(block.address, readBack, block.bytes.size())) {
        tell(events, "Verify error: read at " + hexAddress(block.address) + " failed");
        return false;
    }
    for (std::size_t i = 0; i < block.bytes.size(); ++i) {
        if (readBack[i] != block.bytes[i]) {
            // Names the exact byte: a mismatch at index 5 of a block at 0x08000100 is reported as
            // 0x08000105.
            tell(events,
                 "Verify error at " + hexAddress(block.address + static_cast<std::uint32_t>(i)));
            return false;
        }
    }
    return true;
}

bool TSTM32::Chip_Write_Image(const FirmwareImage& image, const WriteEvents& events) {
    // Each byte counts twice, once written and once read back: 1000 bytes give a total of 2000,
    // half of it reached when writing ends.
    const std::size_t total = 2 * image.byteCount();
    std::size_t done = 0;
    for (const FlashBlock& block : image.blocks) {
        if (!Chip_Write_Memory(block.address, block.bytes.data(), block.bytes.size())) {
            tell(events, "Write error at " + hexAddress(block.address));
            return false;
        }
        advance(events, done, block.bytes.size(), total);
    }
    for (const FlashBlock& block : image.blocks) {
        if (!verify_block(block, events))
            return false;
        advance(events, done, block.bytes.size(), total);
    }
    tell(events, "Verify OK");
    return true;
}

bool TSTM32::Chip_WriteFromFile(const std::string& adrr_file, const WriteEvents& events) {
    FirmwareImage image;
    std::string error;
    if (!Chip_Read_Image(adrr_file, image, error)) {
        tell(events, error);
        return false;
    }
    return Chip_Write_Image(image, events);
}

} // namespace kiv
