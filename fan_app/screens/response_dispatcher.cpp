/*
 * Turns a reply frame from the fan into updates of the pages, the Wi-Fi controls and the discovery
 * callbacks. dispatch() walks the items in order and offers each one to the home, settings and
 * Wi-Fi handlers until one claims it; a value too short to decode throws and ends the walk. Shared
 * screen state holds back items the user may be editing and marks slider moves that come from the
 * device. After a complete walk, endOfWalk() clears the speed and boost displays if the power
 * state is zero. The returned flags tell the caller what kinds of parameter the frame held.
 */
#include "screens/response_dispatcher.h"

#include "protocol/parameters.h"
#include "protocol/time_of_day.h"
#include "protocol/values.h"
#include "screens/home_page.h"
#include "screens/modes_page.h"
#include "screens/screen_state.h"
#include "screens/sensors_page.h"
#include "screens/timers_page.h"
#include "texts/messages.h"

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

// Unwraps a decoded value or leaves the whole chain of handlers by an exception, which dispatch()
// catches. The handlers therefore need no error result of their own.
template <typename T> T need(std::optional<T> value) {
    if (!value)
        throw MalformedItem{};
    return *value;
}

std::uint8_t firstByte(protocol::Bytes following) {
    return need(protocol::decodeByte(following));
}

QString frameText(protocol::Bytes bytes) {
    // Each byte becomes one character, and the length is passed explicitly, so a zero byte does
    // not end the text.
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()),
                               static_cast<qsizetype>(bytes.size()));
}

// Parameters whose controls the user may be changing right now.
bool skippedWhileEditing(std::uint8_t number) {
    // Holds power and every parameter that applySettingsItem() handles; a setting added there
    // belongs here too, or a reply could overwrite it during editing. Status, measurement and
    // Wi-Fi items still get through.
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
bool countsAsLink(std::uint16_t number) {
    return number != p::kCurrentIp && number != p::kDeviceId && number != p::kDeviceType;
}

HomePage::Status statusFor(std::uint8_t number) {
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
        // Serves as "not a status": applyHomeItem() then returns false and the number goes on to
        // the settings handler.
        return HomePage::StatusCount;
    }
}

void checkFrom(QCheckBox* box, std::uint8_t b1) {
    if (box)
        box->setChecked(b1 != 0);
}

void checkOneOf(std::uint8_t b1,
                std::initializer_list<std::pair<std::uint8_t, QRadioButton*>> map) {
    // A value that is not in the map leaves the current choice alone, and a null button is
    // skipped.
    for (const auto& [value, button] : map)
        if (value == b1 && button)
            button->setChecked(true);
}

void showTime(QTimeEdit* editor, std::uint32_t secondsOfDay) {
    if (!editor)
        return;
    // The remainder keeps the hour below 24, since QTime rejects larger ones. For example, 90061
    // seconds become 3661, shown as 01:01:01.
    const int seconds = static_cast<int>(secondsOfDay % 86400);
    editor->setTime(QTime(seconds / 3600, seconds / 60 % 60, seconds % 60));
}

} // namespace

ResponseDispatcher::ResponseDispatcher(DispatchTargets targets, const link::LinkStatus& link,
                                       ScreenState& state, TextLookup text)
    : targets_(std::move(targets)), link_(link), state_(state), text_(std::move(text)) {}

link::ReplyContent ResponseDispatcher::dispatch(const protocol::Frame& frame) {
    link::ReplyContent reply;
    protocol::DataAreaWalk walk(frame);
    try {
        while (std::optional<protocol::Item> item = walk.next()) {
            // Set before the end marker is tested and before applyItem() may skip the item, so
            // even a frame whose settings are held back during editing counts as a reply.
            reply.anyParameter = true;
            if (countsAsLink(item->number)) {
                if (targets_.rectangleNoConnection)
                    targets_.rectangleNoConnection->hide();
                reply.ordinaryParameter = true;
            }
            if (item->number == p::kEndOfItems)
                break;
            applyItem(*item);
        }
    } catch (const MalformedItem&) {
        // Items before the bad one stay applied and the flags collected so far are returned, but
        // endOfWalk() does not run.
        return reply;
    }
    // A value cut off by the end of the datagram is handled like a malformed item.
    if (walk.end() == protocol::WalkEnd::ValuePastEnd ||
        walk.end() == protocol::WalkEnd::MalformedFrame)
        return reply;
    // Reached after the last item or the end marker, when the power state is as current as this
    // frame can make it.
    endOfWalk();
    return reply;
}

