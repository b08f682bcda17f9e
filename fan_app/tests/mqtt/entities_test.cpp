// Every setting of the window as a Home Assistant entity: what discovery says of it, and the
// payloads Home Assistant sends for it reaching the fan and coming back in the state.
#include "bridge_fixture.h"

#include "protocol/parameters.h"
#include "protocol/values.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTime>

#include <set>

namespace talso::mqtt::test {

namespace {

namespace param = protocol::param;
using simulator::FanSimulator;

// One expected discovery config. The component and object pick the config topic that is read, and
// the checks below demand every other member of that config.
struct EntityCase {
    const char* component;
    // Also ends the unique_id and, except for the button, names the key that the template reads
    // and the state document holds.
    const char* object;
    // The parameter its commands go to; none for an entity that only shows.
    const char* command;
    // Null means the config must have no category: a missing JSON key reads as an empty string,
    // and the test compares with that.
    const char* category;
    // Fields with the value each must have (a string, number or list of options).
    std::vector<std::pair<const char*, QJsonValue>> fields;
};

// The list is compared as a whole, so the order of the words counts as well as the words.
QJsonArray options(std::initializer_list<const char*> words) {
    QJsonArray list;
    for (const char* word : words)
        list.append(QLatin1String(word));
    return list;
}

// Two tests go through this table: one checks each config while the fan is listed, the other
// checks that each config goes when the fan does. An entity added here is covered by both.
std::vector<EntityCase> newEntities() {
    // The object doubles as the command name. The unit is read as UTF-8 because the degree sign in
    // "°C" is not ASCII.
    auto number = [](const char* object, int min, int max, const char* unit) {
        return EntityCase{"number",
                          object,
                          object,
                          "config",
                          {{"min", min},
                           {"max", max},
                           {"step", 1},
                           {"mode", QStringLiteral("slider")},
                           {"unit_of_measurement", QString::fromUtf8(unit)}}};
    };
    // The discovery payloads are upper case, and the round trip below sends them in just that
    // form.
    auto toggle = [](const char* object) {
        return EntityCase{
            "switch",
            object,
            object,
            "config",
            {{"payload_on", QStringLiteral("ON")}, {"payload_off", QStringLiteral("OFF")}}};
    };
    // With a null command the test insists that the config has no command_topic at all, so Home
    // Assistant can only show the flag.
    auto flag = [](const char* object) {
        return EntityCase{"binary_sensor", object, nullptr, nullptr, {}};
    };
    // The button is the one entry whose command differs from its object: set_clock takes its
    // commands on set/clock. That is why the two are separate members.
    return {
        number("humidity_threshold", 40, 80, "%"),
        number("temperature_threshold", 18, 36, "°C"),
        number("boost_speed", 70, 100, "%"),
        number("motion_light_speed", 30, 70, "%"),
        number("interval_speed", 30, 100, "%"),
        {"select",
         "humidity_sensor_mode",
         "humidity_sensor_mode",
         "config",
         {{"options", options({"disabled", "automatic", "manual"})}}},
        {"select",
         "turn_off_delay",
         "turn_off_delay",
         "config",
         {{"options", options({"5 min", "15 min", "30 min", "60 min"})}}},
        {"select",
         "turn_on_delay",
         "turn_on_delay",
         "config",
         {{"options", options({"0 min", "2 min", "5 min"})}}},
        toggle("24_hours_mode"),
        toggle("light_sensor"),
        toggle("temperature_sensor"),
        toggle("motion_sensor"),
        toggle("external_switch"),
        toggle("interval_ventilation"),
        toggle("silent_mode"),
        {"time", "silent_from", "silent_from", "config", {}},
        {"time", "silent_to", "silent_to", "config", {}},
        {"button", "set_clock", "clock", "config", {{"payload_press", QStringLiteral("PRESS")}}},
        {"sensor",
         "boost_time_left",
         nullptr,
         nullptr,
         {{"device_class", QStringLiteral("duration")},
          {"unit_of_measurement", QStringLiteral("s")}}},
        flag("timer_active"),
        flag("humidity_sensor_active"),
        flag("light_sensor_active"),
        flag("temperature_sensor_active"),
        flag("motion_sensor_active"),
        flag("external_switch_active"),
        flag("interval_ventilation_active"),
        flag("silent_mode_active"),
        {"sensor", "firmware", nullptr, "diagnostic", {}},
        {"sensor", "current_ip", nullptr, "diagnostic", {}},
    };
}

// Adds to the bridge fixture the reading of configs and states as JSON, and a way to let time pass
// that is measured in requests to the fan instead of seconds.
class EntitiesTest : public BridgeTest {
protected:
    // Waits for the config to come. If none does, the object is empty and lookups in it give empty
    // strings, so the caller fails on its own checks and not on an empty optional.
    QJsonObject config(const char* component, const char* object) {
        const auto message = await(configTopic(component, KitchenId, object));
        return message ? jsonOf(message->payload) : QJsonObject();
    }
    // Does not wait: it takes the newest state already received, so a test awaits the state topic
    // before it calls this.
    QJsonObject state() {
        const auto message = home.last(topic(KitchenId, QStringLiteral("state")));
        return message ? jsonOf(message->payload) : QJsonObject();
    }
    // Counts the states received since the last home.clear(); each comparison adds 0 or 1.
    int stateMessages() {
        int count = 0;
        for (const Message& m : home.messages())
            count += m.topic == topic(KitchenId, QStringLiteral("state"));
        return count;
    }
    // Waits for `polls` more requests to reach the kitchen fan.
    void letPollsPass(int polls) {
        // For three polls the count must reach 15. A poll that asks fewer than five requests only
        // makes the wait span more polls, never fewer.
        int seen = 0;
        const auto counting =
            QObject::connect(&kitchen, &FanSimulator::requestHandled, [&] { ++seen; });
        // Each poll asks five requests at most (the firmware, then page by page).
        EXPECT_TRUE(waitUntil([&] { return seen >= polls * 5; }));
        // The lambda refers to the local counter, so the connection has to end before this method
        // returns. The check above is an EXPECT for that reason too: an ASSERT would return early
        // and skip this line.
        QObject::disconnect(counting);
    }
};

// Reads every config through a second client that connects late, then compares it field by field
// with the table and with one state document taken beforehand.
TEST_F(EntitiesTest, EveryNewEntityHasWhatHomeAssistantsSchemaRequires) {
    startBridge();
    ASSERT_TRUE(await(topic(KitchenId, QStringLiteral("state"))));
    const QString k = QString::fromLatin1(KitchenId);
    // Needs the await above, since state() does not wait. The template keys and the diagnostics
    // are all looked up in this one document.
    const QJsonObject document = state();
    // Home Assistant reads the configs when it starts, long after the bridge sent them.
    HomeSide later;
    QString error;
    ASSERT_TRUE(later.connect(broker->port(), error)) << error.toStdString();
    std::set<QString> uniqueIds;
    for (const EntityCase& entity : newEntities()) {
        SCOPED_TRACE(entity.object);
        const QString entityTopic = configTopic(entity.component, KitchenId, entity.object);
        ASSERT_TRUE(waitUntil([&] { return later.last(entityTopic).has_value(); }));
        // The ASSERT above leaves the test when no config came, so the optional holds a message
        // here.
        const Message message = *later.last(entityTopic);
        // A broker sets this flag on a message it had stored before the client subscribed, not on
        // one it passes on live. It shows that the config outlasts the moment it was sent.
        EXPECT_TRUE(message.retained);
        const QJsonObject c = jsonOf(message.payload);
        const QString uniqueId = c[QStringLiteral("unique_id")].toString();
        EXPECT_EQ(uniqueId, QStringLiteral("talso_fan_%1_%2").arg(k, QLatin1String(entity.object)));
        uniqueIds.insert(uniqueId);
        EXPECT_FALSE(c[QStringLiteral("name")].toString().isEmpty());
        EXPECT_EQ(c[QStringLiteral("device")][QStringLiteral("identifiers")].toArray(),
                  QJsonArray{QStringLiteral("talso_fan_") + k});
        // A set, so the order of the entries is free, but these two topics and no others must be
        // there: the entity depends on the bridge as well as on the fan.
        std::set<QString> availability;
        for (const QJsonValue& entry : c[QStringLiteral("availability")].toArray())
            availability.insert(entry[QStringLiteral("topic")].toString());
        EXPECT_EQ(availability,
                  (std::set<QString>{QStringLiteral("talso_fan/bridge/availability"),
                                     QStringLiteral("talso_fan/%1/availability").arg(k)}));
        EXPECT_EQ(c[QStringLiteral("entity_category")].toString(),
                  entity.category ? QLatin1String(entity.category) : QString());
        if (entity.command)
            EXPECT_EQ(c[QStringLiteral("command_topic")].toString(),
                      QStringLiteral("talso_fan/%1/set/%2").arg(k, QLatin1String(entity.command)));
        else
            EXPECT_FALSE(c.contains(QStringLiteral("command_topic")));
        // A key that the config lacks reads as undefined, which equals none of the expected
        // values, so a missing field fails as a wrong one does.
        for (const auto& [key, value] : entity.fields)
            EXPECT_EQ(c[QLatin1String(key)], value) << key;
        // A button has nothing to show, so it must have no state topic, and the checks of template
        // and state key below do not apply to it.
        if (QLatin1String(entity.component) == QLatin1String("button")) {
            EXPECT_FALSE(c.contains(QStringLiteral("state_topic")));
            continue;
        }
        EXPECT_EQ(c[QStringLiteral("state_topic")].toString(),
                  QStringLiteral("talso_fan/%1/state").arg(k));
        // The template reads a key that the state document has.
        const QString tmpl = c[QStringLiteral("value_template")].toString();
        // The word boundary keeps a longer key from passing for a shorter one: an underscore is a
        // word character, so value_json.silent_mode_active does not match for silent_mode.
        const QRegularExpression reads(
            QStringLiteral("value_json\\.%1\\b").arg(QLatin1String(entity.object)));
        EXPECT_TRUE(reads.match(tmpl).hasMatch()) << tmpl.toStdString();
        EXPECT_TRUE(document.contains(QLatin1String(entity.object)));
    }
    // Two entities sharing an id would leave the set smaller than the table.
    EXPECT_EQ(uniqueIds.size(), newEntities().size());
    // What the diagnostics show.
    EXPECT_EQ(document[QStringLiteral("current_ip")].toString(), QStringLiteral("127.0.0.2"));
    // The firmware is an object within the state, with the version one level down.
    EXPECT_EQ(document[QStringLiteral("firmware")][QStringLiteral("version")].toString(),
              QStringLiteral("1.5"));
}

// One command followall the way round. The three forms of a value may all differ: "60 min" is
// sent, the fan holds 6, and the state shows 60.
struct RoundTrip {
    const char* component;
    const char* object;
    QByteArray payload; // as Home Assistant sends it
    std::uint8_t number;
    // The raw bytes the simulated fan must hold afterwards: three for a time, one for the other
    // settings here.
    protocol::Frame held;
    QJsonValue state; // the value under `object` in the state afterwards
};

TEST_F(EntitiesTest, WhatHomeAssistantSendsReachesTheFanAndComesBackInTheState) {
    startBridge();
    ASSERT_TRUE(await(topic(KitchenId, QStringLiteral("state"))));
    // Times are held with the lowest byte first: 0x68 + 0x3C * 256 + 0x01 * 65536 = 104 + 15360 +
    // 65536 = 81000, which is 22:30. The mode is sent as "automatic" but comes back as "auto".
    const std::vector<RoundTrip> cases{
        {"number", "humidity_threshold", "55", param::kHumidityThreshold, {55}, 55},
        {"number", "temperature_threshold", "30", param::kTemperatureThreshold, {30}, 30},
        {"number", "boost_speed", "75", param::kBoostSpeed, {75}, 75},
        {"number", "motion_light_speed", "35", param::kMotionLightSpeed, {35}, 35},
        {"number", "interval_speed", "100", param::kIntervalSpeed, {100}, 100},
        {"select",
         "humidity_sensor_mode",
         "manual",
         param::kHumiditySensorMode,
         {2},
         QStringLiteral("manual")},
        {"select",
         "humidity_sensor_mode",
         "automatic",
         param::kHumiditySensorMode,
         {1},
         QStringLiteral("auto")},
        {"select", "turn_off_delay", "60 min", param::kTurnOffDelay, {6}, 60},
        {"select", "turn_on_delay", "5 min", param::kTurnOnDelay, {2}, 5},
        {"switch", "24_hours_mode", "ON", param::k24HoursMode, {1}, true},
        {"switch", "light_sensor", "OFF", param::kLightSensor, {0}, false},
        {"switch", "temperature_sensor", "ON", param::kTemperatureSensor, {1}, true},
        {"switch", "motion_sensor", "OFF", param::kMotionSensor, {0}, false},
        {"switch", "external_switch", "ON", param::kExternalSwitch, {1}, true},
        {"switch", "interval_ventilation", "ON", param::kIntervalVentilation, {1}, true},
        {"switch", "silent_mode", "OFF", param::kSilentMode, {0}, false},
        // 22:30 is 81 000 seconds of the day, 7:15 26 100: the seconds are dropped.
        {"time",
         "silent_from",
         "22:30:00",
         param::kSilentFrom,
         {0x68, 0x3C, 0x01},
         QStringLiteral("22:30")},
        {"time",
         "silent_to",
         "07:15:45",
         param::kSilentTo,
         {0xF4, 0x65, 0x00},
         QStringLiteral("07:15")},
    };
    const QString errorTopic = topic(KitchenId, QStringLiteral("error"));
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " " + c.payload.toStdString());
        // The command topic is taken from the discovery config, as Home Assistant would take it,
        // so a config that points to the wrong topic fails here.
        const QJsonObject entity = config(c.component, c.object);
        const QJsonArray choices = entity[QStringLiteral("options")].toArray();
        // Only a select has options, and what is sent must be one of those it offers.
        if (!choices.isEmpty())
            EXPECT_TRUE(choices.contains(QString::fromUtf8(c.payload)));
        home.publish(entity[QStringLiteral("command_topic")].toString(), c.payload);
        // The fan comes first and the state second: if the write never arrives, the test stops
        // here and does not go on to wait for a state.
        ASSERT_TRUE(waitUntil([&] { return kitchen.model().value(c.number) == c.held; }));
        EXPECT_TRUE(await(topic(KitchenId, QStringLiteral("state")), [&](const Message& m) {
            return jsonOf(m.payload)[QLatin1String(c.object)] == c.state;
        }));
    }
    // The text after << is evaluated only when the check fails, and then there is a message to
    // dereference.
    EXPECT_FALSE(home.last(errorTopic)) << home.last(errorTopic)->payload.toStdString();
    // The fan works out its status flags from the settings, and the next poll brings them.
    EXPECT_TRUE(await(topic(KitchenId, QStringLiteral("state")), [](const Message& m) {
        // One of the cases above switched interval_ventilation on, and no later one switches it
        // off, so its flag must turn true.
        return jsonOf(m.payload)[QStringLiteral("interval_ventilation_active")] == QJsonValue(true);
    }));
}

