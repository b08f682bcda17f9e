#pragma once

#include "simulator/datagram_faults.h"
#include "simulator/fan_model.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>

namespace talso::simulator {

// A FanModel on UDP. Replies go only to the sender of each request. Besides its own address
// it listens on the matching broadcast address (127.255.255.255 for a loopback address,
// 255.255.255.255 otherwise) so broadcast reads reach it; replies always leave from the
// unicast socket.
class FanSimulator : public QObject {
    Q_OBJECT
public:
    explicit FanSimulator(FanConfig config = {}, QObject* parent = nullptr);

    // Binds address:port (port 0 picks a free one, see port()). Unless the config's report
    // address was set explicitly (reportAddressGiven), 0xA3 reports the listening address.
    // The one-second clock that runs the model starts here unless runClock is false.
    bool start(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0,
               bool reportAddressGiven = false, bool runClock = true);
    // An explicit broadcast address to listen on instead of the matching one; a null address
    // listens on none. Call before start().
    void setBroadcastAddress(const QHostAddress& address);

    quint16 port() const;
    QHostAddress address() const;
    QString errorString() const { return error_; }

    // Faults applied to every reply from now on; FaultOptions{} sends them cleanly again.
    void setFaults(FaultOptions options) { faults_ = DatagramFaults(options); }
    const DatagramFaults& faults() const { return faults_; }
    // An unreachable fan has left the network: requests are neither applied nor answered nor
    // reported, until it is reachable again.
    void setReachable(bool reachable) { reachable_ = reachable; }
    // The requests that arrived while it was unreachable.
    int missedRequests() const { return missed_; }

    FanModel& model() { return model_; }
    const FanModel& model() const { return model_; }

signals:
    // Every request the fan received and its reply (empty when it stayed silent).
    void requestHandled(const QByteArray& request, const QByteArray& reply);

private:
    void readPending(QUdpSocket* socket);
    void tick();
    void sendReply(const QByteArray& reply, const QHostAddress& to, quint16 port);

    FanModel model_;
    DatagramFaults faults_;
    bool reachable_ = true;
    int missed_ = 0;
    QUdpSocket unicast_;
    QUdpSocket broadcast_;
    QTimer clock_;
    std::optional<QHostAddress> broadcastOverride_;
    QString error_;
};

} // namespace talso::simulator
