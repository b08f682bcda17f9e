/*
 * Tells how a parameter's value is laid out, in two steps: encodingOf looks the number up in a
 * constant table, and fixedWidth turns the resulting encoding into a byte count. The widths must
 * agree with what the decoders and encoders in values.cpp read and write. Nothing here changes at
 * run time.
 */
#include "protocol/parameters.h"

#include <algorithm>
#include <utility>

namespace talso::protocol {

namespace {

using enum Encoding;

// Order does not matter to the lookup, but each number should appear once, since the first match
// wins. kEndOfItems has no entry, so number 0 yields nullopt.
constexpr std::pair<std::uint8_t, Encoding> kDictionary[] = {
    {param::kPower, Flag},
    {param::kAlarm, Byte},
    {param::k24HoursMode, Flag},
    {param::kSpeedRpm, Word},
    {param::kBoost, Flag},
    {param::kBoostTimeLeft, Secs},
    {param::kTimerActive, Flag},
    {param::kHumiditySensorActive, Flag},
    {param::kLightSensorActive, Flag},
    {param::kTemperatureSensorActive, Flag},
    {param::kMotionSensorActive, Flag},
    {param::kExternalSwitchActive, Flag},
    {param::kIntervalVentilationActive, Flag},
    {param::kSilentModeActive, Flag},
    {param::kHumiditySensorMode, Byte},
    {param::kLightSensor, Flag},
    {param::kTemperatureSensor, Flag},
    {param::kMotionSensor, Flag},
    {param::kExternalSwitch, Flag},
    {param::kHumidityThreshold, Byte},
    {param::kTemperatureThreshold, Byte},
    {param::kBoostSpeed, Byte},
    {param::kMotionLightSpeed, Byte},
    {param::kIntervalSpeed, Byte},
    {param::kIntervalVentilation, Flag},
    {param::kSilentMode, Flag},
    {param::kSilentFrom, Time},
    {param::kSilentTo, Time},
    {param::kClock, Time},
    {param::kTurnOffDelay, Byte},
    {param::kTurnOnDelay, Byte},
    {param::kFactoryReset, Byte},
    {param::kHumidity, Byte},
    {param::kTemperature, Byte},
    {param::kDeviceId, Text},
    {param::kFirmware, Fw},
    {param::kWifiMode, Byte},
    {param::kWifiName, Text},
    {param::kWifiPassword, Text},
    {param::kWifiSecurity, Byte},
    {param::kWifiUnused, Opaque},
    {param::kIpAssignment, Byte},
    {param::kStaticIp, Ip},
    {param::kNetmask, Ip},
    {param::kWifiApply, Byte},
    {param::kCurrentIp, Ip},
    {param::kDeviceType, Word},
};

} // namespace

std::optional<Encoding> encodingOf(std::uint16_t number) {
    // The comparison uses the full 16-bit number. The keys are single bytes, so 0x0101 (page 1,
    // parameter 1) matches nothing and is not mistaken for kPower.
    const auto* found =
        std::ranges::find(kDictionary, number, [](const auto& entry) { return entry.first; });
    if (found == std::end(kDictionary)) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<std::size_t> fixedWidth(Encoding encoding) {
    switch (encoding) {
    case Byte:
    case Flag:
        return 1;
    case Word:
        return 2;
    case Time:
    case Secs:
        // Two bytes end at 65535, too few for the last second of a day, 86399.
        return 3;
    case Ip:
        return 4;
    case Fw:
        return 6;
    case Text:
    case Opaque:
        return std::nullopt;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new encoding is not handled.
    return std::nullopt;
}

} // namespace talso::protocol
