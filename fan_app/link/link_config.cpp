/*
 * Starts from the built-in link defaults and replaces those that the environment overrides. A host
 * variable holding only spaces counts as unset.
 */
#include "link/link_config.h"

#include <QtGlobal>

namespace talso::link {

namespace {

QString hostFromEnvironment(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name).trimmed();
    return value.isEmpty() ? fallback : value;
}

} // namespace

LinkConfig LinkConfig::fromEnvironment() {
    LinkConfig config;
    config.apHost = hostFromEnvironment("TALSO_FAN_AP_HOST", config.apHost);
    config.broadcastHost = hostFromEnvironment("TALSO_FAN_BROADCAST_HOST", config.broadcastHost);
    bool ok = false;
    const uint port = qEnvironmentVariable("TALSO_FAN_PORT").trimmed().toUInt(&ok);
    // The range is checked before narrowing: 70000 would otherwise become port 4464 in 16 bits.
    if (ok && port >= 1 && port <= 65535) {
        config.port = static_cast<std::uint16_t>(port);
    }
    return config;
}

} // namespace talso::link
