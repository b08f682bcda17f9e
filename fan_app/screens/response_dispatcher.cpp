#include "screens/response_dispatcher.h"

#include "protocol/parameters.h"
#include "protocol/time_of_day.h"
#include "protocol/values.h"
#include "screens/home_page.h"
#include "texts/messages.h"
#include "screens/modes_page.h"
#include "screens/screen_state.h"
#include "screens/sensors_page.h"
#include "screens/timers_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTimeEdit>

#include <optional>

namespace talso::screens {

namespace p = protocol::param;

namespace {


const QString kPercent = QStringLiteral(" %");
const QString kThresholdDegrees = QStringLiteral(" \u00BA\u0421");
const QString kRoomDegrees = QStringLiteral(" \u00B0C");

// An item whose value is shorter than its parameter needs: the rest of the frame is dropped.
struct MalformedItem {};

template <typename T> T Need(std::optional<T> value) {
    if (!value)
        throw MalformedItem{};
    return *value;
}

std::uint8_t FirstByte(protocol::Bytes following) {
    return Need(protocol::DecodeByte(following));
}

QString FrameText(protocol::Bytes bytes) {
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()),
                               static_cast<qsizetype>(bytes.size()));
}

// Parameters whose controls the user may be changing right now.
bool SkippedWhileEditing(std::uint8_t number) {
    switch (number) {
    case p::kPower:
    case p::k24HoursMode:
    case p::kHumiditySensorMode:
    case p::kLightSensor:
    case p::kTemperatureSensor:
    case p::kMotionSensor:
    case p::kExternalSwitch:
    case p::kHumidityThreshold:
    case p::kTemperatureThreshold:
    case p::kBoostSpeed:
    case p::kMotionLightSpeed:
    case p::kIntervalSpeed:
    case p::kIntervalVentilation:
    case p::kSilentMode:
    case p::kSilentFrom:
    case p::kSilentTo:
    case p::kClock:
    case p::kTurnOffDelay:
    case p::kTurnOnDelay:
        return true;
    default:
        return false;
    }
}

// Parameters that prove nothing about the selected fan's link.
bool CountsAsLink(std::uint16_t number) {
    return number != p::kCurrentIp && number != p::kDeviceId && number != p::kDeviceType;
}

HomePage::Status StatusFor(std::uint8_t number) {
    switch (number) {
    case p::kTimerActive:
        return HomePage::AnyTimer;
    case p::kHumiditySensorActive:
        return HomePage::Humidity;
    case p::kLightSensorActive:
        return HomePage::Light;
    case p::kTemperatureSensorActive:
        return HomePage::Temperature;
    case p::kMotionSensorActive:
        return HomePage::Motion;
    case p::kExternalSwitchActive:
        return HomePage::ExternalSwitch;
    case p::kIntervalVentilationActive:
        return HomePage::IntervalVentilation;
    case p::kSilentModeActive:
        return HomePage::SilentMode;
    default:
        return HomePage::StatusCount;
    }
}

void CheckFrom(QCheckBox* box, std::uint8_t b1) {
    if (box)
        box->setChecked(b1 != 0);
}

void CheckOneOf(std::uint8_t b1,
                std::initializer_list<std::pair<std::uint8_t, QRadioButton*>> map) {
    for (const auto& [value, button] : map)
        if (value == b1 && button)
            button->setChecked(true);
}

void ShowTime(QTimeEdit* editor, std::uint32_t secondsOfDay) {
    if (!editor)
        return;
    const int seconds = static_cast<int>(secondsOfDay % 86400);
    editor->setTime(QTime(seconds / 3600, seconds / 60 % 60, seconds % 60));
}

} // namespace

ResponseDispatcher::ResponseDispatcher(DispatchTargets targets, const link::LinkStatus& link,
                                       ScreenState& state, TextLookup text)
    : targets_(std::move(targets)), link_(link), state_(state), text_(std::move(text)) {}

