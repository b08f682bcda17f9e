/*
 * Runs the real bridge program against a real mosquitto broker and simulated fans, and judges it
 * by what appears on the broker, what the fans hold and how the process exits. Tests mostly follow
 * one path: start the bridge, wait until the kitchen fan's state shows it is up, change something
 * on one side, then wait for the effect on the other. The fixture's broker, fans, `home` client
 * and bridge process are the shared state. Messages pile up in `home`, so a test clears it before
 * an action whose answer could be mistaken for an earlier message.
 */
#include "bridge_fixture.h"

#include "protocol/parameters.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <set>

namespace talso::mqtt::test {

namespace {

namespace param = protocol::param;
using simulator::FanSimulator;
using simulator::FaultOptions;

// Predicate for `await` on availability topics. The payload is compared whole, so an emptied
// retained topic counts neither as online nor as offline.
bool isOnline(const Message& m) {
    return m.payload == "online";
}
bool isOffline(const Message& m) {
    return m.payload == "offline";
}

// One entity expected in the discovery. Component and object pick the config topic, and the fields
// are checked on top of what the entities have in common, such as the state topic, availability
// and device.
struct EntityCase {
    const char* component;
    const char* object;
    // Keys the entity must carry, with the value each must have (empty: any).
    std::vector<std::pair<const char*, QString>> fields;
};

} // namespace

// Checks the configs through a client that connects late, so that what it sees has to come from
// the broker's retained messages. The loop then takes one entity at a time and tests the parts
// common to them before its own fields.
TEST_F(BridgeTest, PublishesRetainedDiscoveryForEachFanAsHomeAssistantExpects) {
    startBridge();
    ASSERT_TRUE(await(topic(KitchenId, QStringLiteral("state"))));
    // Home Assistant reads the configs when it starts, long after the bridge sent them.
    const QString fanTopic = configTopic("fan", KitchenId, "fan");
    // The bridge sends a config before it knows the firmware and again afterwards. Without waiting
    // for the second one, the late client could get a config with no `sw_version` and the firmware
    // check below would fail by timing alone.
    ASSERT_TRUE(await(fanTopic, [](const Message& m) {
        return jsonOf(m.payload)[QStringLiteral("device")].toObject().contains(
            QStringLiteral("sw_version"));
    }));
    // This client has to connect after the waits above. A client already subscribed gets messages
    // live, with the retained flag clear, and would prove nothing about retention.
    HomeSide later;
    QString error;
    ASSERT_TRUE(later.connect(broker->port(), error)) << error.toStdString();

    const QString k = QString::fromLatin1(KitchenId);
    const QString set = QStringLiteral("talso_fan/%1/set/").arg(k);
    const std::vector<EntityCase> entities{
        {"fan",
         "fan",
         {{"command_topic", set + QStringLiteral("power")},
          {"payload_on", QStringLiteral("on")},
          {"payload_off", QStringLiteral("off")},
          {"preset_mode_command_topic", set + QStringLiteral("boost")},
          {"state_value_template", {}}}},
        {"sensor",
         "humidity",
         {{"device_class", QStringLiteral("humidity")},
          {"unit_of_measurement", QStringLiteral("%")}}},
        {"sensor",
         "temperature",
         {{"device_class", QStringLiteral("temperature")},
          {"unit_of_measurement", QStringLiteral("°C")}}},
        {"sensor", "speed", {{"unit_of_measurement", QStringLiteral("rpm")}}},
        {"binary_sensor", "alarm", {{"device_class", QStringLiteral("problem")}}},
        {"switch",
         "boost",
         {{"command_topic", set + QStringLiteral("boost")},
          {"payload_on", QStringLiteral("on")},
          {"state_on", QStringLiteral("on")}}},
    };
    // Collects the ids across the loop. Home Assistant tells entities apart by `unique_id`, so two
    // sharing one would make this set smaller than the list, which the size check after the loop
    // catches.
    std::set<QString> uniqueIds;
    for (const EntityCase& entity : entities) {
        SCOPED_TRACE(entity.object);
        const QString entityTopic = configTopic(entity.component, KitchenId, entity.object);
        // Retained messages arrive one by one after the subscription, so each topic is waited for
        // before `last` is dereferenced.
        ASSERT_TRUE(waitUntil([&] { return later.last(entityTopic).has_value(); }));
        const Message message = *later.last(entityTopic);
        // Sent again once the firmware is known, it may come live too, after the retained copy.
        const std::vector<Message> seen = later.messages();
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const Message& m) {
            return m.topic == entityTopic && m.retained;
        }));
        const QJsonObject config = jsonOf(message.payload);
        const QString uniqueId = config[QStringLiteral("unique_id")].toString();
        EXPECT_TRUE(uniqueId.contains(k)) << uniqueId.toStdString();
        uniqueIds.insert(uniqueId);
        EXPECT_EQ(config[QStringLiteral("state_topic")].toString(),
                  QStringLiteral("talso_fan/%1/state").arg(k));
        const QJsonArray availability = config[QStringLiteral("availability")].toArray();
        std::set<QString> availabilityTopics;
        for (const QJsonValue& entry : availability)
            availabilityTopics.insert(entry.toObject()[QStringLiteral("topic")].toString());
        // Compared as sets because the order of the availability entries has no meaning. One topic
        // speaks for the bridge, the other for the fan.
        EXPECT_EQ(availabilityTopics,
                  (std::set<QString>{QStringLiteral("talso_fan/bridge/availability"),
                                     QStringLiteral("talso_fan/%1/availability").arg(k)}));
        // With "all", Home Assistant shows the entity as available when both topics say online.
        // Another mode could leave a silent fan looking available because the bridge itself is
        // still up.
        EXPECT_EQ(config[QStringLiteral("availability_mode")].toString(), QStringLiteral("all"));
        const QJsonObject device = config[QStringLiteral("device")].toObject();
        EXPECT_TRUE(device[QStringLiteral("identifiers")].toArray().first().toString().contains(k));
        EXPECT_FALSE(device[QStringLiteral("model")].toString().isEmpty());
        // The simulated fan runs firmware 1.5; the date follows in the command line's form.
        const QString firmware = device[QStringLiteral("sw_version")].toString();
        EXPECT_TRUE(firmware.startsWith(QStringLiteral("1.5 ("))) << firmware.toStdString();
        for (const auto& [key, value] : entity.fields) {
            ASSERT_TRUE(config.contains(QLatin1String(key))) << key;
            if (!value.isEmpty()) {
                EXPECT_EQ(config[QLatin1String(key)].toString(), value) << key;
            }
        }
        // The template names a key the state document has.
        const QString tmpl = config.contains(QStringLiteral("value_template"))
                                 ? config[QStringLiteral("value_template")].toString()
                                 : config[QStringLiteral("state_value_template")].toString();
        // Read from `home`, which has already received the state at the top of the test, so the
        // dereference has a value.
        const QJsonObject state =
            jsonOf(home.last(topic(KitchenId, QStringLiteral("state")))->payload);
        // Cuts the key out of the template. "value_json." has 11 characters, so for "{{
        // value_json.humidity }}" `at` is 3, the text from 14 on is "humidity }}", and the part
        // before the first space is "humidity". A key followed directly by something other than a
        // space would keep that text and fail the lookup.
        const qsizetype at = tmpl.indexOf(QStringLiteral("value_json."));
        ASSERT_GE(at, 0) << tmpl.toStdString();
        const QString key = tmpl.mid(at + 11).section(QLatin1Char(' '), 0, 0);
        EXPECT_TRUE(state.contains(key)) << key.toStdString();
    }
    EXPECT_EQ(uniqueIds.size(), entities.size());
    // The fan of the window's list has its own set.
    EXPECT_TRUE(
        waitUntil([&] { return later.last(configTopic("fan", BathId, "fan")).has_value(); }));
}

