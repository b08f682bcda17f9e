#pragma once

#include "link/link_state.h"
#include "protocol/frame.h"

#include <cstdint>
#include <string_view>

namespace talso::link {

// Only fans of this device type are added to the list.
inline constexpr std::uint16_t kFanDeviceType = 6;
// Ticks of Timer_Search_fan without a new fan after which a search ends.
inline constexpr std::int32_t kSearchRounds = 5;
inline constexpr int kSearchTickMs = 500;

// The broadcast read of device type and device ID, addressed to any fan.
protocol::Frame discoveryRequest();

// A reported ID the list can hold: 16 printable ASCII characters.
bool plausibleDeviceId(std::string_view deviceId);

// The counting part of a device search, without widgets or sockets.
class DeviceDiscovery {
public:
    enum class TickOutcome { Resend, Finished };

    explicit DeviceDiscovery(LinkStatus& status) : status_(status) {}

    // SearchActive := 1; the count of found fans starts at 0.
    void start();
    // One tick: Resend while fewer than five rounds have passed, else the search ends
    // (SearchActive := 0, the round count back to 0).
    TickOutcome tick();
    bool active() const { return status_.searchActive != 0; }

    // The 0xB9 item of the reply being decoded.
    void setDeviceType(std::uint16_t type) { deviceType = type; }
    // The 0x7C item of that reply: true when this is a new fan of the right type that the list
    // must take; the search then goes on for four more ticks. DeviceType is cleared either way.
    bool takeDevice(std::string_view deviceId, bool alreadyListed);

    std::int32_t searchRound = 0;
    std::int32_t foundDeviceCount = 0;
    std::int32_t deviceType = 0;

private:
    LinkStatus& status_;
};

} // namespace talso::link