link::ReplyContent ResponseDispatcher::Dispatch(const protocol::Frame& frame) {
    link::ReplyContent reply;
    protocol::DataAreaWalk walk(frame);
    try {
        while (std::optional<protocol::Item> item = walk.Next()) {
            reply.anyParameter = true;
            if (CountsAsLink(item->number)) {
                if (targets_.Rectangle_No_connection)
                    targets_.Rectangle_No_connection->hide();
                reply.ordinaryParameter = true;
            }
            if (item->number == p::kEndOfItems)
                break;
            ApplyItem(*item);
        }
    } catch (const MalformedItem&) {
        return reply;
    }
    // A value cut off by the end of the datagram is handled like a malformed item.
    if (walk.end() == protocol::WalkEnd::ValuePastEnd ||
        walk.end() == protocol::WalkEnd::MalformedFrame)
        return reply;
    EndOfWalk();
    return reply;
}

void ResponseDispatcher::ApplyItem(const protocol::Item& item) {
    // The application knows no parameter beyond page 0.
    if (item.number > 0xFF)
        return;
    const auto number = static_cast<std::uint8_t>(item.number);
    if (state_.UserEditing == 1 && SkippedWhileEditing(number))
        return;
    if (ApplyHomeItem(number, item.following))
        return;
    if (ApplySettingsItem(number, item.following))
        return;
    ApplyWifiItem(number, item);
}

bool ResponseDispatcher::ApplyHomeItem(std::uint8_t number, protocol::Bytes following) {
    HomePage* home = targets_.home;
    switch (number) {
    case p::kPower: {
        const std::uint8_t b1 = FirstByte(following);
        state_.PowerState = b1;
        if (home && b1 <= 1)
            home->ShowPower(b1 == 1);
        return true;
    }
    case p::kAlarm:
        if (const std::uint8_t b1 = FirstByte(following); home)
            home->status(HomePage::Alarm).Show(b1 != 0);
        return true;
    case p::kSpeedRpm:
        if (const std::uint16_t rpm = Need(protocol::DecodeWord(following)); home)
            home->ShowSpeedRpm(rpm);
        return true;
    case p::kBoost:
        if (const std::uint8_t b1 = FirstByte(following); home && b1 <= 1)
            home->ShowBoost(b1 == 1);
        return true;
    case p::kBoostTimeLeft:
        if (const std::uint32_t left = Need(protocol::DecodeSecs(following)); home)
            home->ShowBoostTimeLeft(QString::fromStdString(protocol::FormatMinutesSeconds(left)));
        return true;
    case p::kHumidity:
        if (const std::uint8_t b1 = FirstByte(following); home)
            home->ShowHumidity(QString::number(b1) + kPercent);
        return true;
    case p::kTemperature:
        if (const std::uint8_t b1 = FirstByte(following); home)
            home->ShowTemperature(QString::number(b1) + kRoomDegrees);
        return true;
    default:
        break;
    }
    const HomePage::Status status = StatusFor(number);
    if (status == HomePage::StatusCount)
        return false;
    if (const std::uint8_t b1 = FirstByte(following); home && b1 <= 1)
        home->status(status).Show(b1 == 1);
    return true;
}