// First compares the state with the command line tool's answer for the same keys, then counts
// state messages: one while the fan is polled unchanged, and a second after one value changes.
TEST_F(BridgeTest, StateIsTheCommandLinesGetAndIsPublishedOnlyWhenItChanges) {
    startBridge();
    const QString stateTopic = topic(KitchenId, QStringLiteral("state"));
    const auto first = await(stateTopic);
    ASSERT_TRUE(first);

    // The home page's values, every setting but the clock, the address and the firmware.
    QStringList keys = jsonOf(first->payload).keys();
    // An exact count, so adding or removing a published setting makes this test fail until the
    // number is changed along with it.
    EXPECT_EQ(keys.size(), 34) << keys.join(' ').toStdString();
    for (const char* key : {"power", "humidity", "boost_speed", "silent_to", "turn_on_delay",
                            "humidity_sensor_mode", "current_ip", "firmware"})
        EXPECT_TRUE(keys.contains(QLatin1String(key))) << key;
    EXPECT_FALSE(keys.contains(QStringLiteral("clock")));
    // The tool is asked for just the keys the bridge published, taken from the state itself. Both
    // outputs are compared as parsed JSON, so spacing and key order do not matter, but value types
    // do: a number sent as a string would differ.
    QProcess cli;
    cli.setProcessEnvironment(fanEnvironment());
    cli.start(QStringLiteral(TALSO_FAN_CLI_PATH),
              QStringList{QStringLiteral("--host"), QStringLiteral("127.0.0.2"),
                          QStringLiteral("--id"), QLatin1String(KitchenId),
                          QStringLiteral("--json"), QStringLiteral("get")} +
                  keys);
    ASSERT_TRUE(waitUntil([&] { return cli.state() == QProcess::NotRunning; }));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    EXPECT_EQ(jsonOf(first->payload), jsonOf(cli.readAllStandardOutput()));

    // Polls go on without a new state message while nothing changes.
    int polls = 0;
    // Counts requests the simulated fan has handled from here on. Six of them show that polling
    // went on, which gives the count of one state message below its meaning; without them it could
    // pass simply because nothing had been read again.
    QObject::connect(&kitchen, &FanSimulator::requestHandled, [&] { ++polls; });
    ASSERT_TRUE(waitUntil([&] { return polls >= 6; }));
    auto stateMessages = [&] {
        int count = 0;
        // The comparison adds 1 for a message on the state topic and 0 for others. `home` is not
        // cleared in this test, so the count covers the messages since the bridge started.
        for (const Message& m : home.messages())
            count += m.topic == stateTopic;
        return count;
    };
    EXPECT_EQ(stateMessages(), 1);

    // Changed directly in the model, as if the fan's sensor had moved, so the bridge can learn of
    // it only by polling.
    kitchen.model().setValue(param::kHumidity, {61});
    const auto changed = await(stateTopic, [](const Message& m) {
        return jsonOf(m.payload)[QStringLiteral("humidity")].toInt() == 61;
    });
    ASSERT_TRUE(changed);
    EXPECT_EQ(stateMessages(), 2);
}

