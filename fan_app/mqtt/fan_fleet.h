#pragma once

#include "fans/fan_parameters.h"
#include "link/link_config.h"
#include "mqtt/write_queue.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace talso::mqtt {

// A fan the bridge keeps: its ID and, when known beforehand, its address. Without one it is
// found by broadcast, as the window finds the fans of its list.
struct FanSpec {
    QString id;
    QString name;
    std::optional<QHostAddress> host;
};

// Polls every fan of a list over one UDP socket as the window polls its fan: the home read set
// once per poll interval, unicast to the fan's address; a broadcast read of the address while
// a fan without a fixed address has not been found. Commands are written, read back and
// confirmed or reported as failed; a command is for now, so one that cannot be carried out
// within its deadline is reported and dropped, never written later.
class FanFleet : public QObject {
    Q_OBJECT
public:
    FanFleet(const link::LinkConfig& config, std::chrono::milliseconds pollInterval,
             std::vector<FanSpec> fans, QObject* parent = nullptr);

    // False with `error` when no UDP socket could be opened.
    bool start(QString& error);

    const std::vector<FanSpec>& fans() const { return specs_; }
    // Serves these fans from now on: those already served keep what is known of them.
    void setFans(std::vector<FanSpec> fans);
    bool online(const QString& id) const;
    // The fan's last complete status document; empty before its first full answer.
    QJsonObject state(const QString& id) const;
    QString firmware(const QString& id) const;

    // Writes a checked command to the fan; the outcome arrives as commandConfirmed or
    // commandFailed. A newer value for a parameter replaces one still waiting without an
    // answer of its own.
    void write(const QString& id, const fans::FanParameter& parameter, const fans::WriteItem& write,
               const QString& value);

signals:
    void availabilityChanged(const QString& id, bool online);
    void stateChanged(const QString& id, const QJsonObject& state);
    void firmwareKnown(const QString& id, const QString& firmware);
    void commandConfirmed(const QString& id, const QString& param);
    void commandFailed(const QString& id, const QString& param, const QString& value,
                       const QString& reason);

private:
    struct Fan {
        FanSpec spec;
        std::string deviceId;
        std::optional<QHostAddress> address;
        bool heard = false;
        int silentPolls = 0;
        bool online = false;
        QJsonObject state;
        QString firmware;
        WriteQueue writes;
    };

    void poll();
    void search();
    void checkWrites();
    void readPending();
    void apply(Fan& fan, const protocol::Frame& reply, const QHostAddress& sender);
    void sendNext(Fan& fan);
    void sendWrite(Fan& fan);
    void finishWrite(Fan& fan, const std::optional<QString>& failure);
    void dropWrites(Fan& fan, std::vector<QueuedWrite> writes, const QString& reason);
    void send(const QHostAddress& to, const protocol::Frame& frame);
    Fan* find(const QString& id);
    const Fan* find(const QString& id) const;

    link::LinkConfig config_;
    std::vector<FanSpec> specs_;
    std::vector<Fan> fans_;
    QUdpSocket socket_;
    QTimer pollTimer_;
    QTimer searchTimer_;
    QTimer writeTimer_;
};

} // namespace talso::mqtt