bool ResponseDispatcher::ApplySettingsItem(std::uint8_t number, protocol::Bytes following) {
    SensorsPage* sensors = targets_.sensors;
    ModesPage* modes = targets_.modes;
    TimersPage* timers = targets_.timers;

    auto trackBar = [&](QLabel* label, QSlider* bar, const QString& suffix) {
        const std::uint8_t b1 = FirstByte(following);
        if (!label || !bar)
            return true;
        label->setText(QString::number(b1) + suffix);
        if (bar->value() != b1) {
            state_.TrackBarSetByDevice = 1;
            bar->setValue(b1);
            // A value the bar cannot take (outside its range) moves nothing, so no change
            // handler consumes the flag; it must not swallow the user's next move.
            state_.TrackBarSetByDevice = 0;
        }
        return true;
    };
    auto time = [&](QTimeEdit* editor) {
        ShowTime(editor, Need(protocol::DecodeTime(following)));
        return true;
    };

    switch (number) {
    case p::k24HoursMode:
        CheckFrom(modes ? modes->CheckBox_24_hours_mode : nullptr, FirstByte(following));
        return true;
    case p::kHumiditySensorMode:
        if (const std::uint8_t b1 = FirstByte(following); sensors)
            CheckOneOf(b1, {{0, sensors->RadioButton_Humidity_sensor_disable},
                            {1, sensors->RadioButton_Humidity_sensor_auto},
                            {2, sensors->RadioButton_Humidity_sensor_manual}});
        return true;
    case p::kLightSensor:
        CheckFrom(sensors ? sensors->CheckBox_Light_sensor : nullptr, FirstByte(following));
        return true;
    case p::kTemperatureSensor:
        CheckFrom(sensors ? sensors->CheckBox_Temperature_sensor : nullptr, FirstByte(following));
        return true;
    case p::kMotionSensor:
        CheckFrom(sensors ? sensors->CheckBox_Motion_sensor : nullptr, FirstByte(following));
        return true;
    case p::kExternalSwitch:
        CheckFrom(sensors ? sensors->CheckBox_External_switch : nullptr, FirstByte(following));
        return true;
    case p::kHumidityThreshold:
        return trackBar(sensors ? sensors->Label_Humidity_sensor_value : nullptr,
                        sensors ? sensors->TrackBar_Humidity_sensor : nullptr, kPercent);
    case p::kTemperatureThreshold:
        return trackBar(sensors ? sensors->Label_Temperature_sensor_value : nullptr,
                        sensors ? sensors->TrackBar_Temperature_sensor : nullptr,
                        kThresholdDegrees);
    case p::kBoostSpeed:
        return trackBar(modes ? modes->Label_Boost_speed_value : nullptr,
                        modes ? modes->TrackBar_Boost_speed : nullptr, kPercent);
    case p::kMotionLightSpeed:
        return trackBar(modes ? modes->Label_Motion_light_speed_value : nullptr,
                        modes ? modes->TrackBar_Motion_light_speed : nullptr, kPercent);
    case p::kIntervalSpeed:
        return trackBar(modes ? modes->Label_Interval_speed_value : nullptr,
                        modes ? modes->TrackBar_Interval_speed : nullptr, kPercent);
    case p::kIntervalVentilation:
        CheckFrom(modes ? modes->CheckBox_Interval_speed : nullptr, FirstByte(following));
        return true;
    case p::kSilentMode:
        CheckFrom(modes ? modes->CheckBox_Silent_mode : nullptr, FirstByte(following));
        return true;
    case p::kSilentFrom:
        return time(modes ? modes->TimeEdit_Silent_mode_from : nullptr);
    case p::kSilentTo:
        return time(modes ? modes->TimeEdit_Silent_mode_to : nullptr);
    case p::kClock:
        return time(modes ? modes->TimeEdit_Silent_mode_current_time : nullptr);
    case p::kTurnOffDelay:
        if (const std::uint8_t b1 = FirstByte(following); timers)
            CheckOneOf(b1, {{2, timers->RadioButton_turn_off_delay_timer_5_min},
                            {3, timers->RadioButton_turn_off_delay_timer_15_min},
                            {4, timers->RadioButton_turn_off_delay_timer_30_min},
                            {6, timers->RadioButton_turn_off_delay_timer_60_min}});
        return true;
    case p::kTurnOnDelay:
        if (const std::uint8_t b1 = FirstByte(following); timers)
            CheckOneOf(b1, {{0, timers->RadioButton_Turn_on_delay_timer_0_min},
                            {1, timers->RadioButton_Turn_on_delay_timer_2_min},
                            {2, timers->RadioButton_Turn_on_delay_timer_5_min}});
        return true;
    default:
        return false;
    }
}