// A command as sent over MQTT and what the fan should hold afterwards: `number` is the parameter
// in the fan's model and `held` its raw bytes there.
struct CommandCase {
    const char* param;
    QByteArray payload;
    std::uint8_t number;
    protocol::Frame held;
};

// Sends each command as text and follows it both ways: to the bytes in the fan's model, then back
// as a new state message. The cases run on one bridge and one fan, so earlier settings stay in
// force for later ones.
TEST_F(BridgeTest, CommandsAreWrittenReadBackAndTheNewStatePublished) {
    startBridge();
    const QString stateTopic = topic(KitchenId, QStringLiteral("state"));
    ASSERT_TRUE(await(stateTopic));
    // The held bytes show the conversion. "21:00" is 21 * 3600 = 75600 seconds, or 0x012750,
    // stored lowest byte first as 0x50, 0x27, 0x01. "65" is kept as the number itself, while "30"
    // for the delay is kept as 4, so that parameter is a code and not the number sent.
    const std::vector<CommandCase> cases{
        {"boost", "on", param::kBoost, {1}},
        {"power", "off", param::kPower, {0}},
        {"silent_from", "21:00", param::kSilentFrom, {0x50, 0x27, 0x01}},
        {"humidity_threshold", "65", param::kHumidityThreshold, {65}},
        {"turn_off_delay", "30", param::kTurnOffDelay, {4}},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.param);
        // Drops the state messages of earlier cases. Otherwise the wait for a state below could be
        // met by one that was sent before this command.
        home.clear();
        home.publish(topic(KitchenId, QStringLiteral("set/%1").arg(QLatin1String(c.param))),
                     c.payload);
        ASSERT_TRUE(waitUntil([&] { return kitchen.model().value(c.number) == c.held; }));
        // Once read back, the new state goes out.
        ASSERT_TRUE(await(stateTopic));
        // Looked at after the new state has arrived, when the command has run its full course. An
        // error sent for this case would be in `home` by then, as the topic was cleared before
        // publishing.
        EXPECT_FALSE(home.last(topic(KitchenId, QStringLiteral("error"))));
    }
    // The second case turned the fan off and no later one turned it on. The state carries a JSON
    // boolean here, although the command was the word "off".
    const QJsonObject state = jsonOf(home.last(stateTopic)->payload);
    EXPECT_EQ(state[QStringLiteral("power")], QJsonValue(false));
}

