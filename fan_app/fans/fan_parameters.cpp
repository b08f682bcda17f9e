/*
 * Describes the fan's parameters in one constant table and converts their values both ways. For
 * reading, itemsByNumber() sorts a reply by parameter number, findParameter() gives the table row,
 * and valueText() or valueJson() renders the item. For writing, buildWrite() checks the user's
 * text and returns the encoded bytes with the raw value they carry, and writeFrame() turns those
 * into a frame. The row's Kind decides how a value is decoded, shown and accepted, so a new
 * parameter of a known kind needs little more than a row, while a new kind needs a case in the
 * switches below.
 */
#include "fans/fan_parameters.h"

#include "protocol/parameters.h"
#include "protocol/time_of_day.h"
#include "protocol/values.h"

#include <QJsonObject>

#include <array>
#include <string_view>

namespace talso::fans {

namespace {

using namespace protocol;

// Each entry holds the raw byte, the label that is printed and, in places, an alias that is
// accepted as input but never printed as a value.
constexpr std::array<Choice, 3> HumidityModes{
    {{0, "disabled"}, {1, "auto", "automatic"}, {2, "manual"}}};
// The raw byte is a code, not the minutes: 3 means 15 minutes here, and 1 means 2 minutes in the
// list below. The labels must stay whole numbers, because valueJson() converts them with toInt().
constexpr std::array<Choice, 4> TurnOffDelays{{{2, "5"}, {3, "15"}, {4, "30"}, {6, "60"}}};
constexpr std::array<Choice, 3> TurnOnDelays{{{0, "0"}, {1, "2"}, {2, "5"}}};
constexpr std::array<Choice, 2> WifiModes{{{1, "client"}, {2, "access point"}}};
// The fan reports the security as ASCII digits.
constexpr std::array<Choice, 4> Securities{
    {{'0', "Open"}, {'2', "WPA PSK"}, {'3', "WPA2 PSK"}, {'4', "WPA/WPA2 PSK"}}};
constexpr std::array<Choice, 2> IpAssignments{{{0, "Static"}, {1, "DHCP"}}};

// Short names for the write function column of the table. A row with 0 there is read-only, and
// buildWrite() refuses it.
constexpr std::uint8_t W2 = kFunctionWrite;
constexpr std::uint8_t W3 = kFunctionWriteThenRead;

// The Wi-Fi settings are written only together, and the password is never shown.
const std::array<FanParameter, 40> Table{{
    {"power", param::kPower, Kind::OnOff, "", W3},
    {"alarm", param::kAlarm, Kind::Alarm},
    {"24_hours_mode", param::k24HoursMode, Kind::OnOff, "", W3},
    {"speed", param::kSpeedRpm, Kind::Number, "rpm"},
    {"boost", param::kBoost, Kind::OnOff, "", W3},
    {"boost_time_left", param::kBoostTimeLeft, Kind::Duration},
    {"timer_active", param::kTimerActive, Kind::OnOff},
    {"humidity_sensor_active", param::kHumiditySensorActive, Kind::OnOff},
    {"light_sensor_active", param::kLightSensorActive, Kind::OnOff},
    {"temperature_sensor_active", param::kTemperatureSensorActive, Kind::OnOff},
    {"motion_sensor_active", param::kMotionSensorActive, Kind::OnOff},
    {"external_switch_active", param::kExternalSwitchActive, Kind::OnOff},
    {"interval_ventilation_active", param::kIntervalVentilationActive, Kind::OnOff},
    {"silent_mode_active", param::kSilentModeActive, Kind::OnOff},
    {"humidity_sensor_mode", param::kHumiditySensorMode, Kind::Choice, "", W3, 0, 2, HumidityModes},
    {"light_sensor", param::kLightSensor, Kind::OnOff, "", W3},
    {"temperature_sensor", param::kTemperatureSensor, Kind::OnOff, "", W3},
    {"motion_sensor", param::kMotionSensor, Kind::OnOff, "", W3},
    {"external_switch", param::kExternalSwitch, Kind::OnOff, "", W3},
    {"humidity_threshold", param::kHumidityThreshold, Kind::Number, "%", W2, 40, 80},
    {"temperature_threshold", param::kTemperatureThreshold, Kind::Number, "°C", W2, 18, 36},
    {"boost_speed", param::kBoostSpeed, Kind::Number, "%", W2, 70, 100},
    {"motion_light_speed", param::kMotionLightSpeed, Kind::Number, "%", W2, 30, 70},
    {"interval_speed", param::kIntervalSpeed, Kind::Number, "%", W2, 30, 100},
    {"interval_ventilation", param::kIntervalVentilation, Kind::OnOff, "", W3},
    {"silent_mode", param::kSilentMode, Kind::OnOff, "", W3},
    {"silent_from", param::kSilentFrom, Kind::TimeHm, "", W3},
    {"silent_to", param::kSilentTo, Kind::TimeHm, "", W3},
    {"clock", param::kClock, Kind::TimeHms, "", W3},
    {"turn_off_delay", param::kTurnOffDelay, Kind::Choice, "min", W3, 0, 255, TurnOffDelays},
    {"turn_on_delay", param::kTurnOnDelay, Kind::Choice, "min", W3, 0, 255, TurnOnDelays},
    {"humidity", param::kHumidity, Kind::Number, "%"},
    {"temperature", param::kTemperature, Kind::Number, "°C"},
    {"firmware", param::kFirmware, Kind::Firmware},
    {"wifi_mode", param::kWifiMode, Kind::Choice, "", 0, 0, 255, WifiModes},
    {"wifi_name", param::kWifiName, Kind::Text},
    {"wifi_security", param::kWifiSecurity, Kind::Choice, "", 0, 0, 255, Securities},
    {"ip_assignment", param::kIpAssignment, Kind::Choice, "", 0, 0, 255, IpAssignments},
    {"static_ip", param::kStaticIp, Kind::Ip},
    {"current_ip", param::kCurrentIp, Kind::Ip},
}};

// Gives the raw number behind an item, or nothing when its bytes cannot be decoded or the kind has
// no single number. Callers must handle addresses, texts and firmware themselves.
std::optional<std::uint32_t> decode(const FanParameter& p, const Item& item) {
    switch (p.kind) {
    case Kind::Number:
        // The speed is the one Number read as a word; the others are single bytes.
        if (p.number == param::kSpeedRpm)
            return decodeWord(item.following);
        return decodeByte(item.following);
    case Kind::OnOff:
    case Kind::Alarm:
    case Kind::Choice:
        return decodeByte(item.following);
    case Kind::Duration:
        return decodeSecs(item.following);
    case Kind::TimeHm:
    case Kind::TimeHms:
        return decodeTime(item.following);
    case Kind::Ip:
    case Kind::Text:
    case Kind::Firmware:
        return std::nullopt;
    }
    return std::nullopt;
}

// Null for a raw value outside the list. Callers have to test for it, since the fan may report a
// code the table does not know.
const char* choiceLabel(const FanParameter& p, std::uint32_t raw) {
    for (const Choice& choice : p.choices)
        if (choice.raw == raw)
            return choice.label;
    return nullptr;
}

// Puts a space between the two, as in "45 %". The unit is read as UTF-8 because of the degree sign
// in "°C".
QString withUnit(const FanParameter& p, const QString& value) {
    const QString unit = QString::fromUtf8(p.unit);
    return unit.isEmpty() ? value : QStringLiteral("%1 %2").arg(value, unit);
}

// The unit text is what marks a delay. Changing "min" in the table would also change the JSON type
// of the delays and the words accepted for them.
bool minutes(const FanParameter& p) {
    return std::string_view(p.unit) == "min";
}

// The words `set` takes: those the command line and its JSON print, in any case.
std::optional<bool> onOff(const QString& value) {
    for (const char* word : {"on", "true", "1"})
        if (value.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    for (const char* word : {"off", "false", "0"})
        if (value.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return false;
    // Any other word, empty text included, is neither on nor off. It must not pass for off, so
    // buildWrite() reports it as a problem.
    return std::nullopt;
}

// A delay goes by its minutes, alone as in JSON or with the unit as in the text ("5 min").
bool takes(const FanParameter& p, const Choice& choice, const QString& value) {
    // Compared exactly, unlike on and off: "auto" and "5 min" match, "Auto" and "5min" do not.
    const QString label = QString::fromUtf8(choice.label);
    return value == label || (choice.alias && value == QLatin1String(choice.alias)) ||
           (minutes(p) && value == withUnit(p, label));
}

// For humidity_sensor_mode this gives "disabled, auto (or automatic), manual".
QString choiceList(const FanParameter& p) {
    QStringList labels;
    for (const Choice& choice : p.choices)
        labels << (choice.alias ? QStringLiteral("%1 (or %2)")
                                      .arg(QLatin1String(choice.label), QLatin1String(choice.alias))
                                : QString::fromUtf8(choice.label));
    return labels.join(QStringLiteral(", "));
}

QString printable(Bytes bytes) {
    QString text;
    for (std::uint8_t byte : bytes)
        text += byte >= 0x20 && byte < 0x7F ? QChar(byte) : QChar(u'?');
    return text;
}

} // namespace

// The view points into the constant table, so it stays valid for the whole run and keeps the order
// of the rows.
std::span<const FanParameter> parameters() {
    return Table;
}

// The pointer leads into the table and is not to be freed; null means that no row has this number.
const FanParameter* findParameter(std::uint8_t number) {
    for (const FanParameter& p : Table)
        if (p.number == number)
            return &p;
    return nullptr;
}

const FanParameter* findParameter(const QString& nameOrNumber) {
    // Names go first and must match exactly, case included. Only then is the text tried as a
    // number.
    for (const FanParameter& p : Table)
        if (nameOrNumber == QLatin1String(p.name))
            return &p;
    bool ok = false;
    // Base 0 takes the base from the prefix: "26" and "0x1A" name the same parameter, while "010"
    // is octal and means 8.
    const uint number = nameOrNumber.toUInt(&ok, 0);
    // The range is checked before the cast, or 256 would turn into parameter 0.
    return ok && number <= 0xFF ? findParameter(static_cast<std::uint8_t>(number)) : nullptr;
}

std::optional<std::uint32_t> rawValue(const FanParameter& parameter, const Item& item) {
    return decode(parameter, item);
}

// Always gives something to print: "?" when the bytes cannot be decoded, and "unknown (5)" for a
// code 5 that has no label. The first switch deals with the kinds for which decode() has no
// number, the second with the rest.
QString valueText(const FanParameter& p, const Item& item) {
    switch (p.kind) {
    case Kind::Ip:
        if (const auto ip = decodeIp(item.following))
            return QString::fromStdString(ip->toString());
        return QStringLiteral("?");
    case Kind::Text:
        // A text is taken from the item's value, whereas the numeric kinds are decoded from its
        // following bytes.
        return printable(item.value);
    case Kind::Firmware:
        if (const auto fw = decodeFw(item.following))
            return QStringLiteral("%1 (%2)").arg(QString::fromStdString(formatFirmwareVersion(*fw)),
                                                 QString::fromStdString(formatFirmwareDate(*fw)));
        return QStringLiteral("?");
    default:
        break;
    }
    const auto raw = decode(p, item);
    if (!raw)
        return QStringLiteral("?");
    switch (p.kind) {
    case Kind::OnOff:
        // Any value other than 0 counts as on, here and in the JSON.
        return *raw == 0 ? QStringLiteral("off") : QStringLiteral("on");
    case Kind::Alarm:
        return *raw == 0 ? QStringLiteral("none") : QStringLiteral("alarm");
    case Kind::Duration:
        return QString::fromStdString(formatMinutesSeconds(*raw));
    case Kind::TimeHm:
        return QString::fromStdString(formatHoursMinutes(*raw));
    case Kind::TimeHms:
        return QString::fromStdString(formatHoursMinutesSeconds(*raw));
    case Kind::Choice:
        if (const char* label = choiceLabel(p, *raw))
            return withUnit(p, QString::fromUtf8(label));
        return QStringLiteral("unknown (%1)").arg(*raw);
    default:
        return withUnit(p, QString::number(*raw));
    }
}

// Gives typed values where valueText() gives words: booleans, numbers without their unit, and null
// where a number, a choice or the firmware cannot be told. jsonTypeDescription() describes these
// forms to the user, so the two have to change together.
QJsonValue valueJson(const FanParameter& p, const Item& item) {
    // Handled before decode(), which returns nothing for firmware and would make every version
    // null.
    if (p.kind == Kind::Firmware) {
        const auto fw = decodeFw(item.following);
        if (!fw)
            return QJsonValue();
        return QJsonObject{
            {QStringLiteral("version"), QString::fromStdString(formatFirmwareVersion(*fw))},
            {QStringLiteral("date"), QString::fromStdString(formatFirmwareDate(*fw))}};
    }
    const auto raw = decode(p, item);
    switch (p.kind) {
    case Kind::OnOff:
    case Kind::Alarm:
        return raw ? QJsonValue(*raw != 0) : QJsonValue();
    case Kind::Number:
    case Kind::Duration:
        return raw ? QJsonValue(static_cast<qint64>(*raw)) : QJsonValue();
    case Kind::TimeHm:
    case Kind::TimeHms:
        if (!raw)
            return QJsonValue();
        // The raw value is in seconds: 81000 gives hour 22 and minute 1350 % 60 = 30, so "22:30".
        // Odd seconds are dropped, and a full 86400 wraps to "00:00".
        return QStringLiteral("%1:%2")
            .arg((*raw / 3600) % 24, 2, 10, QLatin1Char('0'))
            .arg((*raw / 60) % 60, 2, 10, QLatin1Char('0'));
    case Kind::Choice:
        if (raw)
            if (const char* label = choiceLabel(p, *raw)) {
                // The delays are chosen by their minutes: those labels are numbers.
                if (minutes(p))
                    return QString::fromUtf8(label).toInt();
                return QString::fromUtf8(label);
            }
        // Reached both when the byte cannot be decoded and when its code has no label.
        return QJsonValue();
    default:
        // Addresses and texts are the same strings in JSON as in the text output.
        return valueText(p, item);
    }
}

std::map<std::uint8_t, Item> itemsByNumber(const Frame& reply) {
    std::map<std::uint8_t, Item> items;
    for (const Item& item : walkFrame({reply.data(), reply.size()}).items)
        if (item.number <= 0xFF)
            items[static_cast<std::uint8_t>(item.number)] = item;
    return items;
}

QJsonObject valuesJson(std::span<const std::uint8_t> numbers,
                       const std::map<std::uint8_t, Item>& items) {
    QJsonObject document;
    for (std::uint8_t number : numbers) {
        const FanParameter* p = findParameter(number);
        const auto found = items.find(number);
        // A number that is not in the table or not in the reply leaves no key at all, which a
        // reader can tell from null, the sign of a value that could not be understood. QJsonObject
        // sorts its keys, so the order of the numbers does not show in the output.
        if (p && found != items.end())
            document.insert(QLatin1String(p->name), valueJson(*p, found->second));
    }
    return document;
}

QString jsonTypeDescription(const FanParameter& p) {
    switch (p.kind) {
    case Kind::OnOff:
        return QStringLiteral("true or false");
    case Kind::Alarm:
        return QStringLiteral("true while an alarm is on");
    case Kind::Number:
        return p.number == param::kSpeedRpm
                   ? QStringLiteral("number (rpm)")
                   : QStringLiteral("number (%1)").arg(QString::fromUtf8(p.unit));
    case Kind::Duration:
        return QStringLiteral("number (seconds)");
    case Kind::TimeHm:
    case Kind::TimeHms:
        return QStringLiteral("\"HH:MM\"");
    case Kind::Choice: {
        QStringList labels;
        // Aliases are left out because the JSON prints labels only; turn_on_delay gives "number of
        // minutes (0, 2, 5)".
        for (const Choice& choice : p.choices)
            labels << QString::fromUtf8(choice.label);
        return QStringLiteral("%1 (%2)").arg(minutes(p) ? QStringLiteral("number of minutes")
                                                        : QStringLiteral("string"),
                                             labels.join(QStringLiteral(", ")));
    }
    case Kind::Firmware:
        return QStringLiteral("{\"version\": \"1.2\", \"date\": \"DD/MM/YYYY\"}");
    case Kind::Ip:
        return QStringLiteral("\"a.b.c.d\"");
    case Kind::Text:
        return QStringLiteral("string");
    }
    return QStringLiteral("string");
}

// Tells the user what buildWrite() accepts, so a change to one belongs in the other. It goes by
// the kind and does not look at the write function, which makes it meant for parameters that can
// be written.
QString writeFormDescription(const FanParameter& p) {
    switch (p.kind) {
    case Kind::OnOff:
        // The running fan is a condition told to the user; buildWrite() accepts "on" for boost
        // without checking it.
        return p.number == param::kBoost ? QStringLiteral("on or off (or true or false); on only "
                                                          "while the fan runs")
                                         : QStringLiteral("on or off (or true or false)");
    case Kind::Number:
        // For humidity_threshold this reads "40 to 80 (%)", and both ends are allowed.
        return QStringLiteral("%1 to %2 (%3)").arg(p.min).arg(p.max).arg(QString::fromUtf8(p.unit));
    case Kind::Choice:
        return minutes(p) ? QStringLiteral("%1 (minutes, also as \"5 min\")").arg(choiceList(p))
                          : choiceList(p);
    case Kind::TimeHm:
    case Kind::TimeHms:
        return QStringLiteral("HH:MM or HH:MM:SS (the seconds are dropped)");
    default:
        return QStringLiteral("nothing: it is only read");
    }
}

// On success problem is left as it was; whenever nothing is returned it holds a sentence that
// names the parameter, ready to show.
std::optional<WriteItem> buildWrite(const FanParameter& p, const QString& value, QString& problem) {
    // Tested before the kind, because timer_active and others are of a writable kind but can only
    // be read: "on" would otherwise pass for them.
    if (p.writeFunction == 0) {
        problem = QStringLiteral("%1 cannot be written").arg(QLatin1String(p.name));
        return std::nullopt;
    }
    switch (p.kind) {
    case Kind::OnOff:
        if (const std::optional<bool> on = onOff(value))
            return WriteItem{encodeByte(p.number, *on ? 1 : 0), *on ? 1u : 0u};
        problem =
            QStringLiteral("%1 takes on or off (or true or false)").arg(QLatin1String(p.name));
        return std::nullopt;
    case Kind::Number: {
        bool ok = false;
        const int number = value.toInt(&ok);
        // Text such as "50.5", "50%" or nothing at all fails the conversion. The limits are
        // inclusive, so temperature_threshold takes 36 and refuses 37. They also guard the cast to
        // one byte below, where 300 would become 44, so a writable row needs limits within 0 to
        // 255.
        if (!ok || number < p.min || number > p.max) {
            problem = QStringLiteral("%1 takes a whole number from %2 to %3")
                          .arg(QLatin1String(p.name))
                          .arg(p.min)
                          .arg(p.max);
            return std::nullopt;
        }
        return WriteItem{encodeByte(p.number, static_cast<std::uint8_t>(number)),
                         static_cast<std::uint32_t>(number)};
    }
    case Kind::Choice:
        // What is sent is the code of the matching entry, not the number typed: "15" for
        // turn_off_delay writes 3, and 3 is also the raw value returned.
        for (const Choice& choice : p.choices)
            if (takes(p, choice, value))
                return WriteItem{encodeByte(p.number, choice.raw), choice.raw};
        problem = QStringLiteral("%1 takes one of: %2").arg(QLatin1String(p.name), choiceList(p));
        return std::nullopt;
    case Kind::TimeHm:
    case Kind::TimeHms:
        if (const auto time = parseTimeOfDay(value.toStdString())) {
            // The seconds returned are the ones actually encoded, not the ones typed: 22:00 gives
            // 22 * 3600 = 79200. A later comparison with the fan's value must use these.
            const std::uint32_t seconds = writtenSecondsOfDay(*time);
            return WriteItem{encodeTime(p.number, seconds), seconds};
        }
        problem = QStringLiteral("%1 takes a time of day such as 22:00 or 22:00:00")
                      .arg(QLatin1String(p.name));
        return std::nullopt;
    // Refuses durations, addresses, texts and the like even if their row were given a write
    // function, since no encoding for them exists here.
    default:
        problem = QStringLiteral("%1 cannot be written").arg(QLatin1String(p.name));
        return std::nullopt;
    }
}

// Expects a parameter that buildWrite() has accepted: the row's write function goes into the frame
// unchecked, and 0 would not be a write.
Frame writeFrame(const FanParameter& p, const WriteItem& write, std::string_view deviceId) {
    // Works on a copy, so the bytes added for boost do not end up in the caller's WriteItem.
    Frame data = write.data;
    if (p.number == param::kBoost) {
        // As the window does: read back the boost time and the timer icon at once.
        const std::uint8_t readBack[] = {kMarkerFunction, kFunctionRead, param::kBoostTimeLeft,
                                         param::kTimerActive};
        // The marker and the read function come before the two parameter numbers, and all four
        // bytes follow the write, so one datagram carries both the write and the read.
        data.insert(data.end(), std::begin(readBack), std::end(readBack));
    }
    return buildFrame(p.writeFunction, data, 0, deviceId, {});
}

} // namespace talso::fans
