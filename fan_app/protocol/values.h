#pragma once

#include "protocol/frame.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace talso::protocol {

struct Ipv4 {
    std::array<std::uint8_t, 4> octets{};
    std::string ToString() const; // dotted decimal, e.g. "192.168.1.37"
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
std::string FormatFirmwareVersion(const FirmwareVersion& version);
// "DD/MM/YYYY", e.g. "05/03/2017": the one date format of the window and the companion.
std::string FormatFirmwareDate(const FirmwareVersion& version);

// Largest value a three-byte time or secs field carries.
inline constexpr std::uint32_t kMaxThreeByteValue = 0xFFFFFF;

// Decoders take the bytes after the parameter number (Item::following for fixed widths,
// Item::value for text) and return nullopt when there are too few of them.
std::optional<std::uint8_t> DecodeByte(Bytes bytes);
std::optional<bool> DecodeFlag(Bytes bytes); // nullopt also for values other than 0 and 1
std::optional<std::uint16_t> DecodeWord(Bytes bytes);
std::optional<std::uint32_t> DecodeTime(Bytes bytes);
std::optional<std::uint32_t> DecodeSecs(Bytes bytes);
std::optional<Ipv4> DecodeIp(Bytes bytes);
std::optional<FirmwareVersion> DecodeFw(Bytes bytes);
std::string DecodeText(Bytes bytes); // one char per byte; the caller maps bytes to characters

// Encoders build one write or response item: number and value byte, or FE size number value.
Frame EncodeByte(std::uint8_t number, std::uint8_t value);
Frame EncodeFlag(std::uint8_t number, bool on);
Frame EncodeWord(std::uint8_t number, std::uint16_t value);
Frame EncodeTime(std::uint8_t number, std::uint32_t secondsOfDay); // only the low 24 bits fit
Frame EncodeSecs(std::uint8_t number, std::uint32_t seconds);      // only the low 24 bits fit
Frame EncodeIp(std::uint8_t number, const Ipv4& address);
Frame EncodeFw(std::uint8_t number, const FirmwareVersion& version);
// nullopt when the text is longer than the 255 bytes a size marker can announce.
std::optional<Frame> EncodeTextItem(std::uint8_t number, Bytes text);

} // namespace talso::protocol
