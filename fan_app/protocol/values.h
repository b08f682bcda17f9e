#pragma once

#include "protocol/frame.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace talso::protocol {

struct Ipv4 {
    std::array<std::uint8_t, 4> octets{};
    std::string toString() const; // dotted decimal, e.g. "192.168.1.37"
    friend bool operator==(const Ipv4&, const Ipv4&) = default;
};

struct FirmwareVersion {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint16_t year = 0;
    friend bool operator==(const FirmwareVersion&, const FirmwareVersion&) = default;
};

// "major.minor", e.g. "1.2".
std::string formatFirmwareVersion(const FirmwareVersion& version);
// "DD/MM/YYYY", e.g. "05/03/2017": the one date format of the window and the companion.
std::string formatFirmwareDate(const FirmwareVersion& version);

// Largest value a three-byte time or secs field carries.
inline constexpr std::uint32_t kMaxThreeByteValue = 0xFFFFFF;

// Decoders take the bytes after the parameter number (Item::following for fixed widths,
// Item::value for text) and return nullopt when there are too few of them.
std::optional<std::uint8_t> decodeByte(Bytes bytes);
std::optional<bool> decodeFlag(Bytes bytes); // nullopt also for values other than 0 and 1
std::optional<std::uint16_t> decodeWord(Bytes bytes);
std::optional<std::uint32_t> decodeTime(Bytes bytes);
std::optional<std::uint32_t> decodeSecs(Bytes bytes);
std::optional<Ipv4> decodeIp(Bytes bytes);
std::optional<FirmwareVersion> decodeFw(Bytes bytes);
std::string decodeText(Bytes bytes); // one char per byte; the caller maps bytes to characters

// Encoders build one write or response item: number and value byte, or FE size number value.
Frame encodeByte(std::uint8_t number, std::uint8_t value);
Frame encodeFlag(std::uint8_t number, bool on);
Frame encodeWord(std::uint8_t number, std::uint16_t value);
Frame encodeTime(std::uint8_t number, std::uint32_t secondsOfDay); // only the low 24 bits fit
Frame encodeSecs(std::uint8_t number, std::uint32_t seconds);      // only the low 24 bits fit
Frame encodeIp(std::uint8_t number, const Ipv4& address);
Frame encodeFw(std::uint8_t number, const FirmwareVersion& version);
// nullopt when the text is longer than the 255 bytes a size marker can announce.
std::optional<Frame> encodeTextItem(std::uint8_t number, Bytes text);

} // namespace talso::protocol
