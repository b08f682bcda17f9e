// Usage: fan_mqtt_bridge [fans=50] [steady seconds=30] [samples=300]
// The home-automation bridge with many simulated fans through one mosquitto broker: the
// bridge's CPU share and resident memory while it polls them, and the two latencies a home
// sees: fan reply carrying a change → state message at a subscriber, and command published →
// write frame at the fan.
#include "broker.h"
#include "fan_bench_support.h"
#include "home_side.h"

#include "protocol/parameters.h"
#include "protocol/walk.h"
#include "simulator/fan_simulator.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace talso;
using bench::Clock;
namespace param = protocol::param;

// Runs this thread's events (the simulated fans answer on it) until `done` or the deadline.
bool runUntil(const std::function<bool()>& done, int milliseconds) {
    // What the broker's clients see arrives on their own threads, not as events here, so a
    // short timer wakes the loop to look again.
    QTimer wake;
    // Without this timer, WaitForMoreEvents could block past both the deadline and a change made
    // on another thread. It limits how late either is noticed to about 5 ms plus the events being
    // handled.
    wake.start(5);
    QDeadlineTimer deadline(milliseconds);
    // The condition is tested before the deadline, so one that came true during the last round
    // still counts as success.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Use this instead of a sleep throughout: the fans answer on this thread, so a sleep would leave
// the bridge's polls unanswered.
void runFor(int milliseconds) {
    runUntil([] { return false; }, milliseconds);
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// A humidity set at a fan, when the first reply carrying it left, when the state arrived.
struct Change {
    // Index into the vector of fans.
    std::size_t fan;
    std::uint8_t humidity;
    // Empty until a reply with the new value is seen. A change that stays empty yields no latency
    // sample.
    std::optional<Clock::time_point> replyCarried;
};

struct Fan {
    QString id;
    // An index rather than a pointer, so it stays valid if the vector of samples grows.
    std::unique_ptr<simulator::FanSimulator> simulator;
    // The change sample under way at this fan (an index into the samples).
    std::optional<std::size_t> change;
    // The threshold just commanded and when its write frame arrived.
    std::optional<std::uint8_t> pendingThreshold;
    std::optional<Clock::time_point> writeArrived;
};

// Looks for the parameter in a reply and compares the first byte of its value, which suits the
// one-byte humidity set here. Items without a value are passed over before that byte is read.
bool carries(const QByteArray& reply, std::uint8_t number, std::uint8_t value) {
    const protocol::Frame frame(reply.begin(), reply.end());
    for (const protocol::Item& item : protocol::walkFrame({frame.data(), frame.size()}).items)
        if (item.number == number && !item.value.empty() && item.value[0] == value)
            return true;
    return false;
}

// With no samples it prints n=0 and zeros, so check n before reading the times.
void report(const char* what, const std::vector<double>& samples) {
    std::printf("%-44s n=%zu  median %.2f ms  p99 %.2f ms  max %.2f ms\n", what, samples.size(),
                bench::percentile(samples, 0.5), bench::percentile(samples, 0.99),
                bench::percentile(samples, 1.0));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int fanCount = argc > 1 ? std::atoi(argv[1]) : 50;
    const int idleSeconds = argc > 2 ? std::atoi(argv[2]) : 30;
    const int samples = argc > 3 ? std::atoi(argv[3]) : 300;

    QTemporaryDir dir;
    mqtt::test::Broker broker(dir.path());
    QString error;
    if (!broker.start(error)) {
        std::fprintf(stderr, "fan_mqtt_bridge: %s\n", qPrintable(error));
        return 1;
    }
    // Sized once and not resized afterwards: the handlers connected below hold references to the
    // elements.
    std::vector<Fan> fans(static_cast<std::size_t>(fanCount));
    std::vector<Change> changes;
    changes.reserve(static_cast<std::size_t>(samples));
    // Starts at 0 and is then taken from the fan just started. The bridge is given a single port
    // for all fans, so they share it and differ by loopback address.
    quint16 port = 0;
    QStringList arguments{QStringLiteral("--broker"), broker.address()};
    for (int i = 0; i < fanCount; ++i) {
        Fan& fan = fans[static_cast<std::size_t>(i)];
        // Padded to eight digits, so fan 7 is BENCHFAN00000007. With host 10 + 7 it binds to
        // 127.0.1.17.
        fan.id = QStringLiteral("BENCHFAN%1").arg(i, 8, 10, QLatin1Char('0'));
        const std::uint8_t host = static_cast<std::uint8_t>(10 + i);
        fan.simulator = std::make_unique<simulator::FanSimulator>(
            simulator::FanConfig{fan.id.toStdString(), 6, {{127, 0, 1, host}}});
        const QHostAddress address(QStringLiteral("127.0.1.%1").arg(host));
        if (!fan.simulator->start(address, port, false, false)) {
            std::fprintf(stderr, "fan_mqtt_bridge: fan %d: %s\n", i,
                         qPrintable(fan.simulator->errorString()));
            return 1;
        }
        port = fan.simulator->port();
        arguments << QStringLiteral("--fan") << fan.id + QLatin1Char('@') + address.toString();
        QObject::connect(
            fan.simulator.get(), &simulator::FanSimulator::requestHandled,
            [&fan, &changes](const QByteArray& request, const QByteArray& reply) {
                // Stamped before any parsing, so the cost of looking into the frames is not added
                // to the latency.
                const auto now = Clock::now();
                if (fan.change) {
                    Change& change = changes[*fan.change];
                    // The first carrying reply alone sets the time. Later polls repeat the same
                    // humidity and must not move it.
                    if (!change.replyCarried && carries(reply, param::kHumidity, change.humidity))
                        change.replyCarried = now;
                }
                const protocol::Frame frame(request.begin(), request.end());
                const auto view = protocol::parseFrame({frame.data(), frame.size()});
                // Accepts a write whose data starts with the threshold's number and the commanded
                // value. The size check guards both byte reads, and a repeated write does not
                // replace the first arrival time.
                if (fan.pendingThreshold && !fan.writeArrived && view &&
                    view->function == protocol::kFunctionWrite && view->data.size() >= 2 &&
                    view->data[0] == param::kHumidityThreshold &&
                    view->data[1] == *fan.pendingThreshold)
                    fan.writeArrived = now;
            });
    }

    mqtt::test::HomeSide home;
    // The home side is subscribed before the bridge starts, so it is listening when the first
    // states are published.
    if (!home.connect(broker.port(), error) ||
        !runUntil([&] { return home.subscribed(); }, 10000)) {
        std::fprintf(stderr, "fan_mqtt_bridge: home side: %s\n", qPrintable(error));
        return 1;
    }
    QProcess bridge;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TALSO_FAN_AP_HOST"), QStringLiteral("127.0.0.1"));
    environment.insert(QStringLiteral("TALSO_FAN_BROADCAST_HOST"),
                       QStringLiteral("127.255.255.255"));
    environment.insert(QStringLiteral("TALSO_FAN_PORT"), QString::number(port));
    environment.insert(QStringLiteral("TALSO_FAN_DOCUMENTS_DIR"), dir.path());
    bridge.setProcessEnvironment(environment);
    bridge.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bridge.start(QStringLiteral(TALSO_FAN_MQTT_PATH), arguments);
    // The process ID used for all samples is valid only once the process has started.
    if (!bridge.waitForStarted(10000))
        return 1;
    const pid_t pid = static_cast<pid_t>(bridge.processId());

    auto stateTopic = [](const Fan& fan) {
        return QStringLiteral("talso_fan/%1/state").arg(fan.id);
    };
    // Every fan must have shown a state before measuring, so that discovery and first contact stay
    // out of the figures.
    const bool allUp = runUntil(
        [&] {
            for (const Fan& fan : fans)
                if (!home.last(stateTopic(fan)))
                    return false;
            return true;
        },
        60000);
    if (!allUp) {
        std::fprintf(stderr, "fan_mqtt_bridge: not every fan reached the broker\n");
        return 1;
    }

    // Steady polling, nothing changing: what the bridge costs most of the time.
    runFor(2000);
    const bench::ProcessSample idleStart = bench::sampleProcess(pid);
    const auto idleFrom = Clock::now();
    long peakRss = idleStart.rssKb;
    // Memory is read once a second to catch a peak between the two ends. The share below divides
    // by the measured time, which includes these readings: 0.6 s of CPU time over 30 s is 0.02,
    // printed as 2 %.
    for (int s = 0; s < idleSeconds; ++s) {
        runFor(1000);
        peakRss = std::max(peakRss, bench::sampleProcess(pid).rssKb);
    }
    const bench::ProcessSample idleEnd = bench::sampleProcess(pid);
    const double idleShare = (idleEnd.cpuSeconds - idleStart.cpuSeconds) /
                             std::chrono::duration<double>(Clock::now() - idleFrom).count();

    // Changes at the fans, one fan after another, each fan again only after its poll.
    const int gapMs = std::max(1, 1500 / fanCount);
    for (int i = 0; i < samples; ++i) {
        const std::size_t index = static_cast<std::size_t>(i % fanCount);
        // The value rises by one per round, so a fan's next humidity differs from its last. With
        // 50 fans, sample 120 is fan 20 in round 2 and gets 22. The range is 20 to 79 and repeats
        // after 60 rounds.
        const auto value = static_cast<std::uint8_t>(20 + (i / fanCount) % 60);
        changes.push_back({index, value, std::nullopt});
        // Points the fan at its newest change. One whose reply has not been seen by then is left
        // without a time and is skipped below.
        fans[index].change = changes.size() - 1;
        fans[index].simulator->model().setValue(param::kHumidity, {value});
        runFor(gapMs);
    }
    // Leaves time for the last fans to be polled and their states to reach the subscriber before
    // the messages are copied.
    runFor(2500);
    std::vector<double> replyToMessage;
    const std::vector<mqtt::test::Message> messages = home.messages();
    for (const Change& change : changes) {
        if (!change.replyCarried)
            continue;
        const QString topic = stateTopic(fans[change.fan]);
        for (const mqtt::test::Message& message : messages) {
            const QJsonObject state = QJsonDocument::fromJson(message.payload).object();
            // The time condition rules out messages from before the reply, and the first match
            // ends the search, so later states with the same humidity are not counted. A payload
            // without a humidity reads as 0, which no change uses.
            if (message.topic == topic && message.at >= *change.replyCarried &&
                state.value(QStringLiteral("humidity")).toInt() == change.humidity) {
                replyToMessage.push_back(ms(message.at - *change.replyCarried));
                break;
            }
        }
    }

    // Commands from the home side, one fan after another.
    std::vector<double> commandToFrame;
    const bench::ProcessSample busyStart = bench::sampleProcess(pid);
    const auto busyFrom = Clock::now();
    for (int i = 0; i < samples; ++i) {
        Fan& fan = fans[static_cast<std::size_t>(i % fanCount)];
        // Thresholds run from 40 to 80, one higher each round, so a write left over from the fan's
        // previous command does not match the new one.
        const auto value = static_cast<std::uint8_t>(40 + (i / fanCount) % 41);
        fan.pendingThreshold = value;
        // Cleared before publishing, or the arrival of the previous command would end the wait at
        // once.
        fan.writeArrived.reset();
        const auto sent = Clock::now();
        home.publish(QStringLiteral("talso_fan/%1/set/humidity_threshold").arg(fan.id),
                     QByteArray::number(value));
        // A command with no matching write within 5 s adds no sample, so n in the report can be
        // lower than the number of commands.
        runUntil([&] { return fan.writeArrived.has_value(); }, 5000);
        if (fan.writeArrived)
            commandToFrame.push_back(ms(*fan.writeArrived - sent));
        // The pause is part of the busy span, so this CPU share depends on the command rate and is
        // not the cost of flat-out work.
        runFor(gapMs);
    }
    const bench::ProcessSample busyEnd = bench::sampleProcess(pid);
    const double busyShare = (busyEnd.cpuSeconds - busyStart.cpuSeconds) /
                             std::chrono::duration<double>(Clock::now() - busyFrom).count();
    peakRss = std::max(peakRss, busyEnd.rssKb);

    std::printf("fans %d, poll 1000 ms, one mosquitto broker with its default settings\n",
                fanCount);
    std::printf("%-44s %.2f %% of a core over %d s\n", "bridge CPU, steady polling",
                idleShare * 100, idleSeconds);
    std::printf("%-44s %.2f %% of a core\n", "bridge CPU, while commanded", busyShare * 100);
    std::printf("%-44s %.1f MB peak\n", "bridge resident memory", double(peakRss) / 1024.0);
    report("fan reply -> state message at the home side", replyToMessage);
    report("command published -> write frame at the fan", commandToFrame);

    bridge.terminate();
    // Events keep running while the bridge shuts down, so the fans still answer it and QProcess
    // can notice its exit.
    runUntil([&] { return bridge.state() == QProcess::NotRunning; }, 10000);
    return 0;
}
