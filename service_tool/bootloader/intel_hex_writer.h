#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kiv {

// `bytes` from `address` as Intel HEX text: 16 data bytes a record, an extended linear
// address record (04) before the first record and wherever the upper 16 address bits change,
// and the end-of-file record. Every byte is written, erased ones (0xFF) included, so that a
// tool writing the file back restores the flash as it was.
std::string formatIntelHex(std::uint32_t address, std::span<const std::uint8_t> bytes);

} // namespace kiv
