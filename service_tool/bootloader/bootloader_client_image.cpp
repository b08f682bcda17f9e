/*
 * Moves firmware between a HEX file and the chip's flash in blocks of at most kWriteBlockSize
 * bytes and checks the result by reading the flash. writeFromFile parses and places the file
 * through readImage, then writeImage writes all blocks before it verifies the first one. readFlash
 * goes through the whole flash twice and compares the two passes. Progress and text lines go out
 * through the callbacks in WriteEvents, and the first failure ends the job with its BootStatus.
 */
#include "bootloader/bootloader_client.h"

#include <algorithm>
#include <cstdio>

namespace kiv {
namespace {

std::string hexAddress(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(address));
    return text;
}

void tell(const WriteEvents& events, const std::string& line) {
    // Callbacks are optional: one that is not set is skipped.
    if (events.memo)
        events.memo(line);
}

// `done` belongs to the caller and grows even without a progress callback, so the count stays
// right across both passes.
void advance(const WriteEvents& events, std::size_t& done, std::size_t add, std::size_t total) {
    done += add;
    if (events.progress)
        events.progress(done, total);
}

} // namespace

// Fills `image` only on success and `error` only on failure. The file is checked against
// flashRange(), so an empty range refuses it here, before a write begins.
bool BootloaderClient::readImage(const std::string& path, FirmwareImage& image,
                                 std::string& error) const {
    const HexReadResult hex = readIntelHexFile(path);
    if (!hex.ok()) {
        error = "Firmware file error: " + describeHexError(hex.error);
        return false;
    }
    ImagePlacement placed = placeFirmwareImage(*hex.image, flashRange());
    if (!placed.image) {
        error = "Firmware file error: " + placed.error;
        return false;
    }
    image = std::move(*placed.image);
    return true;
}

// A block must not be longer than kWriteBlockSize, the size of the read-back buffer;
// placeFirmwareImage cuts its blocks to fit. The check ends at the first byte that differs and
// reports that byte's own address.
BootStatus BootloaderClient::verifyBlock(const FlashBlock& block, const WriteEvents& events) {
    std::uint8_t readBack[kWriteBlockSize];
    if (const BootStatus status = readMemory(block.address, readBack, block.bytes.size());
        !ok(status)) {
        tell(events, "Verify error: read at " + hexAddress(block.address) + " failed");
        return status;
    }
    for (std::size_t i = 0; i < block.bytes.size(); ++i) {
        if (readBack[i] != block.bytes[i]) {
            tell(events,
                 "Verify error at " + hexAddress(block.address + static_cast<std::uint32_t>(i)));
            return BootStatus::Mismatch;
        }
    }
    return BootStatus::Ok;
}

BootStatus BootloaderClient::writeImage(const FirmwareImage& image, const WriteEvents& events) {
    // Each byte counts twice, once written and once read back: with 1000 bytes the progress stands
    // at 1000 of 2000 when verifying starts.
    const std::size_t total = 2 * image.byteCount();
    std::size_t done = 0;
    std::size_t written = 0;
    for (const FlashBlock& block : image.blocks) {
        // The stop request is asked for between blocks only, so a block is never cut short. Blocks
        // written before it stay in the flash, and the verify loop below does not ask again.
        if (events.stopped && events.stopped()) {
            tell(events, "Write stopped at " + hexAddress(block.address));
            return BootStatus::Stopped;
        }
        if (const BootStatus status =
                writeMemory(block.address, block.bytes.data(), block.bytes.size());
            !ok(status)) {
            tell(events, "Write error at " + hexAddress(block.address));
            return status;
        }
        written += block.bytes.size();
        if (events.written)
            events.written(written);
        advance(events, done, block.bytes.size(), total);
    }
    for (const FlashBlock& block : image.blocks) {
        if (const BootStatus status = verifyBlock(block, events); !ok(status))
            return status;
        advance(events, done, block.bytes.size(), total);
    }
    tell(events, "Verify OK");
    return BootStatus::Ok;
}

BootStatus BootloaderClient::readFlash(std::vector<std::uint8_t>& flash,
                                       const WriteEvents& events) {
    const FlashRange range = flashRange();
    // The subtraction below is unsigned, so an empty or reversed range would wrap to a huge size.
    if (range.end <= range.start) {
        tell(events, "Read error: the chip's flash is unknown");
        return BootStatus::Refused;
    }
    const std::size_t size = range.end - range.start;
    const std::size_t total = 2 * size;
    std::size_t done = 0;
    flash.assign(size, 0);
    std::uint8_t again[kWriteBlockSize];
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t offset = 0; offset < size; offset += kWriteBlockSize) {
            // The last block is shorter when the size is no multiple of kWriteBlockSize.
            const std::size_t length = std::min(kWriteBlockSize, size - offset);
            const auto address = range.start + static_cast<std::uint32_t>(offset);
            // The first pass fills the result, the second reads into a scratch buffer for the
            // comparison. After a failure `flash` keeps its full size but may hold zeros where
            // nothing was read.
            std::uint8_t* target = pass == 0 ? flash.data() + offset : again;
            if (const BootStatus status = readMemory(address, target, length); !ok(status)) {
                tell(events, "Read error at " + hexAddress(address));
                return status;
            }
            if (pass == 1 && !std::equal(again, again + length, flash.data() + offset)) {
                tell(events, "Verify error: reads at " + hexAddress(address) + " differ");
                return BootStatus::Mismatch;
            }
            advance(events, done, length, total);
        }
    }
    tell(events, "Verify OK");
    return BootStatus::Ok;
}

BootStatus BootloaderClient::writeFromFile(const std::string& path, const WriteEvents& events) {
    FirmwareImage image;
    std::string error;
    if (!readImage(path, image, error)) {
        tell(events, error);
        return BootStatus::Refused;
    }
    return writeImage(image, events);
}

} // namespace kiv
