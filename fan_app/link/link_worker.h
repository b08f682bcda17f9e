#pragma once

#include "protocol/frame.h"

#include <QObject>

class QTimer;
class QUdpSocket;

namespace talso::link {

class FanLink;

// Lives on the link thread and owns the UDP socket. Each role runs only when its timer
// fires or a datagram arrives, so an idle link sleeps in the event loop.
class LinkWorker : public QObject {
    Q_OBJECT

public:
    explicit LinkWorker(FanLink& link);
    ~LinkWorker() override;

    // Link-thread entry points, posted by FanLink.
    void begin();
    void armSend();
    void applyTarget();

private:
    // The three worker roles: TSend_data_to_udp, TReceive_data_from_udp, TRequest_data_from_udp.
    void sendFromOutbox();
    void receiveReplies();
    void pollFan();

    // Sends to the current target; false when the endpoint is closed or the send failed.
    bool sendToTarget(const protocol::Frame& frame);
    void reopen();
    bool open();
    void close();

    FanLink& link_;
    QUdpSocket* socket_ = nullptr;
    QTimer* sendTimer_ = nullptr;
    QTimer* pollTimer_ = nullptr;
};

} // namespace talso::link
