#pragma once

#include "mqtt/library_events.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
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
// network work and reconnects with back-off; what it reports is handed over to this object's
// thread (LibraryEvents), so the signals arrive there.
class MqttClient : public QObject {
    Q_OBJECT
public:
    explicit MqttClient(QObject* parent = nullptr);
    ~MqttClient() override;

    // Sets up the connection and starts the library's thread; false with `error` when the
    // settings cannot be used (for example an unreadable CA file).
    bool start(const BrokerSettings& settings, QString& error);
    // Publishes `topic` retained, waits a moment for the broker to take it, then says a
    // clean goodbye (so the will is not published) and stops.
    void stop(const QString& topic = {}, const QByteArray& payload = {});

    // Queued while connected; dropped otherwise, since everything retained is published
    // again once the connection is back.
    void publish(const QString& topic, const QByteArray& payload, bool retain);
    void subscribe(const QString& pattern);

signals:
    void connected();
    // The broker said no; `reason` is its answer in words. No further attempts follow when
    // it refused the credentials.
    void refused(const QString& reason, bool credentials);
    void disconnected(const QString& reason);
    // The first connection could not even be started; it is tried again in `retrySeconds`.
    void unreachable(const QString& reason, int retrySeconds);
    // An error the library reports; `final` when it ended the connection for good (TLS).
    void libraryError(const QString& text, bool final);
    void messageReceived(const QString& topic, const QByteArray& payload, bool retained);

private:
    void connectFirst();
    static void onConnect(mosquitto*, void* self, int rc);
    static void onDisconnect(mosquitto*, void* self, int rc);
    static void onMessage(mosquitto*, void* self, const mosquitto_message* message);
    static void onPublish(mosquitto*, void* self, int mid);
    static void onLog(mosquitto*, void* self, int level, const char* text);

    LibraryEvents events_;
    mosquitto* handle_ = nullptr;
    QByteArray host_;
    quint16 port_ = 0;
    std::chrono::seconds firstRetry_{};
    bool looping_ = false;
    bool connected_ = false;
    bool running_ = false;

    // The library's thread tells the stopping thread that the last message has been taken
    // and that the connection is closed.
    std::mutex stopMutex_;
    std::condition_variable stopChanged_;
    std::optional<int> lastMid_;
    bool lastTaken_ = false;
    bool closed_ = false;
};

} // namespace talso::mqtt
