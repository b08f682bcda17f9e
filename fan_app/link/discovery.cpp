#include "link/discovery.h"

#include "protocol/parameters.h"

#include <algorithm>

namespace talso::link {

protocol::Frame DiscoveryRequest() {
    return protocol::BuildFrame(protocol::kFunctionRead, protocol::DiscoveryReadSet, 0,
                                protocol::kDefaultDeviceId, {});
}

bool PlausibleDeviceId(std::string_view deviceId) {
    return deviceId.size() == protocol::kDefaultDeviceId.size() &&
           std::all_of(deviceId.begin(), deviceId.end(), [](char c) { return c > ' ' && c < 127; });
}

void DeviceDiscovery::Start() {
    status_.SearchActive = 1;
    SearchRound = 0;
    FoundDeviceCount = 0;
    DeviceType = 0;
}

DeviceDiscovery::TickOutcome DeviceDiscovery::Tick() {
    ++SearchRound;
    if (SearchRound < kSearchRounds)
        return TickOutcome::Resend;
    SearchRound = 0;
    status_.SearchActive = 0;
    return TickOutcome::Finished;
}

bool DeviceDiscovery::TakeDevice(std::string_view deviceId, bool alreadyListed) {
    const bool take = !alreadyListed && DeviceType == kFanDeviceType && PlausibleDeviceId(deviceId);
    DeviceType = 0;
    if (!take)
        return false;
    SearchRound = 1;
    ++FoundDeviceCount;
    return true;
}

} // namespace talso::link
