#pragma once

#include <QProcess>
#include <QString>

#include <optional>

namespace talso::mqtt::test {

struct Credentials {
    QString user;
    QString password;
};

// Debian's mosquitto on a free loopback port, with a configuration file of its own in `dir`;
// with credentials it takes only that user and password.
class Broker {
public:
    Broker(QString dir, std::optional<Credentials> credentials = std::nullopt);
    ~Broker();

    // Starts it and waits until it takes connections; the same port again after Stop().
    bool Start(QString& error);
    void Stop();
    quint16 Port() const { return port_; }
    // What the broker has logged since it last started.
    QString Log();
    QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

private:
    bool writeFiles(QString& error);

    QString dir_;
    std::optional<Credentials> credentials_;
    quint16 port_ = 0;
    QProcess process_;
    QByteArray log_;
};

} // namespace talso::mqtt::test
