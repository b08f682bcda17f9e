/*
 * Builds outgoing datagrams, and checks and splits received ones, keeping no state between calls.
 * buildFrame writes the layout that parseFrame reads back, and both start the checksummed body at
 * the frame type, after the two start bytes. acceptFrame calls parseFrame before it compares the
 * ID and the checksum, so those steps touch only spans whose bounds are already tested. The views
 * point into the caller's datagram, which must outlive them.
 */
#include "protocol/frame.h"

#include <algorithm>

namespace talso::protocol {

namespace {

constexpr std::size_t kMaxFieldLength = 255;
constexpr std::size_t kChecksumSize = 2;

std::string_view cutToField(std::string_view text) {
    return text.substr(0, kMaxFieldLength);
}

// The length goes into one byte, so text must already be cut to 255 bytes: 256 would be written as
// length 0 with 256 bytes behind it.
void appendField(Frame& body, std::string_view text) {
    body.push_back(static_cast<std::uint8_t>(text.size()));
    body.insert(body.end(), text.begin(), text.end());
}

bool sameBytes(Bytes bytes, std::string_view text) {
    return std::ranges::equal(
        bytes, text, [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); });
}

} // namespace

std::array<std::uint8_t, 2> frameChecksum(Bytes body) {
    std::uint16_t sum = 0;
    for (std::uint8_t byte : body) {
        // The sum wraps at 65536. A body of 02 FF FF adds up to 0x0200 and is sent as 00 02.
        sum = static_cast<std::uint16_t>(sum + byte);
    }
    return {static_cast<std::uint8_t>(sum & 0xFF), static_cast<std::uint8_t>(sum >> 8)};
}

Frame buildFrame(std::uint8_t function, Bytes data, std::uint8_t page, std::string_view deviceId,
                 std::string_view password, std::string_view selectedDeviceId) {
    const std::string_view id = cutToField(deviceId.empty() ? selectedDeviceId : deviceId);
    Frame frame{kStartByte, kStartByte, kFrameType};
    appendField(frame, id);
    appendField(frame, cutToField(password));
    frame.push_back(function);
    // The marker goes before the data because the walk applies a page only to the parameters after
    // it.
    if (page != 0) {
        frame.push_back(kMarkerPage);
        frame.push_back(page);
    }
    frame.insert(frame.end(), data.begin(), data.end());
    const auto checksum = frameChecksum(Bytes(frame).subspan(2));
    frame.insert(frame.end(), checksum.begin(), checksum.end());
    return frame;
}

Frame encodeText(std::u32string_view text) {
    Frame bytes;
    bytes.reserve(text.size());
    for (char32_t c : text) {
        bytes.push_back(c <= 0xFF ? static_cast<std::uint8_t>(c) : std::uint8_t{'?'});
    }
    return bytes;
}

std::optional<FrameView> parseFrame(Bytes datagram) {
    if (datagram.size() < 4 || datagram[0] != kStartByte || datagram[1] != kStartByte ||
        datagram[2] != kFrameType) {
        return std::nullopt;
    }
    FrameView view;
    const std::size_t idLength = datagram[3];
    const std::size_t passwordLengthAt = 4 + idLength;
    if (passwordLengthAt >= datagram.size()) {
        return std::nullopt;
    }
    const std::size_t passwordLength = datagram[passwordLengthAt];
    const std::size_t functionAt = passwordLengthAt + 1 + passwordLength;
    // With a 2-byte ID and a 1-byte password the function code sits at 8, so 11 bytes is the
    // smallest frame and its data is empty.
    if (functionAt + 1 + kChecksumSize > datagram.size()) {
        return std::nullopt;
    }
    const std::size_t checksumAt = datagram.size() - kChecksumSize;
    view.deviceId = datagram.subspan(4, idLength);
    view.password = datagram.subspan(passwordLengthAt + 1, passwordLength);
    view.function = datagram[functionAt];
    view.functionOffset = functionAt;
    view.data = datagram.subspan(functionAt + 1, checksumAt - functionAt - 1);
    view.body = datagram.subspan(2, checksumAt - 2);
    view.checksum = datagram.subspan(checksumAt);
    return view;
}

Acceptance acceptFrame(Bytes datagram, int selectedItem,
                       std::optional<std::string_view> selectedDeviceId, bool searchActive) {
    // Three bytes are enough here, unlike parseFrame's four, so a bare FD FD 02 is reported as
    // Truncated and not as BadHeader.
    if (datagram.size() < 3 || datagram[0] != kStartByte || datagram[1] != kStartByte ||
        datagram[2] != kFrameType) {
        return Acceptance::BadHeader;
    }
    // A frame whose lengths point past its end is dropped whole: nothing of it is trusted.
    const auto view = parseFrame(datagram);
    if (!view) {
        return Acceptance::Truncated;
    }
    // This comes before the any-fan test, so an unreadable selection rejects the frame even during
    // discovery.
    if (!selectedDeviceId) {
        return Acceptance::UnknownSelection;
    }
    const bool anyFanWelcome = selectedItem == kDefaultConnectionItem || searchActive;
    if (!anyFanWelcome && !sameBytes(view->deviceId, *selectedDeviceId)) {
        return Acceptance::ForeignDevice;
    }
    const auto expected = frameChecksum(view->body);
    if (!std::ranges::equal(expected, view->checksum)) {
        return Acceptance::BadChecksum;
    }
    return Acceptance::Accepted;
}

} // namespace talso::protocol
