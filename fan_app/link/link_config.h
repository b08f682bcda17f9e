#pragma once

#include <QString>

#include <chrono>
#include <cstdint>

namespace talso::link {

// Where the link sends and how often. The defaults are the fan's own access point, the
// limited broadcast address and the fan's port; tests and demos point them at loopback.
struct LinkConfig {
    QString apHost = QStringLiteral("192.168.4.1");
    QString broadcastHost = QStringLiteral("255.255.255.255");
    std::uint16_t port = 4000;

    std::chrono::milliseconds sendInterval{100};
    std::chrono::milliseconds pollInterval{1000};
    std::chrono::milliseconds searchPollInterval{500};

    // Defaults overridden by TALSO_FAN_AP_HOST, TALSO_FAN_BROADCAST_HOST and TALSO_FAN_PORT.
    // A port that is not a number in 1..65535 keeps the default.
    static LinkConfig fromEnvironment();
};

} // namespace talso::link