// The model must already hold a clock value, which the test below sets before each start. Bytes
// that do not decode count as midnight.
std::uint32_t secondsOfDay(const FanSimulator& fan) {
    return protocol::decodeTime(*fan.model().value(param::kClock)).value_or(0);
}

// Seconds from `a` to `b` on a clock that wraps at midnight.
std::uint32_t apart(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t day = 24 * 3600;
    // Adding a day first keeps the unsigned difference from going below zero. From 23:59:59 to
    // 00:00:01 it is (1 + 86400 - 86399) % 86400 = 2.
    const std::uint32_t d = (b + day - a) % day;
    // The other way round gives 86398, and the shorter way is again 2, so it does not matter which
    // clock is ahead.
    return std::min(d, day - d);
}

// Pressing and setting are separate because --sync-clock must set the clock without a press.
struct ClockCase {
    const char* name;
    QStringList arguments;
    bool press;
    bool set;
};

// Each case runs a bridge of its own with its own arguments, and stops it before the next one
// starts.
TEST_F(EntitiesTest, TheSetClockButtonAndSyncClockWriteTheBridgesLocalTime) {
    const std::vector<ClockCase> cases{
        {"ByDefaultTheClockIsLeftAlone", {}, false, false},
        {"TheButton", {}, true, true},
        {"SyncClockAtStart", {QStringLiteral("--sync-clock")}, false, true},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.name);
        kitchen.model().setValue(param::kClock, {0x80, 0x51, 0x01}); // 24:00 less an hour
        // Both records are emptied before the bridge starts, so the writes, states and errors
        // found below come from this case and not the one before.
        writes.clear();
        home.clear();
        startBridge(c.arguments);
        ASSERT_TRUE(await(topic(KitchenId, QStringLiteral("state"))));
        if (c.press)
            home.publish(config("button", "set_clock")[QStringLiteral("command_topic")].toString(),
                         "PRESS");
        // Only the first three bytes are compared, since the time after them differs from run to
        // run.
        auto clockWrites = [&] {
            int count = 0;
            for (const QByteArray& write : writesAt(kitchen))
                count += write.startsWith(QByteArray("\xFE\x03\x21", 3));
            return count;
        };
        if (c.set) {
            ASSERT_TRUE(waitUntil([&] { return clockWrites() > 0; }));
            const auto now =
                static_cast<std::uint32_t>(QTime::currentTime().msecsSinceStartOfDay() / 1000);
            // Some time passes between the write and this reading, hence the three seconds. The
            // distance wraps, so a run across midnight passes too.
            EXPECT_LE(apart(secondsOfDay(kitchen), now), 3u);
            // The log line is asked for only where the start option set the clock, not where the
            // button did.
            if (!c.press)
                EXPECT_TRUE(waitUntil(
                    [&] { return bridgeLog().contains(QStringLiteral("setting its clock")); }));
        } else {
            // That nothing is written cannot be waited for, so the fan gets several polls' worth
            // of requests in which a clock write would have shown up.
            letPollsPass(3);
            EXPECT_EQ(clockWrites(), 0);
        }
        EXPECT_FALSE(home.last(topic(KitchenId, QStringLiteral("error"))));
        EXPECT_EQ(stopBridge(), 0);
    }
}

