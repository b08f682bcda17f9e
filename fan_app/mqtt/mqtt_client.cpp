#include "mqtt/mqtt_client.h"

#include <QTimer>

#include <cerrno>
#include <cstring>

#include <mosquitto.h>

namespace talso::mqtt {

namespace {

constexpr int KeepAliveSeconds = 30;
// The will, the last word at a stop and the commands are acknowledged. What the bridge
// publishes while it runs is not: over one TCP connection it arrives anyway, everything
// retained is published again after a reconnect, and each acknowledge would leave the
// broker waiting (Nagle) for our delayed TCP acknowledge before it may forward the next
// command, up to 40 ms.
constexpr int QoS = 1;
constexpr int RunningQoS = 0;
// Back-off between attempts: 1, 2, 4 … up to 30 seconds.
constexpr unsigned FirstRetrySeconds = 1;
constexpr unsigned LastRetrySeconds = 30;
// How long a stop waits for the broker to take the last message and the goodbye.
constexpr auto StopWait = std::chrono::seconds(2);

struct Library {
    Library() { mosquitto_lib_init(); }
    ~Library() { mosquitto_lib_cleanup(); }
};

void initLibrary() {
    static Library library;
}

} // namespace

MqttClient::MqttClient(QObject* parent) : QObject(parent) {
    initLibrary();
}

MqttClient::~MqttClient() {
    stop();
    if (handle_)
        mosquitto_destroy(handle_);
}

bool MqttClient::start(const BrokerSettings& settings, QString& error) {
    handle_ = mosquitto_new(nullptr, true, this);
    if (!handle_) {
        error = QStringLiteral("cannot create the MQTT client");
        return false;
    }
    mosquitto_int_option(handle_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_int_option(handle_, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_connect_callback_set(handle_, &MqttClient::onConnect);
    mosquitto_disconnect_callback_set(handle_, &MqttClient::onDisconnect);
    mosquitto_message_callback_set(handle_, &MqttClient::onMessage);
    mosquitto_publish_callback_set(handle_, &MqttClient::onPublish);
    mosquitto_log_callback_set(handle_, &MqttClient::onLog);
    mosquitto_reconnect_delay_set(handle_, FirstRetrySeconds, LastRetrySeconds, true);
    if (!settings.willTopic.isEmpty()) {
        const QByteArray topic = settings.willTopic.toUtf8();
        if (mosquitto_will_set(handle_, topic.constData(), int(settings.willPayload.size()),
                               settings.willPayload.constData(), QoS, true) != MOSQ_ERR_SUCCESS) {
            error = QStringLiteral("cannot use %1 as the will topic").arg(settings.willTopic);
            return false;
        }
    }
    if (!settings.username.isEmpty() || settings.password) {
        const QByteArray user = settings.username.toUtf8();
        const QByteArray password = settings.password.value_or(QByteArray());
        if (mosquitto_username_pw_set(handle_, user.isEmpty() ? nullptr : user.constData(),
                                      settings.password ? password.constData() : nullptr) !=
            MOSQ_ERR_SUCCESS) {
            error = QStringLiteral("cannot use the user name");
            return false;
        }
    }
    if (!settings.caFile.isEmpty()) {
        const QByteArray caFile = settings.caFile.toLocal8Bit();
        const int rc =
            mosquitto_tls_set(handle_, caFile.constData(), nullptr, nullptr, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            error = QStringLiteral("cannot use %1 for TLS: %2")
                        .arg(settings.caFile, QString::fromUtf8(mosquitto_strerror(rc)));
            return false;
        }
    }
    host_ = settings.host.toUtf8();
    port_ = settings.port;
    firstRetry_ = std::chrono::seconds(FirstRetrySeconds);
    running_ = true;
    connectFirst();
    return true;
}

// Once a connection has been set up, the library's thread keeps it and reconnects; a broker
// that refuses the very first attempt at once (nothing listening yet, the name not known yet)
// would end that thread, so the first attempt is repeated here until it gets under way.
void MqttClient::connectFirst() {
    int rc = mosquitto_connect_async(handle_, host_.constData(), port_, KeepAliveSeconds);
    if (rc == MOSQ_ERR_SUCCESS)
        rc = mosquitto_loop_start(handle_);
    if (rc == MOSQ_ERR_SUCCESS) {
        looping_ = true;
        return;
    }
    const QString reason = rc == MOSQ_ERR_ERRNO ? QString::fromLocal8Bit(std::strerror(errno))
                                                : QString::fromUtf8(mosquitto_strerror(rc));
    emit unreachable(reason, int(firstRetry_.count()));
    QTimer::singleShot(firstRetry_, this, [this] {
        if (running_)
            connectFirst();
    });
    firstRetry_ = std::min(firstRetry_ * 2, std::chrono::seconds(LastRetrySeconds));
}

void MqttClient::stop(const QString& topic, const QByteArray& payload) {
    if (!running_)
        return;
    running_ = false;
    if (connected_) {
        std::unique_lock lock(stopMutex_);
        if (!topic.isEmpty()) {
            // The lock is held across the publish so the acknowledge cannot come first.
            const QByteArray name = topic.toUtf8();
            int mid = 0;
            if (mosquitto_publish(handle_, &mid, name.constData(), int(payload.size()),
                                  payload.constData(), QoS, true) == MOSQ_ERR_SUCCESS) {
                lastMid_ = mid;
                stopChanged_.wait_for(lock, StopWait, [this] { return lastTaken_; });
            }
        }
        // A goodbye sent while the broker still delivers to us can be lost; the broker then
        // takes the closed socket for a crash and publishes the will.
        closed_ = false;
        if (mosquitto_disconnect(handle_) == MOSQ_ERR_SUCCESS)
            stopChanged_.wait_for(lock, StopWait, [this] { return closed_; });
    }
    mosquitto_disconnect(handle_);
    if (looping_)
        mosquitto_loop_stop(handle_, false);
    looping_ = false;
    connected_ = false;
}

void MqttClient::publish(const QString& topic, const QByteArray& payload, bool retain) {
    if (!connected_)
        return;
    const QByteArray name = topic.toUtf8();
    mosquitto_publish(handle_, nullptr, name.constData(), int(payload.size()), payload.constData(),
                      RunningQoS, retain);
}

void MqttClient::subscribe(const QString& pattern) {
    const QByteArray name = pattern.toUtf8();
    mosquitto_subscribe(handle_, nullptr, name.constData(), QoS);
}

void MqttClient::onConnect(mosquitto* handle, void* self, int rc) {
    auto* client = static_cast<MqttClient*>(self);
    if (rc == 0) {
        client->events_.post([client] {
            client->connected_ = true;
            emit client->connected();
        });
        return;
    }
    // MQTT 3.1.1: 4 is a bad user name or password, 5 not authorised.
    const bool credentials = rc == 4 || rc == 5;
    const QString reason = QString::fromUtf8(mosquitto_connack_string(rc));
    // Trying again with the same credentials would only fill the broker's log; the other
    // refusals may pass, and the library tries again.
    if (credentials)
        mosquitto_disconnect(handle);
    client->events_.post(
        [client, reason, credentials] { emit client->refused(reason, credentials); });
}

void MqttClient::onLog(mosquitto*, void* self, int level, const char* text) {
    if (level != MOSQ_LOG_ERR)
        return;
    auto* client = static_cast<MqttClient*>(self);
    const QString line = QString::fromUtf8(text);
    // A failed TLS handshake ends the library's thread without a disconnect: nothing would
    // ever connect again, so it is as final as refused credentials.
    const bool tls = line.startsWith(QLatin1String("OpenSSL Error"));
    client->events_.post([client, line, tls] { emit client->libraryError(line, tls); });
}

void MqttClient::onPublish(mosquitto*, void* self, int mid) {
    auto* client = static_cast<MqttClient*>(self);
    std::lock_guard lock(client->stopMutex_);
    if (client->lastMid_ == mid) {
        client->lastTaken_ = true;
        client->stopChanged_.notify_all();
    }
}

void MqttClient::onDisconnect(mosquitto*, void* self, int rc) {
    auto* client = static_cast<MqttClient*>(self);
    {
        std::lock_guard lock(client->stopMutex_);
        client->closed_ = true;
        client->stopChanged_.notify_all();
    }
    const QString reason = QString::fromUtf8(mosquitto_strerror(rc));
    client->events_.post([client, reason, rc] {
        const bool was = client->connected_;
        client->connected_ = false;
        if (was && rc != 0)
            emit client->disconnected(reason);
    });
}

void MqttClient::onMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto* client = static_cast<MqttClient*>(self);
    const QString topic = QString::fromUtf8(message->topic);
    const QByteArray payload(static_cast<const char*>(message->payload), message->payloadlen);
    const bool retained = message->retain;
    client->events_.post([client, topic, payload, retained] {
        emit client->messageReceived(topic, payload, retained);
    });
}

} // namespace talso::mqtt
