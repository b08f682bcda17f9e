#pragma once

#include <QString>

namespace talso::mqtt {

// The bridge's topics under its prefix.
struct Topics {
    QString prefix;

    QString bridgeAvailability() const { return prefix + QStringLiteral("/bridge/availability"); }
    QString state(const QString& id) const { return fan(id) + QStringLiteral("/state"); }
    QString availability(const QString& id) const {
        return fan(id) + QStringLiteral("/availability");
    }
    QString error(const QString& id) const { return fan(id) + QStringLiteral("/error"); }
    QString set(const QString& id, const QString& param) const {
        return fan(id) + QStringLiteral("/set/") + param;
    }
    // What the bridge listens to: every fan's commands (malformed ones too, so they are
    // answered) and the retained availabilities that tell which fans an earlier run served.
    QString allCommands() const { return prefix + QStringLiteral("/+/set/#"); }
    QString allAvailabilities() const { return prefix + QStringLiteral("/+/availability"); }

private:
    QString fan(const QString& id) const { return prefix + QLatin1Char('/') + id; }
};

} // namespace talso::mqtt
