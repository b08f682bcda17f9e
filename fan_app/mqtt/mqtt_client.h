#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

struct mosquitto;
struct mosquitto_message;

namespace talso::mqtt {

struct BrokerSettings {
    QString host = QStringLiteral("localhost");
    quint16 port = 1883;
    QString username;
    std::optional<QByteArray> password;
    QString caFile;
    // Published retained by the broker when the connection breaks without a goodbye.
    QString willTopic;
    QByteArray willPayload;
};

// One connection to the broker through libmosquitto. The library's own thread does the
// network work and reconnects with back-off; what it reports reaches this object's thread
// through queued calls, so the signals arrive there.
class MqttClient : public QObject {
    Q_OBJECT
public:
    explicit MqttClient(QObject* parent = nullptr);
    ~MqttClient() override;

    // Sets up the connection and starts the library's thread; false with `error` when the
    // settings cannot be used (for example an unreadable CA file).
    bool Start(const BrokerSettings& settings, QString& error);
    // Sends what is queued and a clean goodbye (the will is not published), then stops.
    void Stop();

    bool Connected() const { return connected_; }
    // Queued while connected; dropped otherwise, since everything retained is published
    // again once the connection is back.
    void Publish(const QString& topic, const QByteArray& payload, bool retain);
    void Subscribe(const QString& pattern);

signals:
    void connected();
    // The broker said no; `reason` is its answer in words. No further attempts follow when
    // it refused the credentials.
    void refused(const QString& reason, bool credentials);
    void disconnected(const QString& reason);
    void messageReceived(const QString& topic, const QByteArray& payload, bool retained);

private:
    static void onConnect(mosquitto*, void* self, int rc);
    static void onDisconnect(mosquitto*, void* self, int rc);
    static void onMessage(mosquitto*, void* self, const mosquitto_message* message);

    mosquitto* handle_ = nullptr;
    bool connected_ = false;
    bool running_ = false;
};

} // namespace talso::mqtt