// The two ways to start boost. They differ in the config key that holds their command topic, as
// the fan entity has a separate topic for presets.
struct BoostCase {
    const char* name;
    const char* component;
    const char* object;
    const char* commandTopicKey;
    QByteArray payload;
};

// Boost runs only while the fan does, and Home Assistant does not switch the fan on first.
TEST_F(EntitiesTest, BoostForAFanThatIsOffSwitchesItOnFirst) {
    startBridge();
    const QString stateTopic = topic(KitchenId, QStringLiteral("state"));
    ASSERT_TRUE(await(stateTopic));
    const std::vector<BoostCase> cases{
        // The preset's command template turns "boost" into "on".
        {"PresetMode", "fan", "fan", "preset_mode_command_topic", "on"},
        {"BoostSwitch", "switch", "boost", "command_topic", "on"},
    };
    // Collected before the loop, because home.clear() inside it throws away the configs received
    // so far.
    std::vector<QString> commandTopics;
    for (const BoostCase& c : cases)
        commandTopics.push_back(
            config(c.component, c.object)[QLatin1String(c.commandTopicKey)].toString());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const BoostCase& c = cases[i];
        const QString& commandTopic = commandTopics[i];
        SCOPED_TRACE(c.name);
        // The first case leaves the fan running, so each one switches it off. Waiting for the
        // state to say so makes sure that the bridge, too, knows the fan is off.
        home.publish(topic(KitchenId, QStringLiteral("set/power")), "off");
        ASSERT_TRUE(await(stateTopic, [](const Message& m) {
            return jsonOf(m.payload)[QStringLiteral("power")] == QJsonValue(false);
        }));
        // Cleared only after the fan is off; otherwise the write that switched it off would be the
        // first one found below.
        writes.clear();
        home.clear();
        home.publish(commandTopic, c.payload);
        ASSERT_TRUE(await(stateTopic, [](const Message& m) {
            const QJsonObject s = jsonOf(m.payload);
            return s[QStringLiteral("power")] == QJsonValue(true) &&
                   s[QStringLiteral("boost")] == QJsonValue(true);
        })) << bridgeLog().toStdString();
        EXPECT_EQ(kitchen.model().value(param::kBoost), protocol::Frame{1});
        const std::vector<QByteArray> sent = writesAt(kitchen);
        // front() and back() below need at least one write.
        ASSERT_FALSE(sent.empty());
        // First and last together fix the order: power on goes out before the boost command. The
        // last is compared by its start only, so more bytes may follow.
        EXPECT_EQ(sent.front(), QByteArray("\x01\x01", 2));
        EXPECT_TRUE(sent.back().startsWith(QByteArray("\x05\x01", 2)));
        EXPECT_TRUE(
            bridgeLog().contains(QStringLiteral("fan %1 is off: switching it on to start boost")
                                     .arg(QLatin1String(KitchenId))))
            << bridgeLog().toStdString();
        EXPECT_FALSE(home.last(topic(KitchenId, QStringLiteral("error"))));
    }
}

