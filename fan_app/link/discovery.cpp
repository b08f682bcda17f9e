/*
 * Builds the broadcast search request and counts the rounds of a search. start() raises
 * searchActive in the shared LinkStatus, and tick() lowers it on the fifth round without a new
 * fan. For each reply, the type must reach setDeviceType() before the ID reaches takeDevice().
 */
#include "link/discovery.h"

#include "protocol/parameters.h"

#include <algorithm>

namespace talso::link {

protocol::Frame discoveryRequest() {
    return protocol::buildFrame(protocol::kFunctionRead, protocol::DiscoveryReadSet, 0,
                                protocol::kDefaultDeviceId, {});
}

bool plausibleDeviceId(std::string_view deviceId) {
    return deviceId.size() == protocol::kDefaultDeviceId.size() &&
           std::all_of(deviceId.begin(), deviceId.end(), [](char c) { return c > ' ' && c < 127; });
}

void DeviceDiscovery::start() {
    status_.searchActive = 1;
    searchRound = 0;
    foundDeviceCount = 0;
    deviceType = 0;
}

DeviceDiscovery::TickOutcome DeviceDiscovery::tick() {
    ++searchRound;
    if (searchRound < kSearchRounds)
        return TickOutcome::Resend;
    searchRound = 0;
    status_.searchActive = 0;
    return TickOutcome::Finished;
}

bool DeviceDiscovery::takeDevice(std::string_view deviceId, bool alreadyListed) {
    const bool take = !alreadyListed && deviceType == kFanDeviceType && plausibleDeviceId(deviceId);
    // Cleared on refusal too, so a later ID cannot pass on an earlier reply's type.
    deviceType = 0;
    if (!take)
        return false;
    // Ticks then count 2, 3 and 4 with a resend each, and 5 finishes.
    searchRound = 1;
    ++foundDeviceCount;
    return true;
}

} // namespace talso::link
