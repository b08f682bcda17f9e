/*
 * Turns a constant table of entities into the JSON messages that tell Home Assistant which
 * entities a fan has, one message per row. discoveryConfigs() walks the table; for each row
 * entityConfig() writes the shared fields and componentFields() adds those of the row's component,
 * with helpers for the fan, the sensors and the selects. discoveryRemovals() walks the same table,
 * so for the same prefix and ID it names the same topics. The code sends nothing and keeps no
 * state between calls. The templates read the fan's state document by key, so a row's object ID
 * has to match a key there.
 */
#include "mqtt/discovery_configs.h"

#include "fans/fan_parameters.h"
#include "mqtt/command_payload.h"
#include "protocol/parameters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <string_view>

namespace talso::mqtt {

namespace {

// None leaves `entity_category` out of the message, which makes the entity one of the device's
// main ones in Home Assistant.
enum class Category { None, Config, Diagnostic };

// One row of the table. The texts are pointers to literals, so the table can be constexpr, and the
// null defaults let a row stop after the last field it needs.
struct Entity {
    const char* component;
    // The object ID, which is also the key of the state document and the parameter of the
    // command topic unless `param` names another.
    const char* object;
    // Null becomes a JSON null, with which Home Assistant shows the entity under the device's name
    // alone; the fan itself uses this.
    const char* name;
    Category category = Category::None;
    // Null leaves the icon to Home Assistant, which picks one by component and device class.
    const char* icon = nullptr;
    // Lets the object ID differ from the command: the button is `set_clock` in its topic and
    // unique ID, but its press goes to the parameter `clock`.
    const char* param = nullptr;
};

using enum Category;

// Every entity a fan has, in the order they are published. The first six came first; their
// IDs and topics stay as Home Assistant knows them.
constexpr Entity Entities[] = {
    {"fan", "fan", nullptr},
    {"sensor", "humidity", "Humidity"},
    {"sensor", "temperature", "Temperature"},
    {"sensor", "speed", "Speed", None, "mdi:fan"},
    {"binary_sensor", "alarm", "Alarm"},
    {"switch", "boost", "Boost", None, "mdi:fan-plus"},
    {"number", "humidity_threshold", "Humidity threshold", Config, "mdi:water-percent"},
    {"number", "temperature_threshold", "Temperature threshold", Config, "mdi:thermometer"},
    {"number", "boost_speed", "Boost speed", Config, "mdi:fan-plus"},
    {"number", "motion_light_speed", "Motion and light speed", Config, "mdi:motion-sensor"},
    {"number", "interval_speed", "Interval speed", Config, "mdi:fan-clock"},
    {"select", "humidity_sensor_mode", "Humidity sensor mode", Config, "mdi:water-percent"},
    {"select", "turn_off_delay", "Turn-off delay", Config, "mdi:timer-off-outline"},
    {"select", "turn_on_delay", "Turn-on delay", Config, "mdi:timer-outline"},
    {"switch", "24_hours_mode", "24-hours mode", Config, "mdi:hours-24"},
    {"switch", "light_sensor", "Light sensor", Config, "mdi:brightness-6"},
    {"switch", "temperature_sensor", "Temperature sensor", Config, "mdi:thermometer"},
    {"switch", "motion_sensor", "Motion sensor", Config, "mdi:motion-sensor"},
    {"switch", "external_switch", "External switch", Config, "mdi:light-switch"},
    {"switch", "interval_ventilation", "Interval ventilation", Config, "mdi:fan-clock"},
    {"switch", "silent_mode", "Silent mode", Config, "mdi:volume-off"},
    {"time", "silent_from", "Silent period start", Config, "mdi:clock-start"},
    {"time", "silent_to", "Silent period end", Config, "mdi:clock-end"},
    {"button", "set_clock", "Set clock", Config, "mdi:clock-edit-outline", "clock"},
    {"sensor", "boost_time_left", "Boost time left", None, "mdi:timer-sand"},
    {"binary_sensor", "timer_active", "Timer", None, "mdi:timer-outline"},
    {"binary_sensor", "humidity_sensor_active", "Humidity sensor active", None,
     "mdi:water-percent"},
    {"binary_sensor", "light_sensor_active", "Light sensor active", None, "mdi:brightness-6"},
    {"binary_sensor", "temperature_sensor_active", "Temperature sensor active", None,
     "mdi:thermometer"},
    {"binary_sensor", "motion_sensor_active", "Motion sensor active", None, "mdi:motion-sensor"},
    {"binary_sensor", "external_switch_active", "External switch active", None, "mdi:light-switch"},
    {"binary_sensor", "interval_ventilation_active", "Interval ventilation active", None,
     "mdi:fan-clock"},
    {"binary_sensor", "silent_mode_active", "Silent mode active", None, "mdi:volume-off"},
    {"sensor", "firmware", "Firmware", Diagnostic, "mdi:chip"},
    {"sensor", "current_ip", "IP address", Diagnostic, "mdi:ip-network"},
};

// Used in the discovery topic, the unique IDs and the device identifiers, so these agree. The text
// is fixed and independent of the configurable topic prefixes; changing it would make every fan a
// new device to Home Assistant.
QString nodeId(const QString& id) {
    return QStringLiteral("talso_fan_") + id;
}

// With the prefix `homeassistant`, the humidity sensor gets
// `homeassistant/sensor/talso_fan_<ID>/humidity/config`. The component is part of the topic, so a
// row that changes from sensor to number, say, moves to another topic and the old one needs its
// own removal. All four texts go into one arg() call, so a percent sign in the prefix is not taken
// for a placeholder.
QString topicOf(const QString& discoveryPrefix, const Entity& entity, const QString& id) {
    return QStringLiteral("%1/%2/%3/%4/config")
        .arg(discoveryPrefix, QLatin1String(entity.component), nodeId(id),
             QLatin1String(entity.object));
}

// Compares characters; `==` on two `const char*` would compare addresses. The text must not be
// null.
bool is(const char* text, std::string_view word) {
    return word == text;
}

// The select's options are the words a command takes; the state carries the command line's.
void selectFields(QJsonObject& config, const fans::FanParameter& p, const QString& key) {
    // Choices in minutes get the unit in both directions: a label `15` is offered as `15 min`, and
    // the template turns a state of 15 into `15 min` as well. Home Assistant ignores a select
    // state that is not literally one of the options, so both places must add the same suffix.
    const bool minutes = std::string_view(p.unit) == "min";
    QJsonArray options;
    QStringList renamed;
    for (const fans::Choice& choice : p.choices) {
        const QString label = QString::fromUtf8(choice.label);
        if (minutes)
            options.append(label + QStringLiteral(" min"));
        else if (choice.alias) {
            // An aliased choice is offered by its alias while the state still carries the label,
            // so the pair is kept for the template's lookup table.
            options.append(QLatin1String(choice.alias));
            renamed << QStringLiteral("'%1': '%2'").arg(label, QLatin1String(choice.alias));
        } else
            options.append(label);
    }
    config.insert(QStringLiteral("options"), options);
    const QString value = QStringLiteral("value_json.") + key;
    // For a label `A` with the alias `b` the template is `{{ {'A': 'b'}.get(v, v) }}`, with v
    // standing for the state value: A becomes b and other values pass unchanged. Without aliases
    // the table is empty and each value passes. Labels and aliases stand between single quotes, so
    // they must not contain one.
    config.insert(QStringLiteral("value_template"),
                  minutes ? QStringLiteral("{{ %1 }} min").arg(value)
                          : QStringLiteral("{{ {%1}.get(%2, %2) }}")
                                .arg(renamed.join(QStringLiteral(", ")), value));
}

// One entity made from two parameters: on and off go to `power`, the presets to `boost`. Choosing
// `normal` sends `off` to boost and leaves the power alone. The templates turn the booleans of the
// state document into the same words that the payload and preset fields declare.
void fanFields(QJsonObject& config, const Topics& topics, const FanDescription& fan) {
    const QString state = topics.state(fan.id);
    auto set = [&](const char* key, const QJsonValue& value) {
        config.insert(QLatin1String(key), value);
    };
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
}

// The plain template set first suits most kinds; inserting the same key again replaces it, which
// the firmware case relies on.
void sensorFields(QJsonObject& config, const fans::FanParameter& p, const QString& value) {
    auto set = [&](const char* field, const QJsonValue& v) {
        config.insert(QLatin1String(field), v);
    };
    set("value_template", QStringLiteral("{{ %1 }}").arg(value));
    switch (p.kind) {
    case fans::Kind::Number:
        // The parameter's name doubles as the device class, which fits humidity and temperature.
        // Home Assistant's `speed` class is for distance over time, so a rotation speed must go
        // without one.
        if (p.number != protocol::param::kSpeedRpm)
            set("device_class", QLatin1String(p.name));
        set("state_class", QStringLiteral("measurement"));
        set("unit_of_measurement", QString::fromUtf8(p.unit));
        break;
    // The unit is fixed here and not taken from the parameter, so the state document has to carry
    // such a value in seconds.
    case fans::Kind::Duration:
        set("device_class", QStringLiteral("duration"));
        set("unit_of_measurement", QStringLiteral("s"));
        break;
    case fans::Kind::Firmware:
        // Read once the fan answers; until then the document has no firmware.
        set("value_template",
            QStringLiteral("{{ %1.version if %1 is defined else '' }}").arg(value));
        break;
    default:
        break;
    }
}

// Adds what depends on the component. A new component in the table needs a branch here, or its
// message holds the shared fields alone.
void componentFields(QJsonObject& config, const Entity& entity, const Topics& topics,
                     const FanDescription& fan) {
    const QString key = QLatin1String(entity.object);
    const QString value = QStringLiteral("value_json.") + key;
    const QString command =
        topics.set(fan.id, QLatin1String(entity.param ? entity.param : entity.object));
    // The sensor, binary sensor, number, select and switch branches dereference this, so their
    // rows must name an existing parameter. The fan, time and button branches do without it.
    const fans::FanParameter* p = fans::findParameter(entity.param ? entity.param : key);
    auto set = [&](const char* field, const QJsonValue& v) {
        config.insert(QLatin1String(field), v);
    };
    const char* component = entity.component;
    if (is(component, "fan")) {
        fanFields(config, topics, fan);
    } else if (is(component, "sensor")) {
        sensorFields(config, *p, value);
    } else if (is(component, "binary_sensor")) {
        // ON and OFF are what a binary sensor expects by default, so no payload fields are needed.
        // The class makes ON read as a problem and OFF as OK.
        if (p->kind == fans::Kind::Alarm)
            set("device_class", QStringLiteral("problem"));
        set("value_template", QStringLiteral("{{ 'ON' if %1 else 'OFF' }}").arg(value));
    } else if (is(component, "number")) {
        set("command_topic", command);
        set("value_template", QStringLiteral("{{ %1 }}").arg(value));
        set("min", p->min);
        set("max", p->max);
        set("step", 1);
        set("mode", QStringLiteral("slider"));
        set("unit_of_measurement", QString::fromUtf8(p->unit));
    } else if (is(component, "select")) {
        set("command_topic", command);
        selectFields(config, *p, key);
    } else if (is(component, "switch")) {
        // Boost keeps the payloads of the first release; the others are Home Assistant's own.
        const bool boost = p->number == protocol::param::kBoost;
        // The pair serves as command payload, as state text and as the template's output, and the
        // three must agree in case: boost reports `on`, the light sensor `ON`.
        const QString on = boost ? QStringLiteral("on") : QStringLiteral("ON");
        const QString off = boost ? QStringLiteral("off") : QStringLiteral("OFF");
        set("command_topic", command);
        set("payload_on", on);
        set("payload_off", off);
        set("state_on", on);
        set("state_off", off);
        set("value_template", QStringLiteral("{{ '%1' if %2 else '%3' }}").arg(on, value, off));
    } else if (is(component, "time")) {
        // Home Assistant's time reads and sends HH:MM:SS; the fan keeps minutes.
        set("command_topic", command);
        set("value_template", QStringLiteral("{{ %1 ~ ':00' }}").arg(value));
    } else if (is(component, "button")) {
        set("command_topic", command);
        set("payload_press", QLatin1String(SetClockPayload));
    }
}

QJsonObject entityConfig(const Entity& entity, const Topics& topics, const FanDescription& fan) {
    // The unique ID, such as `talso_fan_<ID>_humidity`, is how Home Assistant recognises an entity
    // after a restart or a renaming. With the availability mode `all` the entity counts as
    // available only while both the bridge and the fan do.
    QJsonObject config{
        {QStringLiteral("unique_id"), nodeId(fan.id) + QLatin1Char('_') + entity.object},
        {QStringLiteral("name"),
         entity.name ? QJsonValue(QLatin1String(entity.name)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("availability"),
         QJsonArray{QJsonObject{{QStringLiteral("topic"), topics.bridgeAvailability()}},
                    QJsonObject{{QStringLiteral("topic"), topics.availability(fan.id)}}}},
        {QStringLiteral("availability_mode"), QStringLiteral("all")},
    };
    // A button has no state.
    if (!is(entity.component, "button"))
        config.insert(QStringLiteral("state_topic"), topics.state(fan.id));
    // The same identifier in each of a fan's messages is what groups the entities under one
    // device. A fan without a name appears under its ID.
    QJsonObject device{{QStringLiteral("identifiers"), QJsonArray{nodeId(fan.id)}},
                       {QStringLiteral("name"), fan.name.isEmpty() ? fan.id : fan.name},
                       {QStringLiteral("manufacturer"), QStringLiteral("Talso")},
                       {QStringLiteral("model"), QStringLiteral("Wi-Fi room fan")},
                       {QStringLiteral("serial_number"), fan.id}};
    // Messages built before the fan has told its firmware lack the version; building them again
    // afterwards adds it.
    if (!fan.firmware.isEmpty())
        device.insert(QStringLiteral("sw_version"), fan.firmware);
    config.insert(QStringLiteral("device"), device);
    if (entity.icon)
        config.insert(QStringLiteral("icon"), QLatin1String(entity.icon));
    // Home Assistant knows just `config` and `diagnostic` here, so None has to be left out and not
    // written as a value.
    if (entity.category != None)
        config.insert(QStringLiteral("entity_category"), entity.category == Config
                                                             ? QStringLiteral("config")
                                                             : QStringLiteral("diagnostic"));
    // Comes last, so a component's field would win over a shared one with the same key.
    componentFields(config, entity, topics, fan);
    return config;
}

} // namespace

// Messages come in table order. Equal arguments give equal topics, so publishing again updates the
// entities and does not double them.
std::vector<DiscoveryConfig> discoveryConfigs(const QString& discoveryPrefix, const Topics& topics,
                                              const FanDescription& fan) {
    std::vector<DiscoveryConfig> configs;
    for (const Entity& entity : Entities)
        configs.push_back(
            {topicOf(discoveryPrefix, entity, fan.id),
             QJsonDocument(entityConfig(entity, topics, fan)).toJson(QJsonDocument::Compact)});
    return configs;
}

// Needs no name, firmware or state topics, since a discovery topic depends on the prefix, the row
// and the ID alone; a fan that is no longer configured can still be removed.
std::vector<DiscoveryConfig> discoveryRemovals(const QString& discoveryPrefix, const QString& id) {
    std::vector<DiscoveryConfig> removals;
    for (const Entity& entity : Entities)
        removals.push_back({topicOf(discoveryPrefix, entity, id), {}});
    return removals;
}

} // namespace talso::mqtt