void ResponseDispatcher::applyItem(const protocol::Item& item) {
    // The application knows no parameter beyond page 0.
    if (item.number > 0xFF)
        return;
    // The range check above keeps the cast lossless; without it, number 0x0102 would be taken for
    // parameter 0x02.
    const auto number = static_cast<std::uint8_t>(item.number);
    // A skipped power item also leaves powerState at its earlier value, so endOfWalk() works with
    // that one.
    if (state_.userEditing == 1 && skippedWhileEditing(number))
        return;
    if (applyHomeItem(number, item.following))
        return;
    if (applySettingsItem(number, item.following))
        return;
    // The result is ignored on purpose: a number that no handler claims is passed over and the
    // walk goes on.
    applyWifiItem(number, item);
}

bool ResponseDispatcher::applyHomeItem(std::uint8_t number, protocol::Bytes following) {
    // May be null. The cases below decode the value before they test the page, so a short item
    // ends the frame whether or not the page exists.
    HomePage* home = targets_.home;
    switch (number) {
    case p::kPower: {
        const std::uint8_t b1 = firstByte(following);
        // Stored even when it is above 1, although the page only shows 0 or 1. endOfWalk() tests
        // this field against zero.
        state_.powerState = b1;
        if (home && b1 <= 1)
            home->showPower(b1 == 1);
        return true;
    }
    case p::kAlarm:
        if (const std::uint8_t b1 = firstByte(following); home)
            home->status(HomePage::Alarm).show(b1 != 0);
        return true;
    case p::kSpeedRpm:
        if (const std::uint16_t rpm = need(protocol::decodeWord(following)); home)
            home->showSpeedRpm(rpm);
        return true;
    case p::kBoost:
        if (const std::uint8_t b1 = firstByte(following); home && b1 <= 1)
            home->showBoost(b1 == 1);
        return true;
    case p::kBoostTimeLeft:
        if (const std::uint32_t left = need(protocol::decodeSecs(following)); home)
            home->showBoostTimeLeft(QString::fromStdString(protocol::formatMinutesSeconds(left)));
        return true;
    case p::kHumidity:
        if (const std::uint8_t b1 = firstByte(following); home)
            home->showHumidity(QString::number(b1) + kPercent);
        return true;
    case p::kTemperature:
        if (const std::uint8_t b1 = firstByte(following); home)
            home->showTemperature(QString::number(b1) + kRoomDegrees);
        return true;
    default:
        break;
    }
    const HomePage::Status status = statusFor(number);
    if (status == HomePage::StatusCount)
        return false;
    // A value above 1 leaves the indicator as it is, but the item still counts as handled.
    if (const std::uint8_t b1 = firstByte(following); home && b1 <= 1)
        home->status(status).show(b1 == 1);
    return true;
}

