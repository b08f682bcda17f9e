#pragma once

#include "protocol/frame.h"
#include "protocol/values.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace talso::simulator {

struct FanConfig {
    // Without an ID of its own the fan answers as the access-point fan.
    std::string deviceId{protocol::kDefaultDeviceId};
    std::uint16_t deviceType = 6;
    // What the fan reports for its current address (0xA3).
    protocol::Ipv4 reportAddress{{127, 0, 0, 1}};
    // Boost length once started.
    std::uint32_t boostSeconds = 15 * 60;
    // The battery runs low: the fan reports its alarm (0x02), a factory reset included.
    bool lowBattery = false;
};

// A simulated fan: holds every parameter of the dictionary and answers frames as the fan
// does. No sockets, no timers: tests feed it datagrams and advance its clock by hand.
class FanModel {
public:
    explicit FanModel(FanConfig config = {});

    // Reply to one datagram, or nullopt when a fan would stay silent: not a sound frame, a bad
    // checksum, another fan's ID, a response or unknown function, or nothing to answer.
    // A request is ours when it carries our ID or kDefaultDeviceId.
    std::optional<protocol::Frame> handle(protocol::Bytes datagram);

    // Lets time pass: the clock runs and the boost counts down, ending boost at zero.
    void advance(std::uint32_t seconds);

    // The stored value bytes of a page-0 parameter (nullopt if the fan has none).
    std::optional<protocol::Frame> value(std::uint8_t number) const;
    // Sets a stored value as the fan would hold it (tests, demos); unknown numbers are added.
    void setValue(std::uint8_t number, protocol::Frame bytes);

    const FanConfig& config() const { return config_; }
    void setReportAddress(const protocol::Ipv4& address);
    // The battery runs low (or is replaced): the alarm follows at once.
    void setLowBattery(bool low);

    // Back to the factory values (also what a write of 0x25 does).
    void factoryReset();

private:
    void appendValue(protocol::Frame& reply, std::uint8_t number) const;
    bool applyWrite(std::uint8_t number, protocol::Bytes value);
    void refreshDerived();
    std::uint8_t firstByte(std::uint8_t number) const;
    std::uint32_t number(std::uint8_t parameter) const; // little-endian value, 0 if absent

    FanConfig config_;
    std::map<std::uint8_t, protocol::Frame> values_;
};

} // namespace talso::simulator
