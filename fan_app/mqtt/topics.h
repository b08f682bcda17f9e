#pragma once

#include <QString>

namespace talso::mqtt {

// The bridge's topics under its prefix.
struct Topics {
    QString prefix;

    QString BridgeAvailability() const { return prefix + QStringLiteral("/bridge/availability"); }
    QString State(const QString& id) const { return fan(id) + QStringLiteral("/state"); }
    QString Availability(const QString& id) const {
        return fan(id) + QStringLiteral("/availability");
    }
    QString Error(const QString& id) const { return fan(id) + QStringLiteral("/error"); }
    QString Set(const QString& id, const QString& param) const {
        return fan(id) + QStringLiteral("/set/") + param;
    }
    // What the bridge listens to: every fan's commands and the retained availabilities that
    // tell which fans an earlier run served.
    QString AllCommands() const { return prefix + QStringLiteral("/+/set/+"); }
    QString AllAvailabilities() const { return prefix + QStringLiteral("/+/availability"); }

private:
    QString fan(const QString& id) const { return prefix + QLatin1Char('/') + id; }
};

} // namespace talso::mqtt
