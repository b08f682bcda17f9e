#include "bridge_fixture.h"

#include "protocol/parameters.h"

#include <set>

namespace talso::mqtt::test {

namespace {

namespace param = protocol::param;
using simulator::FaultOptions;

bool isOnline(const Message& m) {
    return m.payload == "online";
}
bool isOffline(const Message& m) {
    return m.payload == "offline";
}

// A setting a Home Assistant user changes, and the values a burst cycles through.
struct Setting {
    QString param;
    std::vector<QByteArray> values;
};

std::vector<QByteArray> numbers(int from, int to) {
    std::vector<QByteArray> values;
    for (int v = from; v <= to; ++v)
        values.push_back(QByteArray::number(v));
    return values;
}

// More settings than may wait for one fan, so the burst is refused in part.
std::vector<Setting> burstSettings() {
    std::vector<Setting> settings{
        {QStringLiteral("humidity_threshold"), numbers(40, 80)},
        {QStringLiteral("temperature_threshold"), numbers(18, 36)},
        {QStringLiteral("boost_speed"), numbers(70, 100)},
        {QStringLiteral("motion_light_speed"), numbers(30, 70)},
        {QStringLiteral("interval_speed"), numbers(30, 100)},
    };
    for (const char* name : {"24_hours_mode", "light_sensor", "temperature_sensor", "motion_sensor",
                             "external_switch", "interval_ventilation", "silent_mode"})
        settings.push_back({QLatin1String(name), {"on", "off"}});
    return settings;
}

// The reasons of the answers on `errorTopic` for `param`, in order.
std::vector<QString> answersFor(const HomeSide& home, const QString& errorTopic,
                                const QString& param) {
    std::vector<QString> reasons;
    for (const Message& m : home.messages()) {
        const QJsonObject error = jsonOf(m.payload);
        if (m.topic == errorTopic && error[QStringLiteral("param")].toString() == param)
            reasons.push_back(error[QStringLiteral("reason")].toString());
    }
    return reasons;
}

// What reached the fan is the one power write sent after its return.
void expectOnlyThePowerWrite(const std::vector<QByteArray>& writes) {
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_TRUE(writes[0].startsWith(QByteArray("\x01\x00", 2))) << writes[0].toHex().toStdString();
}

} // namespace

TEST_F(BridgeTest, ABurstForAFanThatFellSilentNeverReachesItWhenItIsBack) {
    startBridge();
    const QString availability = topic(KitchenId, QStringLiteral("availability"));
    const QString errorTopic = topic(KitchenId, QStringLiteral("error"));
    ASSERT_TRUE(await(topic(KitchenId, QStringLiteral("state"))));
    ASSERT_TRUE(await(availability, isOnline));
    const std::vector<Setting> settings = burstSettings();
    home.clear();
    kitchen.setReachable(false);
    constexpr std::size_t Burst = 2000;
    for (std::size_t i = 0; i < Burst; ++i) {
        const Setting& s = settings[i % settings.size()];
        home.publish(topic(KitchenId, QStringLiteral("set/") + s.param),
                     s.values[(i / settings.size()) % s.values.size()]);
    }
    ASSERT_TRUE(await(availability, isOffline));
    // The bridge takes commands in the order they were sent: once it has answered one sent
    // after the burst, it has seen the whole burst.
    home.publish(topic(KitchenId, QStringLiteral("set/turbo")), "on");
    ASSERT_TRUE(
        waitUntil([&] { return !answersFor(home, errorTopic, QStringLiteral("turbo")).empty(); }));
    // Every setting is answered: refused at once, or dropped when the fan is called offline
    // (or at once, if the burst was still on its way then).
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(settings.begin(), settings.end(), [&](const Setting& s) {
            return !answersFor(home, errorTopic, s.param).empty();
        });
    }));
    // One write on its way and eight waiting: the three settings after them are refused, and
    // so is the next value of the one on its way, which would wait as a ninth.
    std::size_t refused = 0;
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.param.toStdString());
        const std::vector<QString> reasons = answersFor(home, errorTopic, s.param);
        refused += std::any_of(reasons.begin(), reasons.end(), [](const QString& reason) {
            return reason.startsWith(QStringLiteral("refused: "));
        });
        for (const QString& reason : reasons)
            EXPECT_TRUE(reason.startsWith(QStringLiteral("refused: ")) ||
                        reason == QStringLiteral("not carried out: the fan is offline") ||
                        reason == QStringLiteral("the fan is offline") ||
                        reason == QStringLiteral("the fan did not confirm the write"))
                << reason.toStdString();
    }
    EXPECT_EQ(refused, 4u);

    kitchen.setReachable(true);
    ASSERT_TRUE(await(availability, isOnline));
    // Once the fan holds a command sent after its return, anything left of the burst would
    // have reached it before.
    home.publish(topic(KitchenId, QStringLiteral("set/power")), "off");
    ASSERT_TRUE(
        waitUntil([&] { return kitchen.model().value(param::kPower) == protocol::Frame{0}; }));
    expectOnlyThePowerWrite(writesAt(kitchen));
}

