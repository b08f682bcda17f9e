/*
 * Puts the fan model on two UDP sockets: datagrams from either one run through the same read loop
 * into the model, and a reply passes through the fault shaper before it leaves from the unicast
 * socket, at once or after a delay. start() binds the unicast socket first, because the broadcast
 * socket takes over its port number.
 */
#include "simulator/fan_simulator.h"

#include <QNetworkDatagram>

namespace talso::simulator {

namespace {

constexpr int kClockIntervalMs = 1000;

QHostAddress matchingBroadcast(const QHostAddress& address) {
    if (address.isLoopback()) {
        return QHostAddress(QStringLiteral("127.255.255.255"));
    }
    // IPv6 has no broadcast, so it also gets the null address, which start() takes as "no second
    // socket".
    if (address == QHostAddress::Any || address == QHostAddress::AnyIPv4 ||
        address.protocol() != QAbstractSocket::IPv4Protocol) {
        return {}; // a wildcard socket already receives broadcasts
    }
    return QHostAddress(QHostAddress::Broadcast);
}

protocol::Ipv4 toIpv4(const QHostAddress& address) {
    const quint32 value = address.toIPv4Address();
    return protocol::Ipv4{
        {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
         static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)}};
}

} // namespace

FanSimulator::FanSimulator(FanConfig config, QObject* parent)
    : QObject(parent), model_(std::move(config)) {
    connect(&unicast_, &QUdpSocket::readyRead, this, [this] { readPending(&unicast_); });
    connect(&broadcast_, &QUdpSocket::readyRead, this, [this] { readPending(&broadcast_); });
    clock_.setInterval(kClockIntervalMs);
    connect(&clock_, &QTimer::timeout, this, &FanSimulator::tick);
}

void FanSimulator::setBroadcastAddress(const QHostAddress& address) {
    broadcastOverride_ = address;
}

bool FanSimulator::start(const QHostAddress& address, quint16 port, bool reportAddressGiven,
                         bool runClock) {
    if (!unicast_.bind(address, port)) {
        error_ = unicast_.errorString();
        return false;
    }
    if (!reportAddressGiven && address.protocol() == QAbstractSocket::IPv4Protocol &&
        address != QHostAddress::AnyIPv4) {
        model_.setReportAddress(toIpv4(address));
    }
    const QHostAddress broadcast = broadcastOverride_.value_or(matchingBroadcast(address));
    // With port 0 the system picks the number in the bind above, hence localPort(). Sharing lets
    // several simulators on one machine listen on the same broadcast address and port.
    if (!broadcast.isNull() &&
        !broadcast_.bind(broadcast, unicast_.localPort(),
                         QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        error_ = broadcast_.errorString();
        // The sockets are wired up in the constructor, so a failed start would go on answering if
        // this one stayed open.
        unicast_.close();
        return false;
    }
    if (runClock) {
        clock_.start();
    }
    return true;
}

quint16 FanSimulator::port() const {
    return unicast_.localPort();
}

QHostAddress FanSimulator::address() const {
    return unicast_.localAddress();
}

void FanSimulator::readPending(QUdpSocket* socket) {
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram request = socket->receiveDatagram();
        // Checked only after the datagram is taken off the socket; otherwise it would stay pending
        // and the loop would not end.
        if (!reachable_) {
            ++missed_;
            continue;
        }
        const QByteArray data = request.data();
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
        const auto reply =
            model_.handle(protocol::Bytes(bytes, static_cast<std::size_t>(data.size())));
        QByteArray replyBytes;
        if (reply) {
            replyBytes = QByteArray(reinterpret_cast<const char*>(reply->data()),
                                    static_cast<qsizetype>(reply->size()));
            // Only ever back to whoever asked, from our own unicast address.
            sendReply(replyBytes, request.senderAddress(),
                      static_cast<quint16>(request.senderPort()));
        }
        // Carries the reply as the model made it, so one that the faults drop still shows here.
        emit requestHandled(data, replyBytes);
    }
}

void FanSimulator::sendReply(const QByteArray& reply, const QHostAddress& to, quint16 port) {
    for (const QByteArray& datagram : faults_.shape(reply)) {
        if (faults_.options().delayMs > 0) {
            // The lambda holds copies, since the caller's buffers are gone when the timer fires.
            QTimer::singleShot(faults_.options().delayMs, this, [this, datagram, to, port] {
                unicast_.writeDatagram(datagram, to, port);
            });
        } else {
            unicast_.writeDatagram(datagram, to, port);
        }
    }
}

void FanSimulator::tick() {
    model_.advance(1);
}

} // namespace talso::simulator
