/*
 * Keeps everything an MQTT client receives, so that a test can ask for it at any time. connect()
 * starts libmosquitto's network thread, and that thread runs the static callbacks, which find
 * their object through the self pointer. Callbacks and readers share the messages and the
 * subscription state under one mutex, and readers get copies.
 */
#include "home_side.h"

#include <mosquitto.h>

namespace talso::mqtt::test {

HomeSide::HomeSide() {
    mosquitto_lib_init();
    // The client has no fixed id and a clean session, so the broker forgets its subscription when
    // the connection ends.
    handle_ = mosquitto_new(nullptr, true, this);
    mosquitto_connect_callback_set(handle_, &HomeSide::onConnect);
    mosquitto_subscribe_callback_set(handle_, &HomeSide::onSubscribe);
    mosquitto_message_callback_set(handle_, &HomeSide::onMessage);
    mosquitto_reconnect_delay_set(handle_, 1, 1, false);
}

HomeSide::~HomeSide() {
    // The order matters: without force, loop_stop waits for the thread to end, which it does after
    // a disconnect, and only then may the handle go.
    mosquitto_disconnect(handle_);
    mosquitto_loop_stop(handle_, false);
    mosquitto_destroy(handle_);
}

bool HomeSide::connect(quint16 port, QString& error, const QString& user, const QString& password,
                       const QString& caFile) {
    if (!caFile.isEmpty())
        mosquitto_tls_set(handle_, caFile.toLocal8Bit().constData(), nullptr, nullptr, nullptr,
                          nullptr);
    if (!user.isEmpty())
        mosquitto_username_pw_set(handle_, user.toUtf8().constData(),
                                  password.toUtf8().constData());
    // Success means that the request went out, not that the broker accepted it; subscribed() tells
    // that. TLS and the login must be set before this.
    int rc = mosquitto_connect(handle_, "127.0.0.1", port, 30);
    if (rc == MOSQ_ERR_SUCCESS)
        rc = mosquitto_loop_start(handle_);
    if (rc != MOSQ_ERR_SUCCESS)
        error = QString::fromUtf8(mosquitto_strerror(rc));
    return rc == MOSQ_ERR_SUCCESS;
}

bool HomeSide::subscribed() const {
    std::lock_guard lock(mutex_);
    return subscribed_;
}

int HomeSide::subscriptions() const {
    std::lock_guard lock(mutex_);
    return subscriptions_;
}

void HomeSide::publish(const QString& topic, const QByteArray& payload, bool retain) {
    const QByteArray name = topic.toUtf8();
    mosquitto_publish(handle_, nullptr, name.constData(), int(payload.size()), payload.constData(),
                      1, retain);
}

std::vector<Message> HomeSide::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::optional<Message> HomeSide::last(const QString& topic) const {
    std::lock_guard lock(mutex_);
    for (auto it = messages_.rbegin(); it != messages_.rend(); ++it)
        if (it->topic == topic)
            return *it;
    return std::nullopt;
}

void HomeSide::clear() {
    std::lock_guard lock(mutex_);
    messages_.clear();
}

void HomeSide::onConnect(mosquitto* handle, void* self, int rc) {
    if (rc != 0)
        return;
    {
        auto* side = static_cast<HomeSide*>(self);
        std::lock_guard lock(side->mutex_);
        // Cleared before subscribing anew. The count of subscriptions is kept, so it grows with
        // each reconnection.
        side->subscribed_ = false;
    }
    mosquitto_subscribe(handle, nullptr, "#", 1);
}

void HomeSide::onSubscribe(mosquitto*, void* self, int, int, const int*) {
    auto* side = static_cast<HomeSide*>(self);
    std::lock_guard lock(side->mutex_);
    side->subscribed_ = true;
    ++side->subscriptions_;
}

void HomeSide::onMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto* side = static_cast<HomeSide*>(self);
    std::lock_guard lock(side->mutex_);
    // Everything is copied, because the library frees the message after the callback returns.
    side->messages_.push_back(
        {QString::fromUtf8(message->topic),
         QByteArray(static_cast<const char*>(message->payload), message->payloadlen),
         message->retain, std::chrono::steady_clock::now()});
}

} // namespace talso::mqtt::test