// A command the bridge has to refuse. `param` is what follows "set/" in the topic, and `reason` is
// a piece of the expected explanation, not its whole text.
struct BadCommand {
    const char* name;
    QString param;
    QByteArray payload;
    const char* reason;
};

// Each bad command must produce an error message naming the parameter, the value and the reason.
// That nothing was written to the fan is checked once at the end, by looking at the writes it
// received over the whole test.
TEST_F(BridgeTest, BadCommandsAreAnsweredOnTheErrorTopicAndNothingReachesTheFan) {
    startBridge();
    ASSERT_TRUE(await(topic(KitchenId, QStringLiteral("state"))));
    // The cases cover the payload (bytes that are not text, too long, wrong type, out of range,
    // empty), the parameter (unknown or read-only) and the topic (levels that do not fit
    // "set/<name>"). The invalid UTF-8 is given with its length, so exactly three bytes are sent.
    const std::vector<BadCommand> cases{
        {"NotUtf8", QStringLiteral("power"), QByteArray("o\xff\xfe", 3), "not UTF-8"},
        {"Huge", QStringLiteral("humidity_threshold"), QByteArray(256 * 1024, '6'), "longer than"},
        {"WordForANumber", QStringLiteral("humidity_threshold"), "warm", "whole number"},
        {"OutOfRange", QStringLiteral("humidity_threshold"), "99", "from 40 to 80"},
        {"JsonForOnOff", QStringLiteral("power"), R"({"state":"on"})", "on or off"},
        {"NotATime", QStringLiteral("silent_from"), "25:99", "time of day"},
        {"UnknownParameter", QStringLiteral("turbo"), "on", "unknown parameter"},
        {"ReadOnly", QStringLiteral("speed"), "900", "cannot be written"},
        {"Empty", QStringLiteral("power"), "", "on or off"},
        {"ParentLevel", QStringLiteral("../power"), "on", "not a command topic"},
        {"ExtraLevel", QStringLiteral("power/extra"), "on", "not a command topic"},
    };
    const QString errorTopic = topic(KitchenId, QStringLiteral("error"));
    for (const BadCommand& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases use the same parameter, so an error left over from the one before could
        // pass for this one's.
        home.clear();
        home.publish(topic(KitchenId, QStringLiteral("set/") + c.param), c.payload);
        const auto error = await(errorTopic);
        ASSERT_TRUE(error);
        const QJsonObject json = jsonOf(error->payload);
        // The name comes back as it stood in the topic, also when it is no parameter at all:
        // "../power" is reported as "../power".
        EXPECT_EQ(json[QStringLiteral("param")].toString(), c.param);
        EXPECT_TRUE(json[QStringLiteral("value")].isString());
        // The reported value is cut short, so the 256 KiB payload of the "Huge" case does not come
        // back in full on the error topic.
        EXPECT_LE(json[QStringLiteral("value")].toString().size(), 64);
        EXPECT_TRUE(json[QStringLiteral("reason")].toString().contains(QLatin1String(c.reason)))
            << json[QStringLiteral("reason")].toString().toStdString();
    }
    // A good command after them: once the fan holds it, anything sent before has arrived.
    home.publish(topic(KitchenId, QStringLiteral("set/humidity_threshold")), "55");
    ASSERT_TRUE(waitUntil(
        [&] { return kitchen.model().value(param::kHumidityThreshold) == protocol::Frame{55}; }));
    // 0x37 is 55, the value of the good command. A write of another value or parameter would
    // differ from these two bytes; the same write sent more than once is accepted.
    for (const QByteArray& write : writesAt(kitchen))
        EXPECT_EQ(write, QByteArray("\x14\x37", 2));
}

