#pragma once

#include "protocol/frame.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>

namespace talso::protocol::testing {

// "FD FD 02" -> {0xFD, 0xFD, 0x02}; spaces separate bytes.
inline Frame hex(std::string_view text) {
    Frame bytes;
    std::istringstream in{std::string(text)};
    std::string token;
    while (in >> token) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(token, nullptr, 16)));
    }
    return bytes;
}

inline std::string toHex(Bytes bytes) {
    std::string text;
    for (std::uint8_t byte : bytes) {
        char part[4];
        std::snprintf(part, sizeof part, "%02X", byte);
        text += text.empty() ? "" : " ";
        text += part;
    }
    return text;
}

inline Frame ascii(std::string_view text) {
    return Frame(text.begin(), text.end());
}

// A response from `deviceId` carrying the data area given in hex.
inline Frame response(std::string_view dataHex, std::string_view deviceId = kDefaultDeviceId) {
    return buildFrame(kFunctionResponse, hex(dataHex), 0, deviceId, {});
}

} // namespace talso::protocol::testing