TEST_F(BridgeTest, ACommandNotCarriedOutWithinItsDeadlineIsAnsweredAndNeverRunsLater) {
    // Polled once a second, a silent fan is called offline only after ten seconds, long after
    // the deadline.
    startBridge({QStringLiteral("--poll-ms"), QStringLiteral("1000")});
    const QString availability = topic(KitchenId, QStringLiteral("availability"));
    const QString errorTopic = topic(KitchenId, QStringLiteral("error"));
    ASSERT_TRUE(await(topic(KitchenId, QStringLiteral("state"))));
    ASSERT_TRUE(await(availability, isOnline));
    home.clear();
    kitchen.setReachable(false);
    // The first is sent and sent again, the second after it, the third waits behind both.
    const std::vector<std::pair<QString, QByteArray>> commands{
        {QStringLiteral("humidity_threshold"), "50"},
        {QStringLiteral("boost_speed"), "90"},
        {QStringLiteral("interval_speed"), "60"},
    };
    for (const auto& [name, value] : commands)
        home.publish(topic(KitchenId, QStringLiteral("set/") + name), value);
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(commands.begin(), commands.end(), [&](const auto& c) {
            return !answersFor(home, errorTopic, c.first).empty();
        });
    }));
    // The deadline ended them, not the fan's turning offline.
    EXPECT_FALSE(home.last(availability));
    EXPECT_EQ(answersFor(home, errorTopic, QStringLiteral("humidity_threshold")),
              std::vector<QString>{QStringLiteral("the fan did not confirm the write")});
    EXPECT_EQ(answersFor(home, errorTopic, QStringLiteral("interval_speed")),
              std::vector<QString>{QStringLiteral("not carried out within 3 s, dropped")});

    kitchen.setReachable(true);
    home.publish(topic(KitchenId, QStringLiteral("set/power")), "off");
    ASSERT_TRUE(
        waitUntil([&] { return kitchen.model().value(param::kPower) == protocol::Frame{0}; }));
    expectOnlyThePowerWrite(writesAt(kitchen));
}

TEST_F(BridgeTest, ASliderDraggedThroughAHundredStepsSendsAHandfulOfWritesEndingAtTheLast) {
    startBridge();
    const QString stateTopic = topic(KitchenId, QStringLiteral("state"));
    ASSERT_TRUE(await(stateTopic));
    // A fan on a weak Wi-Fi: each answer takes a tenth of a second.
    kitchen.setFaults(FaultOptions{.delayMs = 100});
    // Up to the top, down to the bottom, and back to where the finger lets go.
    std::vector<int> steps;
    for (int v = 40; v <= 80; ++v)
        steps.push_back(v);
    for (int v = 79; v >= 40; --v)
        steps.push_back(v);
    for (int v = 41; v <= 59; ++v)
        steps.push_back(v);
    ASSERT_EQ(steps.size(), 100u);
    for (const int value : steps)
        home.publish(topic(KitchenId, QStringLiteral("set/humidity_threshold")),
                     QByteArray::number(value));
    ASSERT_TRUE(waitUntil(
        [&] { return kitchen.model().value(param::kHumidityThreshold) == protocol::Frame{59}; }));
    const std::vector<QByteArray> writes = writesAt(kitchen);
    EXPECT_LE(writes.size(), 10u);
    for (const QByteArray& write : writes)
        EXPECT_EQ(write.at(0), char(param::kHumidityThreshold));
    EXPECT_EQ(writes.back(), QByteArray("\x14\x3b", 2));
    EXPECT_FALSE(home.last(topic(KitchenId, QStringLiteral("error"))));
}

} // namespace talso::mqtt::test
