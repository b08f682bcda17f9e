#pragma once

#include <QProcess>
#include <QString>

#include <optional>

namespace talso::mqtt::test {

struct Credentials {
    QString user;
    QString password;
};

// The files of a TLS listener for 127.0.0.1: a CA of its own and the broker's certificate
// signed by it, and a second CA that signed nothing.
struct TlsFiles {
    QString caFile;
    QString certFile;
    QString keyFile;
    QString otherCaFile;
};
// Made with openssl in `dir`.
std::optional<TlsFiles> makeTlsFiles(const QString& dir, QString& error);

// Debian's mosquitto on a free loopback port, with a configuration file of its own in `dir`;
// with credentials it takes only that user and password; with TLS files it talks only TLS.
class Broker {
public:
    Broker(QString dir, std::optional<Credentials> credentials = std::nullopt,
           std::optional<TlsFiles> tls = std::nullopt);
    ~Broker();

    // Starts it and waits until it takes connections; the same port again after Stop().
    bool start(QString& error);
    void stop();
    quint16 port() const { return port_; }
    // What the broker has logged since it last started.
    QString log();
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

private:
    bool writeFiles(QString& error);

    QString dir_;
    std::optional<Credentials> credentials_;
    std::optional<TlsFiles> tls_;
    quint16 port_ = 0;
    QProcess process_;
    QByteArray log_;
};

} // namespace talso::mqtt::test
