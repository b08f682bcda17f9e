#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace talso::protocol {

// One datagram: FD FD 02, ID length, ID, password length, password, function, data, checksum.
using Frame = std::vector<std::uint8_t>;
using Bytes = std::span<const std::uint8_t>;

inline constexpr std::uint8_t kStartByte = 0xFD;
inline constexpr std::uint8_t kFrameType = 0x02;

inline constexpr std::uint8_t kFunctionRead = 1;
inline constexpr std::uint8_t kFunctionWrite = 2;
inline constexpr std::uint8_t kFunctionWriteThenRead = 3;
inline constexpr std::uint8_t kFunctionResponse = 6;

// Marker bytes, meaningful only where a parameter number is expected.
inline constexpr std::uint8_t kMarkerFunction = 0xFC;
inline constexpr std::uint8_t kMarkerUnsupported = 0xFD;
inline constexpr std::uint8_t kMarkerSize = 0xFE;
inline constexpr std::uint8_t kMarkerPage = 0xFF;

// Addresses whatever fan answers: the access-point connection and discovery.
inline constexpr std::string_view kDefaultDeviceId = "DEFAULT_DEVICEID";
// Item 0 of the connection list is the built-in access-point connection.
inline constexpr int kDefaultConnectionItem = 0;

// Sum of the body bytes modulo 65536, low byte first.
std::array<std::uint8_t, 2> frameChecksum(Bytes body);

// Builds a complete frame. An empty deviceId stands for selectedDeviceId (the selected
// connection's ID). Page 0 writes no page marker. IDs and passwords longer than 255 bytes
// cannot be framed and are cut to 255.
Frame buildFrame(std::uint8_t function, Bytes data, std::uint8_t page, std::string_view deviceId,
                 std::string_view password, std::string_view selectedDeviceId = {});

// Text for a frame, one byte per character: codes above 255 become '?'.
Frame encodeText(std::u32string_view text);

// The fields of a structurally sound frame; all spans point into the datagram.
struct FrameView {
    Bytes deviceId;
    Bytes password;
    std::uint8_t function = 0;
    Bytes data;     // between the function code and the checksum
    Bytes body;     // from the frame type up to the end of the data area
    Bytes checksum; // the last two bytes, low then high
    std::size_t functionOffset = 0;
};

// Header FD FD 02 and every length inside the datagram, with room for the function code and
// the checksum; the checksum itself is not tested. nullopt for anything else.
std::optional<FrameView> parseFrame(Bytes datagram);

enum class Acceptance {
    Accepted,
    BadHeader,        // empty read, too short, or not FD FD 02
    Truncated,        // ID or password length points past the datagram
    UnknownSelection, // the selected connection's ID could not be read
    ForeignDevice,    // another fan's ID while a user connection is selected
    BadChecksum,
};

// The receive-side test, in order: header, lengths, device ID, checksum. A foreign ID is
// accepted while the default connection (item 0) is selected or discovery runs.
Acceptance acceptFrame(Bytes datagram, int selectedItem,
                       std::optional<std::string_view> selectedDeviceId, bool searchActive);

inline bool isAccepted(Bytes datagram, int selectedItem,
                       std::optional<std::string_view> selectedDeviceId, bool searchActive) {
    return acceptFrame(datagram, selectedItem, selectedDeviceId, searchActive) ==
           Acceptance::Accepted;
}

} // namespace talso::protocol