bool ResponseDispatcher::applySettingsItem(std::uint8_t number, protocol::Bytes following) {
    SensorsPage* sensors = targets_.sensors;
    ModesPage* modes = targets_.modes;
    TimersPage* timers = targets_.timers;

    // Shared by the slider settings. It returns true so that a case can return its result
    // directly, and it decodes before the null test so that a short value is still noticed.
    auto trackBar = [&](QLabel* label, QSlider* bar, const QString& suffix) {
        const std::uint8_t b1 = firstByte(following);
        if (!label || !bar)
            return true;
        label->setText(QString::number(b1) + suffix);
        // An equal value is skipped, as setValue() would emit nothing for it.
        if (bar->value() != b1) {
            // The slider emits its change signal inside setValue(), so a directly connected
            // handler sees the flag during the call and can tell a device update from a user's
            // move. The flag has to be set before and cleared after.
            state_.trackBarSetByDevice = 1;
            bar->setValue(b1);
            // A value the bar cannot take (outside its range) moves nothing, so no change
            // handler consumes the flag; it must not swallow the user's next move.
            state_.trackBarSetByDevice = 0;
        }
        return true;
    };
    auto time = [&](QTimeEdit* editor) {
        // The argument is decoded before showTime() tests the editor, so a short time value throws
        // even without a page.
        showTime(editor, need(protocol::decodeTime(following)));
        return true;
    };

    switch (number) {
    case p::k24HoursMode:
        // The byte is read as an argument, whether or not the page is there, which keeps the
        // length check in force. The other check box cases work the same way.
        checkFrom(modes ? modes->checkBox24HoursMode : nullptr, firstByte(following));
        return true;
    case p::kHumiditySensorMode:
        if (const std::uint8_t b1 = firstByte(following); sensors)
            checkOneOf(b1, {{0, sensors->radioButtonHumiditySensorDisable},
                            {1, sensors->radioButtonHumiditySensorAuto},
                            {2, sensors->radioButtonHumiditySensorManual}});
        return true;
    case p::kLightSensor:
        checkFrom(sensors ? sensors->checkBoxLightSensor : nullptr, firstByte(following));
        return true;
    case p::kTemperatureSensor:
        checkFrom(sensors ? sensors->checkBoxTemperatureSensor : nullptr, firstByte(following));
        return true;
    case p::kMotionSensor:
        checkFrom(sensors ? sensors->checkBoxMotionSensor : nullptr, firstByte(following));
        return true;
    case p::kExternalSwitch:
        checkFrom(sensors ? sensors->checkBoxExternalSwitch : nullptr, firstByte(following));
        return true;
    case p::kHumidityThreshold:
        return trackBar(sensors ? sensors->labelHumiditySensorValue : nullptr,
                        sensors ? sensors->trackBarHumiditySensor : nullptr, kPercent);
    case p::kTemperatureThreshold:
        return trackBar(sensors ? sensors->labelTemperatureSensorValue : nullptr,
                        sensors ? sensors->trackBarTemperatureSensor : nullptr, kThresholdDegrees);
    case p::kBoostSpeed:
        return trackBar(modes ? modes->labelBoostSpeedValue : nullptr,
                        modes ? modes->trackBarBoostSpeed : nullptr, kPercent);
    case p::kMotionLightSpeed:
        return trackBar(modes ? modes->labelMotionLightSpeedValue : nullptr,
                        modes ? modes->trackBarMotionLightSpeed : nullptr, kPercent);
    case p::kIntervalSpeed:
        return trackBar(modes ? modes->labelIntervalSpeedValue : nullptr,
                        modes ? modes->trackBarIntervalSpeed : nullptr, kPercent);
    case p::kIntervalVentilation:
        checkFrom(modes ? modes->checkBoxIntervalSpeed : nullptr, firstByte(following));
        return true;
    case p::kSilentMode:
        checkFrom(modes ? modes->checkBoxSilentMode : nullptr, firstByte(following));
        return true;
    case p::kSilentFrom:
        return time(modes ? modes->timeEditSilentModeFrom : nullptr);
    case p::kSilentTo:
        return time(modes ? modes->timeEditSilentModeTo : nullptr);
    case p::kClock:
        return time(modes ? modes->timeEditSilentModeCurrentTime : nullptr);
    case p::kTurnOffDelay:
        if (const std::uint8_t b1 = firstByte(following); timers)
            checkOneOf(b1, {{2, timers->radioButtonTurnOffDelayTimer5Min},
                            {3, timers->radioButtonTurnOffDelayTimer15Min},
                            {4, timers->radioButtonTurnOffDelayTimer30Min},
                            {6, timers->radioButtonTurnOffDelayTimer60Min}});
        return true;
    case p::kTurnOnDelay:
        if (const std::uint8_t b1 = firstByte(following); timers)
            checkOneOf(b1, {{0, timers->radioButtonTurnOnDelayTimer0Min},
                            {1, timers->radioButtonTurnOnDelayTimer2Min},
                            {2, timers->radioButtonTurnOnDelayTimer5Min}});
        return true;
    default:
        return false;
    }
}

