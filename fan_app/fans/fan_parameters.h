#pragma once

#include "protocol/frame.h"
#include "protocol/walk.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace talso::fans {

// How a parameter reads to a person and how a value for it is typed.
enum class Kind { OnOff, Number, Alarm, Duration, TimeHm, TimeHms, Choice, Ip, Text, Firmware };

struct Choice {
    std::uint8_t raw;
    const char* label;
    // Another word a write takes for the same value.
    const char* alias = nullptr;
};

struct FanParameter {
    const char* name;
    std::uint8_t number;
    Kind kind;
    const char* unit = "";
    // Writes: function 0 for a parameter the companion only reads.
    std::uint8_t writeFunction = 0;
    int min = 0;
    int max = 255;
    std::span<const Choice> choices = {};
};

// Every parameter the companion reads or writes, in dictionary order.
std::span<const FanParameter> parameters();
// By name, or by number written as 0x.. or decimal.
const FanParameter* findParameter(const QString& nameOrNumber);
const FanParameter* findParameter(std::uint8_t number);

// The value of `item` for a person ("on", "22:00", "45 %") and for a JSON document.
QString valueText(const FanParameter& parameter, const protocol::Item& item);
QJsonValue valueJson(const FanParameter& parameter, const protocol::Item& item);
// Items of a response by parameter number, the last one of each number.
std::map<std::uint8_t, protocol::Item> itemsByNumber(const protocol::Frame& reply);
// The JSON document of `numbers` (status --json): each one that `items` holds, by name.
QJsonObject valuesJson(std::span<const std::uint8_t> numbers,
                       const std::map<std::uint8_t, protocol::Item>& items);

// The JSON type of a parameter's value, for the help text ("boolean", "number (rpm)", ...).
QString jsonTypeDescription(const FanParameter& parameter);
// What a write of the parameter takes, for the help text ("40 to 80 (%)", "on, off, ...").
QString writeFormDescription(const FanParameter& parameter);
// The raw value an item carries, for comparing a read-back with what was written.
std::optional<std::uint32_t> rawValue(const FanParameter& parameter, const protocol::Item& item);

// The write item for a typed value, and the raw value the fan should then report; nothing
// when the value does not suit the parameter (`problem` says why).
struct WriteItem {
    protocol::Frame data;
    std::uint32_t expected = 0;
};
std::optional<WriteItem> buildWrite(const FanParameter& parameter, const QString& value,
                                    QString& problem);
// The complete write frame for `parameter` to the fan `deviceId`, with the read-back items
// the window sends along with it.
protocol::Frame writeFrame(const FanParameter& parameter, const WriteItem& write,
                           std::string_view deviceId);

} // namespace talso::fans
