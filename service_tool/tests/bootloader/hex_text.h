/*
 * Builds Intel HEX text and byte patterns for the bootloader tests. hexRecord() formats a single
 * record, the other helpers put data, base address and whole images together from it, and kHexEnd
 * closes a file.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kiv::test {

// One Intel HEX record with a correct checksum unless `checksumDelta` spoils it.
inline std::string hexRecord(std::uint8_t type, std::uint16_t address,
                             const std::vector<std::uint8_t>& data, int checksumDelta = 0) {
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(data.size()),
                                    static_cast<std::uint8_t>(address >> 8),
                                    static_cast<std::uint8_t>(address & 0xFF), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    std::uint8_t sum = 0;
    for (std::uint8_t b : bytes)
        sum = static_cast<std::uint8_t>(sum + b);
    // The checksum is the two's complement of the sum, so that all bytes of a record add up to 0
    // modulo 256. For hexLinearBase(0x0800) the sum is 02 + 04 + 08 = 0x0E, giving F2 and the line
    // ":020000040800F2".
    bytes.push_back(static_cast<std::uint8_t>(-sum + checksumDelta));
    std::string line = ":";
    for (std::uint8_t b : bytes) {
        // Two digits and the terminating zero.
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", b);
        line += digits;
    }
    return line + "\n";
}

inline std::string hexData(std::uint16_t address, const std::vector<std::uint8_t>& data) {
    return hexRecord(0x00, address, data);
}

// Sets the upper 16 bits of the addresses that follow: 0x0800 makes offset 0 mean 0x08000000.
inline std::string hexLinearBase(std::uint16_t upper) {
    return hexRecord(
        0x04, 0, {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper & 0xFF)});
}

inline const std::string kHexEnd = ":00000001FF\n";

// `data` as records of 16 bytes from the flash start (0x08000000); its size a multiple of 16.
inline std::string flashImageText(const std::vector<std::uint8_t>& data) {
    std::string text = hexLinearBase(0x0800);
    // There is one base record and offsets are cut to 16 bits, so the data must fit in 64 KB.
    for (std::size_t offset = 0; offset < data.size(); offset += 16)
        text +=
            hexData(static_cast<std::uint16_t>(offset),
                    std::vector<std::uint8_t>(data.begin() + offset, data.begin() + offset + 16));
    return text + kHexEnd;
}

// `count` bytes counting up from `first`.
inline std::vector<std::uint8_t> countingBytes(std::size_t count, std::uint8_t first = 0) {
    std::vector<std::uint8_t> bytes(count);
    // Values wrap after 0xFF, so the pattern repeats every 256 bytes.
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

} // namespace kiv::test
