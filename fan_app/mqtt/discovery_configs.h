#pragma once

#include "mqtt/topics.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace talso::mqtt {

struct DiscoveryConfig {
    QString topic;
    QByteArray payload; // empty: the entity is removed
};

struct FanDescription {
    QString id;
    QString name;
    QString firmware; // empty while unknown
};

// Home Assistant's MQTT discovery messages for one fan: the fan itself (on/off, normal and
// boost as presets), its measurements and status flags as sensors, every setting of the
// window as a number, select, switch or time, a button that sets the fan's clock, and its
// firmware and address as diagnostics; all on the fan's state topic and both availability
// topics.
std::vector<DiscoveryConfig> discoveryConfigs(const QString& discoveryPrefix, const Topics& topics,
                                              const FanDescription& fan);
// The same topics with empty payloads, which make Home Assistant forget the fan.
std::vector<DiscoveryConfig> discoveryRemovals(const QString& discoveryPrefix, const QString& id);

} // namespace talso::mqtt
