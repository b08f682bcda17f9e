#include "mqtt/discovery_configs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace talso::mqtt {

namespace {

struct Entity {
    const char* component;
    const char* object;
};

// Every entity a fan has, in the order they are published.
constexpr Entity Entities[] = {
    {"fan", "fan"},      {"sensor", "humidity"},     {"sensor", "temperature"},
    {"sensor", "speed"}, {"binary_sensor", "alarm"}, {"switch", "boost"},
};

QString nodeId(const QString& id) {
    return QStringLiteral("talso_fan_") + id;
}

QString topicOf(const QString& discoveryPrefix, const Entity& entity, const QString& id) {
    return QStringLiteral("%1/%2/%3/%4/config")
        .arg(discoveryPrefix, QLatin1String(entity.component), nodeId(id),
             QLatin1String(entity.object));
}

QJsonObject entityConfig(const Entity& entity, const Topics& topics, const FanDescription& fan) {
    const QString object = QLatin1String(entity.object);
    const QString state = topics.state(fan.id);
    QJsonObject config{
        {QStringLiteral("unique_id"), nodeId(fan.id) + QLatin1Char('_') + object},
        {QStringLiteral("availability"),
         QJsonArray{QJsonObject{{QStringLiteral("topic"), topics.bridgeAvailability()}},
                    QJsonObject{{QStringLiteral("topic"), topics.availability(fan.id)}}}},
        {QStringLiteral("availability_mode"), QStringLiteral("all")},
        {QStringLiteral("state_topic"), state},
    };
    QJsonObject device{{QStringLiteral("identifiers"), QJsonArray{nodeId(fan.id)}},
                       {QStringLiteral("name"), fan.name.isEmpty() ? fan.id : fan.name},
                       {QStringLiteral("manufacturer"), QStringLiteral("Talso")},
                       {QStringLiteral("model"), QStringLiteral("Wi-Fi room fan")},
                       {QStringLiteral("serial_number"), fan.id}};
    if (!fan.firmware.isEmpty())
        device.insert(QStringLiteral("sw_version"), fan.firmware);
    config.insert(QStringLiteral("device"), device);

    auto set = [&](const char* key, const QJsonValue& value) {
        config.insert(QLatin1String(key), value);
    };
    if (object == QLatin1String("fan")) {
        // The fan entity takes the device's name.
        set("name", QJsonValue::Null);
        set("command_topic", topics.set(fan.id, QStringLiteral("power")));
        set("state_value_template", QStringLiteral("{{ 'on' if value_json.power else 'off' }}"));
        set("payload_on", QStringLiteral("on"));
        set("payload_off", QStringLiteral("off"));
        set("preset_modes", QJsonArray{QStringLiteral("normal"), QStringLiteral("boost")});
        set("preset_mode_state_topic", state);
        set("preset_mode_value_template",
            QStringLiteral("{{ 'boost' if value_json.boost else 'normal' }}"));
        set("preset_mode_command_topic", topics.set(fan.id, QStringLiteral("boost")));
        set("preset_mode_command_template",
            QStringLiteral("{{ 'on' if value == 'boost' else 'off' }}"));
    } else if (object == QLatin1String("humidity")) {
        set("name", QStringLiteral("Humidity"));
        set("device_class", QStringLiteral("humidity"));
        set("state_class", QStringLiteral("measurement"));
        set("unit_of_measurement", QStringLiteral("%"));
        set("value_template", QStringLiteral("{{ value_json.humidity }}"));
    } else if (object == QLatin1String("temperature")) {
        set("name", QStringLiteral("Temperature"));
        set("device_class", QStringLiteral("temperature"));
        set("state_class", QStringLiteral("measurement"));
        set("unit_of_measurement", QStringLiteral("°C"));
        set("value_template", QStringLiteral("{{ value_json.temperature }}"));
    } else if (object == QLatin1String("speed")) {
        set("name", QStringLiteral("Speed"));
        set("icon", QStringLiteral("mdi:fan"));
        set("state_class", QStringLiteral("measurement"));
        set("unit_of_measurement", QStringLiteral("rpm"));
        set("value_template", QStringLiteral("{{ value_json.speed }}"));
    } else if (object == QLatin1String("alarm")) {
        set("name", QStringLiteral("Alarm"));
        set("device_class", QStringLiteral("problem"));
        set("value_template", QStringLiteral("{{ 'ON' if value_json.alarm else 'OFF' }}"));
    } else {
        set("name", QStringLiteral("Boost"));
        set("icon", QStringLiteral("mdi:fan-plus"));
        set("command_topic", topics.set(fan.id, QStringLiteral("boost")));
        set("payload_on", QStringLiteral("on"));
        set("payload_off", QStringLiteral("off"));
        set("value_template", QStringLiteral("{{ 'on' if value_json.boost else 'off' }}"));
        set("state_on", QStringLiteral("on"));
        set("state_off", QStringLiteral("off"));
    }
    return config;
}

} // namespace

std::vector<DiscoveryConfig> discoveryConfigs(const QString& discoveryPrefix, const Topics& topics,
                                              const FanDescription& fan) {
    std::vector<DiscoveryConfig> configs;
    for (const Entity& entity : Entities)
        configs.push_back(
            {topicOf(discoveryPrefix, entity, fan.id),
             QJsonDocument(entityConfig(entity, topics, fan)).toJson(QJsonDocument::Compact)});
    return configs;
}

std::vector<DiscoveryConfig> discoveryRemovals(const QString& discoveryPrefix, const QString& id) {
    std::vector<DiscoveryConfig> removals;
    for (const Entity& entity : Entities)
        removals.push_back({topicOf(discoveryPrefix, entity, id), {}});
    return removals;
}

} // namespace talso::mqtt