bool ResponseDispatcher::ApplyWifiItem(std::uint8_t number, const protocol::Item& item) {
    const DispatchTargets& t = targets_;
    switch (number) {
    case p::kFirmware:
        ApplyFirmware(item.following);
        return true;
    case p::kWifiMode: {
        const std::uint8_t b1 = FirstByte(item.following);
        if (b1 == 2 && t.RadioButton_wifi_mode_access)
            t.RadioButton_wifi_mode_access->setChecked(true);
        if (b1 == 1 && t.RadioButton_wifi_mode_client)
            t.RadioButton_wifi_mode_client->setChecked(true);
        if (t.endWifiReadWait)
            t.endWifiReadWait();
        return true;
    }
    case p::kWifiName:
        if (t.Edit_wifi_name) {
            const bool client =
                t.RadioButton_wifi_mode_client && t.RadioButton_wifi_mode_client->isChecked();
            t.Edit_wifi_name->setText(client ? FrameText(item.value) : QString());
        }
        return true;
    case p::kWifiPassword:
        if (t.Edit_wifi_password)
            t.Edit_wifi_password->setText(FrameText(item.value));
        return true;
    case p::kWifiSecurity: {
        const int index = QStringLiteral("0234").indexOf(QChar(FirstByte(item.following)));
        if (index >= 0 && t.ComboEdit_type_of_security)
            t.ComboEdit_type_of_security->setCurrentIndex(index);
        return true;
    }
    case p::kIpAssignment:
        if (const std::uint8_t b1 = FirstByte(item.following);
            b1 <= 1 && t.ComboEdit_type_IP_address)
            t.ComboEdit_type_IP_address->setCurrentIndex(b1);
        return true;
    case p::kStaticIp: {
        const protocol::Ipv4 address = Need(protocol::DecodeIp(item.following));
        for (std::size_t i = 0; i < t.Edit_IP.size(); ++i)
            if (t.Edit_IP[i])
                t.Edit_IP[i]->setText(QString::number(address.octets[i]));
        return true;
    }
    case p::kCurrentIp: {
        const protocol::Ipv4 address = Need(protocol::DecodeIp(item.following));
        if (t.switchHost)
            t.switchHost(QString::fromStdString(address.ToString()));
        return true;
    }
    case p::kDeviceType: {
        const std::uint16_t type = Need(protocol::DecodeWord(item.following));
        if (t.discoveryDeviceType)
            t.discoveryDeviceType(type);
        return true;
    }
    case p::kDeviceId:
        if (link_.SearchActive == 1 && t.discoveryDeviceId)
            t.discoveryDeviceId(FrameText(item.value));
        return true;
    default:
        return false;
    }
}

void ResponseDispatcher::ApplyFirmware(protocol::Bytes following) {
    const protocol::FirmwareVersion fw = Need(protocol::DecodeFw(following));
    if (targets_.Label_Firmware_Version)
        targets_.Label_Firmware_Version->setText(
            text_(messages::FirmwareVersion) + ": " +
            QString::fromStdString(protocol::FormatFirmwareVersion(fw)));
    if (targets_.Label_Firmware_Date)
        targets_.Label_Firmware_Date->setText(
            text_(messages::FirmwareDate) + ": " +
            QString::fromStdString(protocol::FormatFirmwareDate(fw)));
}

void ResponseDispatcher::EndOfWalk() {
    // A stopped fan (or one that has not reported its power yet) shows no speed and no boost.
    if (state_.PowerState != 0 || !targets_.home)
        return;
    targets_.home->ShowBoost(false);
    targets_.home->ShowBoostTimeLeft(QStringLiteral("00:00"));
    targets_.home->ShowSpeedRpm(0);
}

} // namespace talso::screens
