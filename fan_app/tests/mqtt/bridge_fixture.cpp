/*
 * Builds the surroundings of an end-to-end test and drives the bridge in them as a separate
 * process. SetUp starts the broker and both fans, saves the fan list and connects the home side; a
 * test then calls startBridge, exchanges messages through home and looks at what reached the fans.
 * The simulated fans live on the test's own thread, so waiting has to go through waitUntil: a
 * blocking wait would keep them from answering the bridge. The bridge's stderr is gathered in
 * bridgeStderr and searched for sanitizer reports before each start and at the end.
 */
#include "bridge_fixture.h"

#include "protocol/frame.h"
#include "settings/connection_settings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QTimer>

namespace talso::mqtt::test {

namespace {

// Fast polls keep the ten silent polls before offline at two seconds.
constexpr int PollMs = 200;

} // namespace

bool waitUntil(const std::function<bool()>& condition, int milliseconds) {
    // What the broker's clients see arrives on their own threads, not as events here, so a
    // short timer wakes the loop to look again.
    QTimer wake;
    wake.start(5);
    QDeadlineTimer deadline(milliseconds);
    // The condition is looked at before the deadline, so one that already holds succeeds even with
    // a timeout of zero.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // This call sleeps until an event comes. The 5 ms timer therefore also bounds how late an
        // expired deadline is noticed when nothing else happens.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// For example "switch", KitchenId and "power" give
// homeassistant/switch/talso_fan_ABCDEF0123456789/power/config.
QString configTopic(const char* component, const char* id, const char* object) {
    return QStringLiteral("homeassistant/%1/talso_fan_%2/%3/config")
        .arg(QLatin1String(component), QLatin1String(id), QLatin1String(object));
}

// Text that is not JSON, or is not an object, gives an empty object, so a parse error shows up as
// missing keys.
QJsonObject jsonOf(const QByteArray& payload) {
    return QJsonDocument::fromJson(payload).object();
}

// A failed ASSERT here makes GoogleTest skip the test body but still run TearDown, which must
// therefore cope with a bridge that was not started and a broker that is still null.
void BridgeTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    QString error;
    if (overTls()) {
        tls = makeTlsFiles(dir.path(), error);
        ASSERT_TRUE(tls) << error.toStdString();
    }
    broker = std::make_unique<Broker>(dir.path(), credentials(), tls);
    ASSERT_TRUE(broker->start(error)) << error.toStdString();
    // Port 0 lets the system pick a free port. The bath fan then takes the same port on its own
    // address, because the bridge is told a single port for all fans.
    ASSERT_TRUE(kitchen.start(QHostAddress(QStringLiteral("127.0.0.2")), 0, false, false))
        << kitchen.errorString().toStdString();
    ASSERT_TRUE(bath.start(QHostAddress(QStringLiteral("127.0.0.3")), kitchen.port(), false, false))
        << bath.errorString().toStdString();
    for (simulator::FanSimulator* fan : {&kitchen, &bath}) {
        // Keeps only the data area of write requests, filed under the fan that received them.
        // Reads are left out, or the steady polling would bury the few writes a test looks for.
        QObject::connect(fan, &simulator::FanSimulator::requestHandled, fan,
                         [this, fan](const QByteArray& request, const QByteArray&) {
                             const protocol::Frame frame(request.begin(), request.end());
                             const auto view = protocol::parseFrame({frame.data(), frame.size()});
                             if (view && (view->function == protocol::kFunctionWrite ||
                                          view->function == protocol::kFunctionWriteThenRead))
                                 writes[fan].push_back(
                                     QByteArray(reinterpret_cast<const char*>(view->data.data()),
                                                qsizetype(view->data.size())));
                         });
    }
    writeFanList(true);
    // With credentials the home side stays unconnected, and the test has to connect it before it
    // uses await. Otherwise the subscription is awaited here, so that messages sent once the
    // bridge starts are not missed.
    if (!credentials()) {
        ASSERT_TRUE(home.connect(broker->port(), error, {}, {}, tls ? tls->caFile : QString()))
            << error.toStdString();
        ASSERT_TRUE(waitUntil([&] { return home.subscribed(); }));
    }
}

// The bridge is stopped while the broker still runs, and its log is searched after that, so
// reports written during shutdown count too.
void BridgeTest::TearDown() {
    if (bridge.state() != QProcess::NotRunning)
        stopBridge();
    expectNoSanitizerReport();
    broker.reset();
}

void BridgeTest::expectNoSanitizerReport() {
    const QString log = bridgeLog();
    EXPECT_FALSE(log.contains(QStringLiteral("Sanitizer:")) ||
                 log.contains(QStringLiteral("runtime error:")))
        << log.toStdString();
}

// Without the bath fan an empty list is saved over the old one. The directory is the one
// fanEnvironment passes on as TALSO_FAN_DOCUMENTS_DIR.
void BridgeTest::writeFanList(bool withBath) {
    settings::ConnectionList list;
    if (withBath)
        list.append({QStringLiteral("Bathroom"), QString::fromLatin1(BathId)});
    ASSERT_TRUE(
        settings::saveConnectionList(list, -1, dir.path() + QStringLiteral("/Welo config.ini")));
}

QProcessEnvironment BridgeTest::fanEnvironment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TALSO_FAN_AP_HOST"), QStringLiteral("127.0.0.1"));
    environment.insert(QStringLiteral("TALSO_FAN_BROADCAST_HOST"),
                       QStringLiteral("127.255.255.255"));
    environment.insert(QStringLiteral("TALSO_FAN_PORT"), QString::number(kitchen.port()));
    environment.insert(QStringLiteral("TALSO_FAN_DOCUMENTS_DIR"), dir.path());
    return environment;
}

