#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

struct mosquitto;
struct mosquitto_message;

namespace talso::mqtt::test {

struct Message {
    QString topic;
    QByteArray payload;
    bool retained = false;
    std::chrono::steady_clock::time_point at; // when it arrived
};

// The home-automation system's end: a libmosquitto client subscribed to everything, which
// resubscribes after the broker comes back.
class HomeSide {
public:
    HomeSide();
    ~HomeSide();

    bool connect(quint16 port, QString& error, const QString& user = {},
                 const QString& password = {}, const QString& caFile = {});
    // True once the subscription of the current connection has been granted.
    bool subscribed() const;
    int subscriptions() const;
    void publish(const QString& topic, const QByteArray& payload, bool retain = false);

    std::vector<Message> messages() const;
    // The newest message on `topic`, if any came.
    std::optional<Message> last(const QString& topic) const;
    void clear();

private:
    static void onConnect(mosquitto*, void* self, int rc);
    static void onSubscribe(mosquitto*, void* self, int, int, const int*);
    static void onMessage(mosquitto*, void* self, const mosquitto_message* message);

    mosquitto* handle_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<Message> messages_;
    int subscriptions_ = 0;
    bool subscribed_ = false;
};

} // namespace talso::mqtt::test