// A write without an answer is not proof of failure, so the bridge reports it as unconfirmed. The
// test first makes a normal write work, then silences the fan and sends another.
TEST_F(BridgeTest, UnconfirmedCommandsAreReportedWithTheirReason) {
    startBridge();
    const QString stateTopic = topic(KitchenId, QStringLiteral("state"));
    ASSERT_TRUE(await(stateTopic));
    const QString errorTopic = topic(KitchenId, QStringLiteral("error"));

    // Turns the fan off first, so that the "on" below asks for a real change, and shows that
    // commands get through before the answers are dropped.
    home.publish(topic(KitchenId, QStringLiteral("set/power")), "off");
    ASSERT_TRUE(await(stateTopic, [](const Message& m) {
        return jsonOf(m.payload)[QStringLiteral("power")] == QJsonValue(false);
    }));

    // The fan takes the write but none of its answers comes back.
    home.clear();
    kitchen.setFaults(FaultOptions{.drop = 1.0});
    home.publish(topic(KitchenId, QStringLiteral("set/power")), "on");
    const auto unconfirmed = await(errorTopic);
    ASSERT_TRUE(unconfirmed);
    const QJsonObject json = jsonOf(unconfirmed->payload);
    EXPECT_EQ(json[QStringLiteral("param")].toString(), QStringLiteral("power"));
    EXPECT_EQ(json[QStringLiteral("value")].toString(), QStringLiteral("on"));
    EXPECT_EQ(json[QStringLiteral("reason")].toString(),
              QStringLiteral("the fan did not confirm the write"));
}

// Runs the same cycle on both fans, the one given by --fan and the one from the window's list. No
// restart or command comes between the steps, so the bridge has to keep asking a silent fan to
// notice its return.
TEST_F(BridgeTest, ASilentFanTurnsOfflineAndComesBackByItself) {
    startBridge();
    for (FanSimulator* fan : {&kitchen, &bath}) {
        const char* id = fan == &kitchen ? KitchenId : BathId;
        SCOPED_TRACE(id);
        const QString availability = topic(id, QStringLiteral("availability"));
        ASSERT_TRUE(await(availability, isOnline));
        fan->setFaults(FaultOptions{.drop = 1.0});
        ASSERT_TRUE(await(availability, isOffline));
        // Default options drop nothing, so the fan answers the next request again.
        fan->setFaults(FaultOptions{});
        ASSERT_TRUE(await(availability, isOnline));
    }
}

// After the restart the broker has lost subscriptions and retained messages alike. The bridge has
// to announce itself, its configs and states anew, and subscribe again to hear commands.
TEST_F(BridgeTest, AfterABrokerRestartTheBridgeRepublishesAndTakesCommandsAgain) {
    startBridge();
    ASSERT_TRUE(await(topic(KitchenId, QStringLiteral("state"))));
    // Remembered so that a higher count later shows `home` itself has subscribed again. Waiting
    // for bridge messages before that would mix up a bridge that is silent with a client that is
    // not listening.
    const int subscriptions = home.subscriptions();
    // Without persistence the broker comes back knowing nothing retained.
    broker->stop();
    // Changed while the broker is down. The state awaited below must carry 70, so a bridge that
    // merely repeats its last message from before the stop would not pass for long-lived data.
    kitchen.model().setValue(param::kHumidity, {70});
    home.clear();
    QString error;
    ASSERT_TRUE(broker->start(error)) << error.toStdString();
    ASSERT_TRUE(waitUntil([&] { return home.subscriptions() > subscriptions; }));

    EXPECT_TRUE(await(QStringLiteral("talso_fan/bridge/availability"), isOnline));
    EXPECT_TRUE(await(configTopic("switch", KitchenId, "boost")));
    EXPECT_TRUE(await(topic(KitchenId, QStringLiteral("availability")), isOnline));
    EXPECT_TRUE(await(topic(KitchenId, QStringLiteral("state")), [](const Message& m) {
        return jsonOf(m.payload)[QStringLiteral("humidity")].toInt() == 70;
    }));
    // Messages going out do not prove that commands come in. This one reaches the fan only if the
    // bridge renewed its own subscription on the new connection.
    home.publish(topic(KitchenId, QStringLiteral("set/power")), "off");
    EXPECT_TRUE(
        waitUntil([&] { return kitchen.model().value(param::kPower) == protocol::Frame{0}; }));
}