// A test may start the bridge several times. The log of the previous run is checked before it is
// cleared, or its sanitizer reports would be lost.
void BridgeTest::startBridge(const QStringList& extra, bool withKitchen) {
    expectNoSanitizerReport();
    bridgeStderr.clear();
    bridge.setProcessEnvironment(fanEnvironment());
    QStringList arguments{QStringLiteral("--broker"), broker->address(),
                          QStringLiteral("--poll-ms"), QString::number(PollMs)};
    if (withKitchen)
        arguments << QStringLiteral("--fan") << QStringLiteral("%1@127.0.0.2").arg(KitchenId);
    bridge.start(QStringLiteral(TALSO_FAN_MQTT_PATH), arguments + extra);
    ASSERT_TRUE(bridge.waitForStarted(10000));
}

int BridgeTest::stopBridge() {
    bridge.terminate();
    EXPECT_TRUE(waitUntil([&] { return bridge.state() == QProcess::NotRunning; }));
    return bridge.exitCode();
}

// A crash is returned as -1, so it cannot be mistaken for an expected exit code such as 2 or 3.
std::pair<int, QString> BridgeTest::runBridgeToEnd(const QStringList& arguments) {
    startBridge(arguments);
    EXPECT_TRUE(waitUntil([&] { return bridge.state() == QProcess::NotRunning; }));
    return {bridge.exitStatus() == QProcess::NormalExit ? bridge.exitCode() : -1, bridgeLog()};
}

// Reading takes the text out of the process's buffer, so it is appended to what was read before
// and each call returns the whole log of the run.
QString BridgeTest::bridgeLog() {
    bridgeStderr += QString::fromUtf8(bridge.readAllStandardError());
    return bridgeStderr;
}

QString BridgeTest::topic(const char* id, const QString& rest) const {
    return QStringLiteral("talso_fan/%1/%2").arg(QLatin1String(id), rest);
}

// Only the newest message is examined on each look, so one that is quickly replaced may go unseen.
// After a timeout, found can still hold a message that accept refused; the second check turns that
// into an empty result.
std::optional<Message> BridgeTest::await(const QString& topic,
                                         const std::function<bool(const Message&)>& accept) {
    std::optional<Message> found;
    waitUntil([&] {
        found = home.last(topic);
        return found && (!accept || accept(*found));
    });
    if (found && accept && !accept(*found))
        return std::nullopt;
    return found;
}

// A fan that received no writes has no entry in the map and gives an empty list.
std::vector<QByteArray> BridgeTest::writesAt(const simulator::FanSimulator& fan) const {
    const auto it = writes.find(&fan);
    return it == writes.end() ? std::vector<QByteArray>() : it->second;
}

} // namespace talso::mqtt::test
