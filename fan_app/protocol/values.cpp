/*
 * Translates between the raw bytes of a parameter and typed values, and formats some of them for
 * display. Decoders check the length first and ignore surplus bytes, so they can be given
 * everything that follows a parameter number. Encoders return a complete item ready for a frame's
 * data area. Multi-byte numbers pass through littleEndian and sizedItem, which must keep the same
 * byte order.
 */
#include "protocol/values.h"

namespace talso::protocol {

namespace {

// Little-endian unsigned of `width` bytes, if that many are there.
std::optional<std::uint32_t> littleEndian(Bytes bytes, std::size_t width) {
    if (bytes.size() < width) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    // Starts at the highest byte and shifts it up: 8C 55 00 becomes 0, then 0x55, then 0x558C,
    // which is 21900. Testing i before the decrement lets the unsigned index stop at 0.
    for (std::size_t i = width; i-- > 0;) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// Value bits above width bytes are dropped silently. Number 0x1F with 21900 in three bytes gives
// FE 03 1F 8C 55 00. The width must not exceed 4, as a larger shift of a 32-bit value is
// undefined.
Frame sizedItem(std::uint8_t number, std::uint32_t value, std::uint8_t width) {
    Frame item{kMarkerSize, width, number};
    for (std::uint8_t i = 0; i < width; ++i) {
        item.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    return item;
}

} // namespace

std::string Ipv4::toString() const {
    return std::to_string(octets[0]) + '.' + std::to_string(octets[1]) + '.' +
           std::to_string(octets[2]) + '.' + std::to_string(octets[3]);
}

std::string formatFirmwareVersion(const FirmwareVersion& version) {
    return std::to_string(version.major) + '.' + std::to_string(version.minor);
}

std::string formatFirmwareDate(const FirmwareVersion& version) {
    auto twoDigits = [](unsigned value) {
        return std::string(value < 10 ? "0" : "") + std::to_string(value);
    };
    return twoDigits(version.day) + '/' + twoDigits(version.month) + '/' +
           std::to_string(version.year);
}

std::optional<std::uint8_t> decodeByte(Bytes bytes) {
    if (bytes.empty()) {
        return std::nullopt;
    }
    return bytes[0];
}

std::optional<bool> decodeFlag(Bytes bytes) {
    const auto byte = decodeByte(bytes);
    if (!byte || *byte > 1) {
        return std::nullopt;
    }
    return *byte == 1;
}

std::optional<std::uint16_t> decodeWord(Bytes bytes) {
    const auto value = littleEndian(bytes, 2);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(*value);
}

std::optional<std::uint32_t> decodeTime(Bytes bytes) {
    return littleEndian(bytes, 3);
}

std::optional<std::uint32_t> decodeSecs(Bytes bytes) {
    return littleEndian(bytes, 3);
}

std::optional<Ipv4> decodeIp(Bytes bytes) {
    if (bytes.size() < 4) {
        return std::nullopt;
    }
    return Ipv4{{bytes[0], bytes[1], bytes[2], bytes[3]}};
}

std::optional<FirmwareVersion> decodeFw(Bytes bytes) {
    // The year is in bytes 4 and 5, low first, so E1 07 is 2017. Input under six bytes is replaced
    // by an empty span because subspan(4) may not start past the end; littleEndian then fails, and
    // that one result also guards the reads of bytes 0 to 3 below.
    const auto year = littleEndian(bytes.size() >= 6 ? bytes.subspan(4) : Bytes{}, 2);
    if (!year) {
        return std::nullopt;
    }
    return FirmwareVersion{bytes[0], bytes[1], bytes[2], bytes[3],
                           static_cast<std::uint16_t>(*year)};
}

std::string decodeText(Bytes bytes) {
    return std::string(bytes.begin(), bytes.end());
}

Frame encodeByte(std::uint8_t number, std::uint8_t value) {
    // No size marker is needed, because the walk assumes one value byte when none is given.
    return {number, value};
}

Frame encodeFlag(std::uint8_t number, bool on) {
    return {number, static_cast<std::uint8_t>(on ? 1 : 0)};
}

Frame encodeWord(std::uint8_t number, std::uint16_t value) {
    return sizedItem(number, value, 2);
}

Frame encodeTime(std::uint8_t number, std::uint32_t secondsOfDay) {
    return sizedItem(number, secondsOfDay, 3);
}

Frame encodeSecs(std::uint8_t number, std::uint32_t seconds) {
    return sizedItem(number, seconds, 3);
}

Frame encodeIp(std::uint8_t number, const Ipv4& address) {
    const auto& o = address.octets;
    // The octets keep their written order, unlike the low-first numbers, so sizedItem is not used.
    return {kMarkerSize, 4, number, o[0], o[1], o[2], o[3]};
}

Frame encodeFw(std::uint8_t number, const FirmwareVersion& version) {
    return {kMarkerSize,
            6,
            number,
            version.major,
            version.minor,
            version.day,
            version.month,
            static_cast<std::uint8_t>(version.year & 0xFF),
            static_cast<std::uint8_t>(version.year >> 8)};
}

std::optional<Frame> encodeTextItem(std::uint8_t number, Bytes text) {
    // The size marker has one byte for the length. Empty text is allowed and gives FE 00 and the
    // number, with no value bytes.
    if (text.size() > 0xFF) {
        return std::nullopt;
    }
    Frame item{kMarkerSize, static_cast<std::uint8_t>(text.size()), number};
    item.insert(item.end(), text.begin(), text.end());
    return item;
}

} // namespace talso::protocol