// The broker object is stopped but keeps its port, so the address handed to the bridge is already
// the one at which the broker appears later.
TEST_F(BridgeTest, ABrokerNotYetUpWhenTheBridgeStartsIsTriedUntilItIs) {
    // As when the service starts before the broker on the same machine.
    broker->stop();
    startBridge();
    // Waits for a failed attempt in the log before starting the broker. Otherwise the bridge might
    // connect at its first try and the retry would go untested.
    ASSERT_TRUE(waitUntil([&] { return bridgeLog().contains(QStringLiteral("cannot reach")); }))
        << bridgeLog().toStdString();
    QString error;
    ASSERT_TRUE(broker->start(error)) << error.toStdString();
    EXPECT_TRUE(await(topic(KitchenId, QStringLiteral("state"))));
    EXPECT_TRUE(await(QStringLiteral("talso_fan/bridge/availability"), isOnline));
}

// An MQTT broker publishes a client's will when the connection ends without a DISCONNECT. Killing
// the process leaves it no chance to send anything, so the offline message has to come from the
// broker.
TEST_F(BridgeTest, TheBrokerTurnsTheBridgeOfflineThroughItsWillWhenItDies) {
    const QString bridgeTopic = QStringLiteral("talso_fan/bridge/availability");
    startBridge();
    ASSERT_TRUE(await(bridgeTopic, isOnline));
    bridge.kill();
    EXPECT_TRUE(await(bridgeTopic, isOffline));
}

// The counterpart of the killed bridge: offline alone would not tell a clean stop from the will,
// as both end with the same message. The broker's log decides it.
TEST_F(BridgeTest, AStopSaysOfflineAndGoodbyeSoTheWillIsNotNeeded) {
    const QString bridgeTopic = QStringLiteral("talso_fan/bridge/availability");
    // The log grows while the broker runs. Its length before the bridge starts marks where the
    // lines of interest begin, and `since` cuts off what came earlier.
    const qsizetype before = broker->log().size();
    startBridge();
    ASSERT_TRUE(await(bridgeTopic, isOnline));
    EXPECT_EQ(stopBridge(), 0);
    EXPECT_TRUE(await(bridgeTopic, isOffline));
    // The home side stays, so the bridge is the one client that leaves: cleanly, or the broker
    // says it closed its connection and publishes the will.
    auto since = [&] { return broker->log().mid(before); };
    EXPECT_TRUE(waitUntil([&] { return since().contains(QStringLiteral(" disconnected.")); }))
        << since().toStdString();
    // Only the MQTT clients count: the probe of the broker's port at its start (a client of
    // no name) may be logged late.
    EXPECT_FALSE(since().contains(
        QRegularExpression(QStringLiteral("Client auto-\\S+ closed its connection"))))
        << since().toStdString();
}

