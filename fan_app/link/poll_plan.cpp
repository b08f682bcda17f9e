/*
 * Decides what one poll cycle does from its inputs alone, without touching a socket or a timer.
 * Nothing is asked while the endpoint is closed or a search runs. The default connection is
 * pointed at config.apHost and read at once, whatever its link state. A user connection broadcasts
 * an address read until its link state reaches 1, and then reads the set of the visible page.
 */
#include "link/poll_plan.h"

#include "protocol/parameters.h"

namespace talso::link {

namespace {

template <std::size_t N> protocol::Frame toFrame(const std::array<std::uint8_t, N>& set) {
    return protocol::Frame(set.begin(), set.end());
}

} // namespace

protocol::Frame readSetForPage(Page page) {
    switch (page) {
    case Page::Modes:
        return toFrame(protocol::ModesReadSet);
    case Page::Sensors:
        return toFrame(protocol::SensorsReadSet);
    case Page::Timers:
        return toFrame(protocol::TimersReadSet);
    case Page::EngineerFirmware:
        return toFrame(protocol::FirmwareReadSet);
    default:
        return toFrame(protocol::HomeReadSet);
    }
}

PollPlan planPollCycle(const PollInputs& in, const LinkConfig& config) {
    PollPlan plan;
    plan.period = config.pollInterval;
    // The plan still carries the normal period, so the caller goes on polling and notices when
    // this state ends.
    if (!in.endpointActive || in.searchActive != 0) {
        return plan;
    }
    const bool defaultConnection = in.selected.itemIndex == protocol::kDefaultConnectionItem;
    // A user connection without a readable ID cannot be searched for or polled.
    if (!defaultConnection && !in.selected.deviceId) {
        return plan;
    }
    const std::string deviceId =
        in.selected.deviceId.value_or(std::string(protocol::kDefaultDeviceId));
    QString host = in.remoteHost;

    if (!defaultConnection && in.linkState < 1) {
        plan.period = config.searchPollInterval;
        if (host != config.broadcastHost) {
            plan.switchHostTo = config.broadcastHost;
        }
        plan.request = protocol::buildFrame(protocol::kFunctionRead, protocol::AddressReadSet, 0,
                                            deviceId, {});
        return plan;
    }
    if (defaultConnection && host != config.apHost) {
        plan.switchHostTo = config.apHost;
        // The check below must judge the new host: a default connection that was on the broadcast
        // host still gets its page read in this cycle.
        host = config.apHost;
    }
    // A linked user connection may still have the broadcast host as its target; its page read is
    // held back until that changes.
    if (host != config.broadcastHost) {
        plan.request = protocol::buildFrame(protocol::kFunctionRead, readSetForPage(in.visiblePage),
                                            0, deviceId, {});
    }
    return plan;
}

} // namespace talso::link
