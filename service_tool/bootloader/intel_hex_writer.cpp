/*
 * Formats a block of memory as Intel HEX text. formatIntelHex walks the bytes in address order,
 * puts out an address record when the upper half of the address changes, and lets appendRecord
 * encode and checksum each record. parseIntelHex reads the result back, except for empty input:
 * that gives only the end-of-file record, which it refuses as holding no data.
 */
#include "bootloader/intel_hex_writer.h"

#include <algorithm>
#include <vector>

namespace kiv {

namespace {

constexpr std::size_t kRecordLength = 16;
constexpr std::uint8_t kData = 0x00;
constexpr std::uint8_t kEndOfFile = 0x01;
constexpr std::uint8_t kExtendedLinearAddress = 0x04;

// `data` must stay within 255 bytes, as its length goes into a single byte.
void appendRecord(std::string& text, std::uint16_t offset, std::uint8_t type,
                  std::span<const std::uint8_t> data) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::vector<std::uint8_t> record{static_cast<std::uint8_t>(data.size()),
                                     static_cast<std::uint8_t>(offset >> 8),
                                     static_cast<std::uint8_t>(offset & 0xFF), type};
    record.insert(record.end(), data.begin(), data.end());
    std::uint8_t sum = 0;
    for (const std::uint8_t b : record)
        sum = static_cast<std::uint8_t>(sum + b);
    // The two's complement makes the record sum to zero: the end-of-file record sums to 0x01 and
    // gets 0xFF.
    record.push_back(static_cast<std::uint8_t>(-sum));
    text += ':';
    for (const std::uint8_t b : record) {
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    text += '\n';
}

} // namespace

std::string formatIntelHex(std::uint32_t address, std::span<const std::uint8_t> bytes) {
    std::string text;
    // A full record takes 44 characters: the colon, 42 digits for 21 bytes, and the line feed. The
    // 64 leave room for the first address record and the end.
    text.reserve(bytes.size() / kRecordLength * 44 + 64);
    std::uint64_t at = address;
    bool upperKnown = false;
    std::uint16_t upper = 0;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto recordUpper = static_cast<std::uint16_t>(at >> 16);
        // The flag forces an address record before the first data, even when the upper half is 0
        // and equals the start value of `upper`.
        if (!upperKnown || recordUpper != upper) {
            upper = recordUpper;
            upperKnown = true;
            const std::uint8_t base[] = {static_cast<std::uint8_t>(upper >> 8),
                                         static_cast<std::uint8_t>(upper & 0xFF)};
            appendRecord(text, 0, kExtendedLinearAddress, base);
        }
        // A record never crosses a 64 KB boundary: its offset would wrap.
        const std::uint64_t toBoundary = 0x10000 - (at & 0xFFFF);
        // From 0x0800FFF8, 16 bytes become a record of 8, an address record for 0x0801, and a
        // record of 8 at offset 0.
        const std::size_t length = static_cast<std::size_t>(
            std::min<std::uint64_t>({kRecordLength, toBoundary, bytes.size() - done}));
        appendRecord(text, static_cast<std::uint16_t>(at & 0xFFFF), kData,
                     bytes.subspan(done, length));
        done += length;
        at += length;
    }
    appendRecord(text, 0, kEndOfFile, {});
    return text;
}

} // namespace kiv