bool ResponseDispatcher::applyWifiItem(std::uint8_t number, const protocol::Item& item) {
    const DispatchTargets& t = targets_;
    switch (number) {
    case p::kFirmware:
        applyFirmware(item.following);
        return true;
    case p::kWifiMode: {
        const std::uint8_t b1 = firstByte(item.following);
        if (b1 == 2 && t.radioButtonWifiModeAccess)
            t.radioButtonWifiModeAccess->setChecked(true);
        if (b1 == 1 && t.radioButtonWifiModeClient)
            t.radioButtonWifiModeClient->setChecked(true);
        // Called for any mode value, even one that selects no button, since its arrival is what
        // ends the wait. A missing byte throws earlier and leaves the wait running.
        if (t.endWifiReadWait)
            t.endWifiReadWait();
        return true;
    }
    case p::kWifiName:
        if (t.editWifiName) {
            // Reads the radio button as it stands now, so a mode item earlier in the same frame
            // already counts. Outside client mode the field is emptied instead of showing the
            // reported name.
            const bool client =
                t.radioButtonWifiModeClient && t.radioButtonWifiModeClient->isChecked();
            t.editWifiName->setText(client ? frameText(item.value) : QString());
        }
        return true;
    case p::kWifiPassword:
        if (t.editWifiPassword)
            t.editWifiPassword->setText(frameText(item.value));
        return true;
    case p::kWifiSecurity: {
        // The byte is a digit character, and its position in the string is the list index: '3'
        // gives 2. The character '1' is not found, gives -1 and leaves the selection alone, so the
        // list entries must keep this order.
        const int index = QStringLiteral("0234").indexOf(QChar(firstByte(item.following)));
        if (index >= 0 && t.comboEditTypeOfSecurity)
            t.comboEditTypeOfSecurity->setCurrentIndex(index);
        return true;
    }
    case p::kIpAssignment:
        // Here the byte is a plain number used directly as the list index, so anything above 1 is
        // ignored.
        if (const std::uint8_t b1 = firstByte(item.following); b1 <= 1 && t.comboEditTypeIpAddress)
            t.comboEditTypeIpAddress->setCurrentIndex(b1);
        return true;
    case p::kStaticIp: {
        const protocol::Ipv4 address = need(protocol::decodeIp(item.following));
        for (std::size_t i = 0; i < t.editIp.size(); ++i)
            if (t.editIp[i])
                t.editIp[i]->setText(QString::number(address.octets[i]));
        return true;
    }
    case p::kCurrentIp: {
        const protocol::Ipv4 address = need(protocol::decodeIp(item.following));
        // Receives the reported address as text. This item does not hide the no-connection mark,
        // because countsAsLink() excludes it.
        if (t.switchHost)
            t.switchHost(QString::fromStdString(address.toString()));
        return true;
    }
    case p::kDeviceType: {
        const std::uint16_t type = need(protocol::decodeWord(item.following));
        if (t.discoveryDeviceType)
            t.discoveryDeviceType(type);
        return true;
    }
    case p::kDeviceId:
        // The identifier is used only while a search is running, whereas the device type above is
        // passed on at any time.
        if (link_.searchActive == 1 && t.discoveryDeviceId)
            t.discoveryDeviceId(frameText(item.value));
        return true;
    default:
        return false;
    }
}

void ResponseDispatcher::applyFirmware(protocol::Bytes following) {
    // Version and date come from one decoded value, so a short item changes neither label.
    const protocol::FirmwareVersion fw = need(protocol::decodeFw(following));
    if (targets_.labelFirmwareVersion)
        targets_.labelFirmwareVersion->setText(
            text_(messages::FirmwareVersion) + ": " +
            QString::fromStdString(protocol::formatFirmwareVersion(fw)));
    if (targets_.labelFirmwareDate)
        targets_.labelFirmwareDate->setText(
            text_(messages::FirmwareDate) + ": " +
            QString::fromStdString(protocol::formatFirmwareDate(fw)));
}

void ResponseDispatcher::endOfWalk() {
    // A stopped fan (or one that has not reported its power yet) shows no speed and no boost.
    if (state_.powerState != 0 || !targets_.home)
        return;
    // These calls override what the same frame has just shown: with power 0 and a speed of 1200,
    // the page ends at 0 whatever the order of the items.
    targets_.home->showBoost(false);
    targets_.home->showBoostTimeLeft(QStringLiteral("00:00"));
    targets_.home->showSpeedRpm(0);
}

} // namespace talso::screens