// The change is a function, so that a command through the broker and a value altered in the fan
// itself can share one table.
struct ChangeCase {
    const char* name;
    std::function<void()> change;
    const char* key;
    QJsonValue value;
};

TEST_F(EntitiesTest, EachChangeIsPublishedOnce) {
    startBridge();
    const QString stateTopic = topic(KitchenId, QStringLiteral("state"));
    ASSERT_TRUE(await(stateTopic));
    // The inner lambda runs after the outer one has returned, so it copies the payload; a
    // reference to it would no longer be valid.
    auto command = [this](const char* param, const QByteArray& payload) {
        return [=, this] {
            home.publish(topic(KitchenId, QStringLiteral("set/") + QLatin1String(param)), payload);
        };
    };
    // The first two go through the bridge, which could publish them after the write and again
    // after a poll. The last changes in the fan alone, so the bridge learns of it only by asking.
    const std::vector<ChangeCase> cases{
        {"ACommand", command("humidity_threshold", "70"), "humidity_threshold", 70},
        {"ASwitchedSetting", command("external_switch", "ON"), "external_switch", true},
        {"AMeasurement", [this] { kitchen.model().setValue(param::kHumidity, {61}); }, "humidity",
         61},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        home.clear();
        c.change();
        ASSERT_TRUE(await(stateTopic, [&](const Message& m) {
            return jsonOf(m.payload)[QLatin1String(c.key)] == c.value;
        }));
        // A second publication would come after the awaited one, so the count is taken only once
        // several polls have gone by.
        letPollsPass(3);
        EXPECT_EQ(stateMessages(), 1);
    }
}

// Home Assistant removes a discovered entity when an empty payload arrives on its config topic, so
// that is what each topic of the bath fan must get.
TEST_F(EntitiesTest, AFanTakenOffTheListLosesEveryEntity) {
    startBridge();
    ASSERT_TRUE(await(configTopic("time", BathId, "silent_to")));
    // Drops the configs from the start, so that what is awaited below was sent after the list
    // changed.
    home.clear();
    writeFanList(false);
    for (const EntityCase& entity : newEntities())
        EXPECT_TRUE(await(configTopic(entity.component, BathId, entity.object),
                          [](const Message& m) { return m.payload.isEmpty(); }))
            << entity.object;
}

} // namespace

} // namespace talso::mqtt::test
