#pragma once

#include "broker.h"
#include "home_side.h"
#include "simulator/fan_simulator.h"

#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace talso::mqtt::test {

inline constexpr char KitchenId[] = "ABCDEF0123456789";
inline constexpr char BathId[] = "0123456789ABCDEF";

// Runs the event loop of this thread (the simulated fans answer on it) until `condition`
// holds or a generous deadline passes.
bool waitUntil(const std::function<bool()>& condition, int milliseconds = 30000);

QJsonObject jsonOf(const QByteArray& payload);
// The retained discovery topic of one entity of a fan under the default prefix.
QString configTopic(const char* component, const char* id, const char* object);

// A broker, two simulated fans on loopback (the kitchen fan given by --fan with its address,
// the bath fan from the window's list and found by broadcast), the bridge as its own process
// and the home-automation side.
class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual std::optional<Credentials> credentials() const { return std::nullopt; }
    virtual bool overTls() const { return false; }

    // Starts talso_fan_mqtt; `extra` comes after the broker, fan and poll options.
    void startBridge(const QStringList& extra = {}, bool withKitchen = true);
    // SIGTERM, then waits for the exit; the exit code.
    int stopBridge();
    // Runs the bridge to its end; exit code and what it wrote to stderr.
    std::pair<int, QString> runBridgeToEnd(const QStringList& arguments);
    void writeFanList(bool withBath);
    // What the bridge has written to stderr so far.
    QString bridgeLog();
    // A sanitizer build of the bridge reports what it found there; the test fails with it.
    void expectNoSanitizerReport();

    QString topic(const char* id, const QString& rest) const;
    // The newest message on a topic, waited for until `accept` takes it.
    std::optional<Message> await(const QString& topic,
                                 const std::function<bool(const Message&)>& accept = {});
    // The data areas of the writes (functions 2 and 3) that reached a fan, in order.
    std::vector<QByteArray> writesAt(const simulator::FanSimulator& fan) const;
    QProcessEnvironment fanEnvironment() const;

    QTemporaryDir dir;
    std::optional<TlsFiles> tls;
    std::unique_ptr<Broker> broker;
    simulator::FanSimulator kitchen{simulator::FanConfig{KitchenId, 6, {{127, 0, 0, 2}}}};
    simulator::FanSimulator bath{simulator::FanConfig{BathId, 6, {{127, 0, 0, 3}}}};
    HomeSide home;
    QProcess bridge;
    std::map<const simulator::FanSimulator*, std::vector<QByteArray>> writes;
    QString bridgeStderr;
};

} // namespace talso::mqtt::test
