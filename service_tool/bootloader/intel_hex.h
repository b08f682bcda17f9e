#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kiv {

// One run of data bytes at the absolute address the file gives for it.
struct HexChunk {
    std::uint32_t address = 0;
    std::vector<std::uint8_t> bytes;
};

// The data of an Intel HEX file in file order, extended addresses applied.
struct HexImage {
    std::vector<HexChunk> chunks;
};

// The first line that made the file unusable (1-based; 0 for a fault of the whole file).
struct HexError {
    int line = 0;
    std::string reason;
};

struct HexReadResult {
    std::optional<HexImage> image;
    HexError error;

    bool ok() const { return image.has_value(); }
};

// Reads record types 00, 01, 02 and 04; 03 and 05 are accepted and ignored. Every record's
// digits, length and checksum are checked, and the file must end with an end-of-file record.
HexReadResult parseIntelHex(std::string_view text);

// Reads and parses a whole file; a file that cannot be read is an error of line 0.
HexReadResult readIntelHexFile(const std::string& path);

// The bytes `objcopy -I ihex -O binary --gap-fill 0xff` makes of the file: from its lowest to
// its highest data address, gaps 0xFF.
std::vector<std::uint8_t> binaryImage(const HexImage& hex);

// "line 12: checksum mismatch" or the reason alone for line 0.
std::string describeHexError(const HexError& error);

} // namespace kiv
