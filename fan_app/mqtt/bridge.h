#pragma once

#include "mqtt/bridge_options.h"
#include "mqtt/fan_fleet.h"
#include "mqtt/mqtt_client.h"
#include "mqtt/topics.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <QHash>

#include <functional>
#include <set>

namespace talso::mqtt {

// Keeps the fans of --fan and of the window's list on the broker: availability, state and
// discovery published retained (again after every reconnect), commands from the set topics
// written to the fans, failures on the error topics. A change of the list takes effect at once.
// Boost asked of a fan that is off switches it on first, as boost runs only while it runs.
class Bridge : public QObject {
    Q_OBJECT
public:
    Bridge(const BridgeOptions& options, const link::LinkConfig& link, QString settingsPath,
           QObject* parent = nullptr);

    // Nothing, or the exit status and why the bridge cannot run.
    std::optional<std::pair<Exit, QString>> start();
    // Says goodbye: the bridge's availability turns offline, then the connection closes.
    void stop();

signals:
    // The bridge cannot go on (the broker refused the credentials).
    void fatal(talso::mqtt::Exit status, const QString& message);

private:
    void onConnected();
    void onMessage(const QString& topic, const QByteArray& payload, bool retained);
    void onCommand(const QString& id, const QString& param, const QByteArray& payload);
    void onConfirmed(const QString& id, const QString& param);
    void onFailed(const QString& id, const QString& param, const QString& value,
                  const QString& reason);
    void setClock(const QString& id);
    void forget(const QString& id);
    void reloadList();
    void publishFan(const QString& id);
    void publishDiscovery(const QString& id);
    // Only a document that differs from the last one sent goes out.
    void publishState(const QString& id);
    void publishError(const QString& id, const QJsonObject& error);
    bool serves(const QString& id) const;

    BridgeOptions options_;
    QString settingsPath_;
    QFileSystemWatcher watcher_;
    QTimer reload_;
    bool listUnreadable_ = false;
    Topics topics_;
    MqttClient client_;
    FanFleet fleet_;
    QTimer clockSync_;
    // The state document last published for each fan.
    QHash<QString, QByteArray> published_;
    // Fans being switched on so that boost can start.
    std::set<QString> boostAfterPower_;
};

void log(const QString& line);

} // namespace talso::mqtt