// Runs the bridge twice with a changed list in between. The second run has to remove what the
// first left on the broker, since retained messages outlive the client that sent them.
TEST_F(BridgeTest, AFanTakenOffTheListLosesItsDiscoveryAndItsTopics) {
    startBridge();
    ASSERT_TRUE(await(configTopic("fan", BathId, "fan")));
    ASSERT_TRUE(await(topic(BathId, QStringLiteral("availability")), isOnline));
    // A clean stop leaves the bathroom's configs retained, which the second run is then expected
    // to clear.
    ASSERT_EQ(stopBridge(), 0);
    writeFanList(false);
    // Empties the record between the two runs, so the messages checked below come from the second
    // one.
    home.clear();
    startBridge();
    // An empty retained payload is how MQTT deletes a retained message, and Home Assistant removes
    // an entity when its config topic is emptied. The parameter hides the fixture's `topic`
    // function inside this lambda.
    auto emptied = [&](const QString& topic) {
        return await(topic, [](const Message& m) { return m.payload.isEmpty(); }).has_value();
    };
    // The same component and object pairs as in the discovery test. A new entity has to be added
    // here too, or its removal goes unchecked.
    for (const auto& [component, object] :
         std::vector<std::pair<const char*, const char*>>{{"fan", "fan"},
                                                          {"sensor", "humidity"},
                                                          {"sensor", "temperature"},
                                                          {"sensor", "speed"},
                                                          {"binary_sensor", "alarm"},
                                                          {"switch", "boost"}})
        EXPECT_TRUE(emptied(configTopic(component, BathId, object))) << object;
    EXPECT_TRUE(emptied(topic(BathId, QStringLiteral("state"))));
    EXPECT_TRUE(emptied(topic(BathId, QStringLiteral("availability"))));
    // The fan that stays keeps its own.
    EXPECT_TRUE(await(configTopic("fan", KitchenId, "fan"),
                      [](const Message& m) { return !m.payload.isEmpty(); }));
}

// Like the removal across a restart, but the list file changes under a running bridge, first
// without the bathroom fan and then with it again.
TEST_F(BridgeTest, TheWindowsListChangingWhileTheBridgeRunsTakesFansOffAndOnAtOnce) {
    startBridge();
    const QString availability = topic(BathId, QStringLiteral("availability"));
    ASSERT_TRUE(await(availability, isOnline));
    home.clear();
    writeFanList(false);
    EXPECT_TRUE(await(configTopic("switch", BathId, "boost"),
                      [](const Message& m) { return m.payload.isEmpty(); }));
    EXPECT_TRUE(await(availability, [](const Message& m) { return m.payload.isEmpty(); }));
    // The fan given by --fan is not touched.
    EXPECT_FALSE(home.last(configTopic("switch", KitchenId, "boost")));

    home.clear();
    writeFanList(true);
    // The name shows that the config was built from the list entry again and is not an empty
    // message left from the removal.
    EXPECT_TRUE(await(configTopic("fan", BathId, "fan"), [](const Message& m) {
        return jsonOf(m.payload)[QStringLiteral("device")][QStringLiteral("name")] ==
               QJsonValue(QStringLiteral("Bathroom"));
    }));
    EXPECT_TRUE(await(availability, isOnline));
}

// A way to start the bridge that must end it. `says` is a piece of the message expected on its
// error output, and `emptyList` takes the bathroom fan out of the list first.
struct StartCase {
    const char* name;
    QStringList arguments;
    bool emptyList;
    int exitCode;
    const char* says;
};

// The exit statuses are a contract for scripts and services: here 2 for bad arguments, 3 for an
// unreadable password file and 5 for no fans. The password and TLS tests below add 4 and 7.
TEST_F(BridgeTest, ArgumentsItCannotRunWithEndItWithItsStatus) {
    const QString missing = dir.path() + QStringLiteral("/no-such-file");
    const std::vector<StartCase> cases{
        {"PasswordOnTheCommandLine",
         {QStringLiteral("--password"), QStringLiteral("x")},
         false,
         2,
         "--password-file"},
        {"ShortId", {QStringLiteral("--fan"), QStringLiteral("ABC")}, false, 2, "16 letters"},
        {"WildcardPrefix",
         {QStringLiteral("--prefix"), QStringLiteral("a/#")},
         false,
         2,
         "wildcards"},
        {"UnreadablePasswordFile",
         {QStringLiteral("--username"), QStringLiteral("fans"), QStringLiteral("--password-file"),
          missing},
         false,
         3,
         "cannot read the password file"},
        {"NoFans", {}, true, 5, "no fan to serve"},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeFanList(!c.emptyList);
        QStringList arguments = c.arguments;
        // This case starts the process directly with just the broker's address. A fan given by
        // --fan would leave the bridge something to serve, and it would run on instead of ending
        // with 5.
        if (c.emptyList) {
            bridgeStderr.clear();
            bridge.setProcessEnvironment(fanEnvironment());
            bridge.start(QStringLiteral(TALSO_FAN_MQTT_PATH),
                         {QStringLiteral("--broker"), broker->address()});
            ASSERT_TRUE(waitUntil([&] { return bridge.state() == QProcess::NotRunning; }));
            EXPECT_EQ(bridge.exitCode(), c.exitCode);
            EXPECT_TRUE(bridgeLog().contains(QLatin1String(c.says)));
            continue;
        }
        const auto [code, err] = runBridgeToEnd(arguments);
        EXPECT_EQ(code, c.exitCode) << err.toStdString();
        EXPECT_TRUE(err.contains(QLatin1String(c.says))) << err.toStdString();
    }
}

