#pragma once

#include "mqtt/fan_fleet.h"
#include "mqtt/mqtt_client.h"

#include <QStringList>

#include <chrono>
#include <optional>
#include <vector>

namespace talso::mqtt {

// What the service manager or a script can tell apart from the exit status.
enum class Exit : int {
    Ok = 0,           // stopped by SIGTERM or SIGINT
    Usage = 2,        // bad arguments
    Unreadable = 3,   // the password file or the CA file cannot be read or used
    Refused = 4,      // the broker refused the user name or password
    NoFans = 5,       // no fan given and none in the window's list
    NetworkError = 6, // no UDP socket, or the MQTT client could not start
    TlsRefused = 7,   // the broker's certificate was not accepted
};

struct BridgeOptions {
    BrokerSettings broker;
    QString passwordFile;
    QString prefix = QStringLiteral("talso_fan");
    QString discoveryPrefix = QStringLiteral("homeassistant");
    bool discovery = true;
    // The fans of --fan; those of the window's list are added by the caller.
    std::vector<FanSpec> fans;
    std::chrono::milliseconds pollInterval{1000};
    bool help = false;
};

// `arguments` without the program name; nothing (with `problem` set) for bad ones.
std::optional<BridgeOptions> parseBridgeOptions(const QStringList& arguments, QString& problem);
QString bridgeUsage();

// Device IDs the bridge takes: 16 letters, digits, '-' or '_', which fit in topics and in
// Home Assistant's object IDs.
bool validBridgeDeviceId(const QString& id);

// The first line of the password file; nothing (with `problem` naming the file, never its
// content) when it cannot be read or is larger than a password file can be.
std::optional<QByteArray> readPasswordFile(const QString& path, QString& problem);

// Why the CA file cannot be used for TLS (unreadable, or no certificate in it); nothing when
// it can. The library would only find out at the first connection, as an OpenSSL error.
std::optional<QString> caFileProblem(const QString& path);

} // namespace talso::mqtt
