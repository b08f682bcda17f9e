/*
 * Simulates a fan in memory as a map from parameter number to value bytes. A datagram goes through
 * handle, which checks it, walks its data area item by item and collects one reply, using
 * applyWrite for changes and appendValue for the answers. Accepted writes, setValue and advance
 * lead to refreshDerived, which recomputes the speed and the activity flags from the settings. No
 * clock runs here: simulated time moves only when advance is called.
 */
#include "simulator/fan_model.h"

#include "protocol/parameters.h"

#include <algorithm>
#include <set>

namespace talso::simulator {

namespace {

using namespace protocol;

constexpr std::uint32_t kSecondsPerDay = 24 * 3600;
constexpr std::uint32_t kRunningRpm = 1000;
// Speed per percent of boost: the default boost speed of 90 gives 2700 rpm.
constexpr std::uint32_t kRpmPerBoostPercent = 30;
// The fan reports the access-point security as these characters for items 0 to 3.
constexpr std::string_view kSecurityCharacters = "0234";

// A write to a number outside this set is answered as unsupported, even when the parameter can be
// read, as with kSpeedRpm or kDeviceId.
const std::set<std::uint8_t> kWritable{
    param::kPower,
    param::k24HoursMode,
    param::kBoost,
    param::kHumiditySensorMode,
    param::kLightSensor,
    param::kTemperatureSensor,
    param::kMotionSensor,
    param::kExternalSwitch,
    param::kHumidityThreshold,
    param::kTemperatureThreshold,
    param::kBoostSpeed,
    param::kMotionLightSpeed,
    param::kIntervalSpeed,
    param::kIntervalVentilation,
    param::kSilentMode,
    param::kSilentFrom,
    param::kSilentTo,
    param::kClock,
    param::kTurnOffDelay,
    param::kTurnOnDelay,
    param::kFactoryReset,
    param::kWifiMode,
    param::kWifiName,
    param::kWifiPassword,
    param::kWifiSecurity,
    param::kIpAssignment,
    param::kStaticIp,
    param::kNetmask,
    param::kWifiApply,
};

// Lowest byte first: 22 * 3600 is 79200, or 0x13560, and becomes 60 35 01 at width 3. The width
// must not exceed 4, since shifting a 32-bit value by 32 bits or more is undefined.
Frame littleEndian(std::uint32_t value, std::size_t width) {
    Frame bytes;
    for (std::size_t i = 0; i < width; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    return bytes;
}

// Starts at the last byte, the most significant one. An empty frame gives 0, and beyond four bytes
// only the lowest four count.
std::uint32_t readLittleEndian(const Frame& bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// Lengths must match too. The cast matters where char is signed: a character above 0x7F would
// otherwise compare as negative.
bool sameId(Bytes id, std::string_view text) {
    return std::ranges::equal(
        id, text, [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); });
}

// Builds the data area of a reply, keeping track of the page the reply is on.
class ReplyWriter {
public:
    // The marker is written only when the page changes, so a reply that stays on page 0 has none.
    // Going from page 0 to 1 and back writes it twice.
    void onPage(std::uint8_t page) {
        if (page != page_) {
            data.push_back(kMarkerPage);
            data.push_back(page);
            page_ = page;
        }
    }
    void unsupported(std::uint8_t page, std::uint8_t number) {
        onPage(page);
        data.push_back(kMarkerUnsupported);
        data.push_back(number);
    }
    Frame data;

private:
    // Starts at 0 like the page counter in handle, so both ends of the exchange assume the same
    // page until a marker says otherwise.
    std::uint8_t page_ = 0;
};

} // namespace

// The configuration has to be in place first, because factoryReset reads the ID, address, battery
// state and device type from it.
FanModel::FanModel(FanConfig config) : config_(std::move(config)) {
    factoryReset();
}

// Replaces the whole map, so anything written or set before is lost, except what is also kept in
// config_.
void FanModel::factoryReset() {
    const Frame id(config_.deviceId.begin(), config_.deviceId.end());
    const auto& ip = config_.reportAddress.octets;
    values_ = {
        {param::kPower, {1}},
        {param::kAlarm, {static_cast<std::uint8_t>(config_.lowBattery ? 1 : 0)}},
        {param::k24HoursMode, {0}},
        {param::kSpeedRpm, littleEndian(kRunningRpm, 2)},
        {param::kBoost, {0}},
        {param::kBoostTimeLeft, littleEndian(0, 3)},
        {param::kTimerActive, {0}},
        {param::kHumiditySensorActive, {0}},
        {param::kLightSensorActive, {0}},
        {param::kTemperatureSensorActive, {0}},
        {param::kMotionSensorActive, {0}},
        {param::kExternalSwitchActive, {0}},
        {param::kIntervalVentilationActive, {0}},
        {param::kSilentModeActive, {0}},
        {param::kHumiditySensorMode, {1}},
        {param::kLightSensor, {1}},
        {param::kTemperatureSensor, {0}},
        {param::kMotionSensor, {1}},
        {param::kExternalSwitch, {0}},
        {param::kHumidityThreshold, {60}},
        {param::kTemperatureThreshold, {25}},
        {param::kBoostSpeed, {90}},
        {param::kMotionLightSpeed, {50}},
        {param::kIntervalSpeed, {40}},
        {param::kIntervalVentilation, {0}},
        {param::kSilentMode, {1}},
        {param::kSilentFrom, littleEndian(22 * 3600, 3)},
        {param::kSilentTo, littleEndian(6 * 3600, 3)},
        {param::kClock, littleEndian(12 * 3600, 3)},
        {param::kTurnOffDelay, {3}},
        {param::kTurnOnDelay, {0}},
        {param::kFactoryReset, {0}},
        {param::kHumidity, {45}},
        {param::kTemperature, {22}},
        {param::kDeviceId, id},
        {param::kFirmware, {1, 5, 5, 3, 0xE1, 0x07}},
        {param::kWifiMode, {2}},
        {param::kWifiName, {'H', 'o', 'm', 'e'}},
        {param::kWifiPassword, {'1', '2', '3', '4', '5', '6', '7', '8'}},
        {param::kWifiSecurity, {'3'}},
        {param::kWifiUnused, {0}},
        {param::kIpAssignment, {1}},
        {param::kStaticIp, {192, 168, 4, 1}},
        {param::kNetmask, {255, 255, 255, 0}},
        {param::kWifiApply, {0}},
        {param::kCurrentIp, Frame(ip.begin(), ip.end())},
        {param::kDeviceType, littleEndian(config_.deviceType, 2)},
    };
    // With these defaults the fan runs at 1000 rpm and silent mode is inactive, as noon lies
    // outside 22:00 to 06:00.
    refreshDerived();
}

void FanModel::setReportAddress(const Ipv4& address) {
    // Kept in the configuration as well as in the map, so that the address survives a later
    // factory reset. setLowBattery does the same for the alarm.
    config_.reportAddress = address;
    values_[param::kCurrentIp] = Frame(address.octets.begin(), address.octets.end());
}

std::optional<Frame> FanModel::value(std::uint8_t number) const {
    const auto found = values_.find(number);
    if (found == values_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void FanModel::setLowBattery(bool low) {
    config_.lowBattery = low;
    values_[param::kAlarm] = {static_cast<std::uint8_t>(low ? 1 : 0)};
}

// Bypasses the writable set and the width checks, so read-only parameters such as the temperature
// can be set. A value that refreshDerived computes, such as kSpeedRpm, is overwritten again at
// once.
void FanModel::setValue(std::uint8_t number, Frame bytes) {
    values_[number] = std::move(bytes);
    refreshDerived();
}

// An empty result means the fan stays silent. That happens for a malformed frame, a wrong
// checksum, another fan's ID, an unknown function, or data that yields no answer.
std::optional<Frame> FanModel::handle(Bytes datagram) {
    const auto view = parseFrame(datagram);
    if (!view || !std::ranges::equal(frameChecksum(view->body), view->checksum)) {
        return std::nullopt;
    }
    // The default ID is accepted besides the fan's own. The reply carries the configured ID in
    // either case, so the sender learns which fan answered.
    if (!sameId(view->deviceId, config_.deviceId) && !sameId(view->deviceId, kDefaultDeviceId)) {
        return std::nullopt;
    }
    // One flag is enough, as both write functions are handled alike and each write is answered
    // with the resulting value.
    bool reading = view->function == kFunctionRead;
    if (!reading && view->function != kFunctionWrite && view->function != kFunctionWriteThenRead) {
        return std::nullopt;
    }

    ReplyWriter reply;
    const Bytes data = view->data;
    std::uint8_t page = 0;
    std::size_t pos = 0;
    while (pos < data.size()) {
        const std::uint8_t byte = data[pos];
        // A marker in the last position lacks its argument. Parsing stops, but the items handled
        // before it are still answered.
        if ((byte == kMarkerPage || byte == kMarkerFunction) && pos + 1 >= data.size()) {
            break;
        }
        if (byte == kMarkerPage) {
            page = data[pos + 1];
            pos += 2;
            continue;
        }
        if (byte == kMarkerFunction) {
            const std::uint8_t function = data[pos + 1];
            if (function != kFunctionRead && function != kFunctionWrite &&
                function != kFunctionWriteThenRead) {
                break;
            }
            // The new function applies to the items that follow, so one datagram can mix reads and
            // writes.
            reading = function == kFunctionRead;
            pos += 2;
            continue;
        }
        if (reading) {
            // Only page 0 has parameters here; a number on another page is reported as unsupported
            // together with its page.
            if (page != 0 || !values_.contains(byte)) {
                reply.unsupported(page, byte);
            } else {
                reply.onPage(0);
                appendValue(reply.data, byte);
            }
            ++pos;
            continue;
        }
        // A write: number and one byte, or FE size number and that many bytes.
        std::size_t size = 1;
        if (byte == kMarkerSize) {
            // The marker, the size and the number must all be present. After the skip below, pos
            // stands on the number, just as in the short form.
            if (pos + 2 >= data.size()) {
                break;
            }
            size = data[pos + 1];
            pos += 2;
        }
        // pos is still inside the data at this point, so the unsigned subtraction cannot wrap. A
        // value cut short ends the parsing before anything is written.
        if (data.size() - pos - 1 < size) {
            break;
        }
        const std::uint8_t number = data[pos];
        const Bytes value = data.subspan(pos + 1, size);
        // Moved on before the write is tried, so a refused item is skipped whole and the next one
        // is still read correctly.
        pos += 1 + size;
        if (page == 0 && applyWrite(number, value)) {
            reply.onPage(0);
            // Answers with what is stored, which can differ from what was sent: security item 1
            // comes back as the character '2'.
            appendValue(reply.data, number);
        } else {
            reply.unsupported(page, number);
        }
    }
    if (reply.data.empty()) {
        return std::nullopt;
    }
    return buildFrame(kFunctionResponse, reply.data, 0, config_.deviceId, {});
}

// True means the parameter is answered with its value, not that it changed. False makes handle
// report it as unsupported.
bool FanModel::applyWrite(std::uint8_t number, Bytes value) {
    if (!kWritable.contains(number)) {
        return false;
    }
    const auto encoding = encodingOf(number);
    const auto width = encoding ? fixedWidth(*encoding) : std::nullopt;
    // Parameters without a fixed width pass this check at any length.
    if (width && value.size() != *width) {
        return false;
    }
    Frame stored(value.begin(), value.end());
    switch (number) {
    case param::kWifiSecurity:
        // Written as the item number, reported as its character.
        if (value[0] >= kSecurityCharacters.size()) {
            return false;
        }
        // Item 3, for example, is stored as '4', the fourth character of the table.
        stored = {static_cast<std::uint8_t>(kSecurityCharacters[value[0]])};
        break;
    case param::kSilentFrom:
    case param::kSilentTo:
    case param::kClock:
        // Three bytes can hold far more than a day. The last accepted time is 86399, or 23:59:59;
        // 86400 is refused.
        if (readLittleEndian(stored) >= kSecondsPerDay) {
            return false;
        }
        break;
    case param::kFactoryReset:
        // Returns without reaching the store at the end, which would put the written byte into the
        // freshly rebuilt map. The answer therefore shows kFactoryReset as 0.
        factoryReset();
        return true;
    case param::kBoost:
        // Boost runs only while the fan does: a stopped fan answers that it is still off.
        if (value[0] != 0 && firstByte(param::kPower) == 0) {
            return true;
        }
        // Each accepted non-zero write starts the full time again, even if boost is already
        // running; zero clears it.
        values_[param::kBoostTimeLeft] = littleEndian(value[0] ? config_.boostSeconds : 0, 3);
        break;
    case param::kPower:
        // Switching off ends boost as well, so the fan does not resume it when switched on again.
        if (value[0] == 0) {
            values_[param::kBoost] = {0};
            values_[param::kBoostTimeLeft] = littleEndian(0, 3);
        }
        break;
    default:
        break;
    }
    values_[number] = std::move(stored);
    // Must follow the store, because the derived values are computed from the map.
    refreshDerived();
    return true;
}

// The number must be in the map, since at throws otherwise; handle checks this for reads. A speed
// of 1000 rpm is written as size marker, 02, number, E8 03, while a single byte is just number and
// value.
void FanModel::appendValue(Frame& reply, std::uint8_t number) const {
    const Frame& bytes = values_.at(number);
    const auto encoding = encodingOf(number);
    // Text keeps the size form even at one character, so its layout does not depend on its length.
    const bool plainByte = bytes.size() == 1 && encoding != Encoding::Text;
    if (!plainByte) {
        reply.push_back(kMarkerSize);
        // The size field is one byte, so longer values are cut to 255 bytes here and in the copy
        // below.
        reply.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(bytes.size(), 0xFF)));
    }
    reply.push_back(number);
    reply.insert(reply.end(), bytes.begin(),
                 bytes.begin() +
                     static_cast<std::ptrdiff_t>(std::min<std::size_t>(bytes.size(), 0xFF)));
}

void FanModel::advance(std::uint32_t seconds) {
    const auto clock = number(param::kClock);
    // Reducing the seconds first keeps the sum from overflowing. At 23:59:50, 20 seconds more make
    // 86390 + 20 = 86410, which wraps to 10.
    values_[param::kClock] = littleEndian((clock + seconds % kSecondsPerDay) % kSecondsPerDay, 3);
    if (firstByte(param::kBoost) == 1) {
        const auto left = number(param::kBoostTimeLeft);
        // Uses the full number of seconds, not the reduced one. The comparison prevents an
        // unsigned wrap: 10 seconds left minus 15 gives 0.
        const auto remaining = left > seconds ? left - seconds : 0;
        values_[param::kBoostTimeLeft] = littleEndian(remaining, 3);
        if (remaining == 0) {
            // Clearing the setting lets the refresh below bring the speed back to the normal 1000
            // rpm.
            values_[param::kBoost] = {0};
        }
    }
    refreshDerived();
}

// A missing parameter and an empty value both count as 0, so callers need no check of their own.
std::uint8_t FanModel::firstByte(std::uint8_t number) const {
    const auto found = values_.find(number);
    return found == values_.end() || found->second.empty() ? 0 : found->second.front();
}

std::uint32_t FanModel::number(std::uint8_t parameter) const {
    const auto found = values_.find(parameter);
    return found == values_.end() ? 0 : readLittleEndian(found->second);
}

// Values the fan works out itself from its settings.
void FanModel::refreshDerived() {
    // Only the value 1 counts as on, here and for the other switches below.
    const bool running = firstByte(param::kPower) == 1;
    const bool boosting = running && firstByte(param::kBoost) == 1;
    const auto rpm = !running   ? 0u
                     : boosting ? firstByte(param::kBoostSpeed) * kRpmPerBoostPercent
                                : kRunningRpm;
    values_[param::kSpeedRpm] = littleEndian(rpm, 2);
    values_[param::kTimerActive] = {static_cast<std::uint8_t>(boosting ? 1 : 0)};

    const auto now = number(param::kClock);
    const auto from = number(param::kSilentFrom);
    const auto to = number(param::kSilentTo);
    // A period whose start is later than its end runs over midnight. With 22:00 to 06:00, 23:00
    // passes the first test and 05:00 the second, while noon fails both. Equal times give an empty
    // period.
    const bool inPeriod = from <= to ? (now >= from && now < to) : (now >= from || now < to);
    const bool silent = running && firstByte(param::kSilentMode) == 1 && inPeriod;
    values_[param::kSilentModeActive] = {static_cast<std::uint8_t>(silent ? 1 : 0)};
    // Follows the setting and the power alone; no interval timing is simulated.
    const bool interval = running && firstByte(param::kIntervalVentilation) == 1;
    values_[param::kIntervalVentilationActive] = {static_cast<std::uint8_t>(interval ? 1 : 0)};
}

} // namespace talso::simulator