// Puts a password on the fixture's broker, which then refuses anonymous clients. The fixture's own
// `home` client therefore needs the credentials as well before it can see anything.
class BridgeWithPasswordTest : public BridgeTest {
protected:
    std::optional<Credentials> credentials() const override {
        return Credentials{QStringLiteral("house"), QStringLiteral("s3cret-of-the-house")};
    }
    // Writes the password to a file because the bridge refuses one on its command line. The line
    // ends with a newline, as an editor would leave it, so the bridge has to strip it to log in.
    // The file is closed on return, before the bridge reads it.
    QString passwordFile(const QByteArray& password) {
        const QString path = dir.path() + QStringLiteral("/bridge-password");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(password + "\n");
        return path;
    }
};

// A refused login ends the bridge with 4 instead of being retried like an unreachable broker. The
// message has to name the user and the option to look at, but must not show the password.
TEST_F(BridgeWithPasswordTest, AWrongPasswordIsRefusedWithAClearMessage) {
    const auto [code, err] =
        runBridgeToEnd({QStringLiteral("--username"), QStringLiteral("house"),
                        QStringLiteral("--password-file"), passwordFile("not-the-password")});
    EXPECT_EQ(code, 4);
    EXPECT_TRUE(err.contains(QStringLiteral("refused the connection as user \"house\"")))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("--password-file"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("not-the-password")));
}

TEST_F(BridgeWithPasswordTest, TheRightPasswordGetsTheFansOnTheBroker) {
    QString error;
    ASSERT_TRUE(home.connect(broker->port(), error, QStringLiteral("house"),
                             QStringLiteral("s3cret-of-the-house")))
        << error.toStdString();
    // Subscribed before the bridge starts, so its messages are seen as they are sent.
    ASSERT_TRUE(waitUntil([&] { return home.subscribed(); }));
    startBridge({QStringLiteral("--username"), QStringLiteral("house"),
                 QStringLiteral("--password-file"), passwordFile("s3cret-of-the-house")});
    EXPECT_TRUE(await(topic(KitchenId, QStringLiteral("state"))));
    // Searches for the start of the password, which also catches a log line that shows it in part.
    EXPECT_FALSE(bridgeLog().contains(QStringLiteral("s3cret"))) << bridgeLog().toStdString();
}

// Makes the fixture's broker accept TLS connections only; the tests then choose which CA file the
// bridge gets.
class BridgeOverTlsTest : public BridgeTest {
protected:
    bool overTls() const override { return true; }
};

TEST_F(BridgeOverTlsTest, TheBridgeTalksTlsToABrokerItsCaVouchesFor) {
    startBridge({QStringLiteral("--cafile"), tls->caFile});
    EXPECT_TRUE(await(topic(KitchenId, QStringLiteral("state"))));
}

// The broker's certificate is in order but signed by a CA other than the one given here. The
// bridge has to give up with 7 and point to the option, not go on trying.
TEST_F(BridgeOverTlsTest, ABrokerCertificateFromAnotherCaEndsTheBridgeWithItsStatus) {
    const auto [code, err] = runBridgeToEnd({QStringLiteral("--cafile"), tls->otherCaFile});
    EXPECT_EQ(code, 7);
    EXPECT_TRUE(err.contains(QStringLiteral("certificate verify failed"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("--cafile"))) << err.toStdString();
}

} // namespace talso::mqtt::test

// A main of its own, because Qt's event handling for processes and sockets needs an application
// object that exists before the first test and outlives the last.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
