/*
 * Joins the fan fleet to an MQTT broker. Changes reported by the fleet are published on the topics
 * of the fan concerned, and commands arriving on the set topics are parsed and handed to the
 * fleet, whose confirmation or failure comes back later as a signal. Each connection to the broker
 * subscribes and publishes everything anew, so nothing depends on what the broker remembered.
 * Separately, a change of the settings file starts a short timer, after which the old and new fan
 * lists are compared and only the differences are published or removed.
 */
#include "mqtt/bridge.h"

#include "mqtt/command_payload.h"
#include "mqtt/discovery_configs.h"
#include "mqtt/fan_list.h"

#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>

namespace talso::mqtt {

namespace {

const QByteArray Online = QByteArrayLiteral("online");
const QByteArray Offline = QByteArrayLiteral("offline");
// A save of the list touches the folder and the file; they are read once it has settled.
constexpr auto ListSettleTime = std::chrono::milliseconds(200);

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// One call, one line: a line break in what came from outside (a command's value, a topic)
// would forge a line of the log of its own. A backslash is doubled, so an escape cannot be
// forged either.
QString oneLine(const QString& text) {
    QString line;
    line.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\')
            line += QLatin1String("\\\\");
        else if (c == u'\n')
            line += QLatin1String("\\n");
        else if (c == u'\r')
            line += QLatin1String("\\r");
        else if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
                 c.category() == QChar::Separator_Paragraph)
            line += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            line += c;
    }
    return line;
}

} // namespace

void log(const QString& line) {
    std::fprintf(stderr, "talso_fan_mqtt: %s\n", oneLine(line).toUtf8().constData());
    std::fflush(stderr);
}

// The fleet's list is read through settingsPath_, as the parameter has been moved from by then.
// This relies on settingsPath_ being declared before fleet_ in the class, since members are
// initialised in that order.
Bridge::Bridge(const BridgeOptions& options, const link::LinkConfig& link, QString settingsPath,
               QObject* parent)
    : QObject(parent), options_(options),
      settingsPath_(std::move(settingsPath)), topics_{options.prefix},
      fleet_(link, options.pollInterval, fansToServe(options.fans, settingsPath_)) {
    // The window saves its list beside the old file and renames it over, so the folder is
    // watched too; a save touches both, and one reload follows.
    watcher_.addPath(QFileInfo(settingsPath_).absolutePath());
    // A file that does not exist cannot be watched. The folder's watch reports its creation, and
    // reloadList() adds the file then.
    if (QFileInfo::exists(settingsPath_))
        watcher_.addPath(settingsPath_);
    // Starting a running timer sets it back to its full length, so a burst gives one reload:
    // events at 0, 50 and 120 ms lead to a single one at about 320 ms.
    reload_.setSingleShot(true);
    reload_.setInterval(ListSettleTime);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, &reload_,
            qOverload<>(&QTimer::start));
    connect(&watcher_, &QFileSystemWatcher::fileChanged, &reload_, qOverload<>(&QTimer::start));
    connect(&reload_, &QTimer::timeout, this, &Bridge::reloadList);
    // The broker publishes the will itself when the connection breaks without a goodbye. It has to
    // be in the broker settings before start() hands them to the client.
    options_.broker.willTopic = topics_.bridgeAvailability();
    options_.broker.willPayload = Offline;
    connect(&client_, &MqttClient::connected, this, &Bridge::onConnected);
    connect(&client_, &MqttClient::messageReceived, this, &Bridge::onMessage);
    connect(&client_, &MqttClient::disconnected, this, [this](const QString& reason) {
        log(QStringLiteral("lost the broker (%1); the fans are still polled, reconnecting")
                .arg(reason));
    });
    connect(&client_, &MqttClient::unreachable, this, [this](const QString& reason, int retry) {
        log(QStringLiteral("cannot reach the broker at %1:%2 (%3); trying again in %4 s")
                .arg(options_.broker.host)
                .arg(options_.broker.port)
                .arg(reason)
                .arg(retry));
    });
    // Only a final error ends the bridge; the others are logged and leave the client running.
    connect(&client_, &MqttClient::libraryError, this, [this](const QString& text, bool final) {
        if (final)
            emit fatal(Exit::TlsRefused,
                       QStringLiteral("no TLS connection to the broker at %1:%2: %3; check "
                                      "--cafile and the broker's certificate")
                           .arg(options_.broker.host)
                           .arg(options_.broker.port)
                           .arg(text));
        else
            log(QStringLiteral("broker connection: %1").arg(text));
    });
    // A refusal over the credentials is fatal, since the same name and password would be sent
    // again. Other refusals are only logged.
    connect(&client_, &MqttClient::refused, this, [this](const QString& reason, bool credentials) {
        const QString who = options_.broker.username.isEmpty()
                                ? QStringLiteral("without a user name")
                                : QStringLiteral("as user \"%1\"").arg(options_.broker.username);
        const QString line = QStringLiteral("the broker at %1:%2 refused the connection %3: %4")
                                 .arg(options_.broker.host)
                                 .arg(options_.broker.port)
                                 .arg(who, reason);
        if (credentials)
            emit fatal(Exit::Refused,
                       line + QStringLiteral("; check --username and --password-file"));
        else
            log(line + QStringLiteral("; trying again"));
    });
    connect(&fleet_, &FanFleet::availabilityChanged, this, [this](const QString& id, bool up) {
        log(QStringLiteral("fan %1 is %2")
                .arg(id, up ? QStringLiteral("online") : QStringLiteral("offline")));
        client_.publish(topics_.availability(id), up ? Online : Offline, true);
    });
    connect(&fleet_, &FanFleet::stateChanged, this, &Bridge::publishState);
    // The discovery message describes the firmware too, so it is published again once that is
    // known.
    connect(&fleet_, &FanFleet::firmwareKnown, this, &Bridge::publishDiscovery);
    connect(&fleet_, &FanFleet::commandConfirmed, this, &Bridge::publishState);
    connect(&fleet_, &FanFleet::commandFailed, this,
            [this](const QString& id, const QString& param, const QString& value,
                   const QString& reason) {
                publishError(id, CommandError{param, value, reason}.json());
            });
}

std::optional<std::pair<Exit, QString>> Bridge::start() {
    QString error;
    // The UDP socket comes first: without it there is nothing to serve, and the broker is not
    // contacted.
    if (!fleet_.start(error))
        return std::pair{Exit::NetworkError, QStringLiteral("no UDP socket: %1").arg(error)};
    // With a CA file given, a client that fails to start is put down to that file; without one, to
    // the network.
    if (!client_.start(options_.broker, error))
        return std::pair{options_.broker.caFile.isEmpty() ? Exit::NetworkError : Exit::Unreadable,
                         error};
    log(QStringLiteral("serving %1 fans through %2:%3")
            .arg(fleet_.fans().size())
            .arg(options_.broker.host)
            .arg(options_.broker.port));
    return std::nullopt;
}

void Bridge::stop() {
    // A broker drops the will on an orderly disconnect, so the offline message has to be sent
    // explicitly.
    client_.stop(topics_.bridgeAvailability(), Offline);
}

bool Bridge::serves(const QString& id) const {
    const auto& fans = fleet_.fans();
    return std::any_of(fans.begin(), fans.end(), [&](const FanSpec& fan) { return fan.id == id; });
}

void Bridge::onConnected() {
    log(QStringLiteral("connected to the broker"));
    client_.subscribe(topics_.allCommands());
    // The retained availabilities show which fans an earlier run left on the broker; onMessage()
    // removes those that are no longer served.
    client_.subscribe(topics_.allAvailabilities());
    client_.publish(topics_.bridgeAvailability(), Online, true);
    for (const FanSpec& fan : fleet_.fans())
        publishFan(fan.id);
}

// Used both after a connection and for a fan that joins the list. publishState() sends nothing
// while the fleet has no state for the fan, so a new fan may start with its description and
// availability alone.
void Bridge::publishFan(const QString& id) {
    publishDiscovery(id);
    client_.publish(topics_.availability(id), fleet_.online(id) ? Online : Offline, true);
    publishState(id);
}

void Bridge::reloadList() {
    // Renaming a new file over the old one makes the watcher drop the path, so it is added again;
    // otherwise later changes written in place would go unseen.
    if (QFileInfo::exists(settingsPath_) && !watcher_.files().contains(settingsPath_))
        watcher_.addPath(settingsPath_);
    // This must be a copy, because setFans() below replaces the list it comes from.
    const std::vector<FanSpec> before = fleet_.fans();
    const std::vector<FanSpec> after = fansToServe(options_.fans, settingsPath_);
    auto find = [](const std::vector<FanSpec>& fans, const QString& id) {
        const auto it =
            std::find_if(fans.begin(), fans.end(), [&](const FanSpec& f) { return f.id == id; });
        return it == fans.end() ? nullptr : &*it;
    };
    // The fleet takes the new list before anything is published, as publishDiscovery() looks the
    // name up there.
    fleet_.setFans(after);
    for (const FanSpec& fan : before)
        if (!find(after, fan.id))
            forget(fan.id);
    // If the list goes from fans 1 and 2 to a renamed 2 and a new 3, then 1 is forgotten above, 2
    // gets only its discovery again and 3 is published in full. A changed address alone publishes
    // nothing here.
    for (const FanSpec& fan : after) {
        const FanSpec* was = find(before, fan.id);
        if (!was) {
            log(QStringLiteral("fan %1 joined the list").arg(fan.id));
            publishFan(fan.id);
        } else if (was->name != fan.name) {
            // The device keeps the name the list gives it.
            publishDiscovery(fan.id);
        }
    }
}

void Bridge::onMessage(const QString& topic, const QByteArray& payload, bool retained) {
    // The slash is part of the test, so the prefix talso_fan does not match a topic under
    // talso_fan2.
    if (!topic.startsWith(options_.prefix + QLatin1Char('/')))
        return;
    // The prefix is cut by length because it may hold slashes of its own. With the prefix
    // home/fans, home/fans/ID/set/power gives the levels ID, set and power.
    const QStringList levels = topic.mid(options_.prefix.size() + 1).split(QLatin1Char('/'));
    // The subscription also returns the bridge's own messages. An empty payload is a removal, such
    // as forget() sends, and must not set off another; the level "bridge" carries the bridge's own
    // availability and is no fan.
    if (levels.size() == 2 && levels[1] == QLatin1String("availability")) {
        // A fan an earlier run served that is no longer in the list.
        if (retained && !payload.isEmpty() && levels[0] != QLatin1String("bridge") &&
            !serves(levels[0]))
            forget(levels[0]);
        return;
    }
    if (levels.size() < 2 || levels[1] != QLatin1String("set"))
        return;
    // A retained command would be carried out again at every reconnect.
    if (retained) {
        log(QStringLiteral("ignored the retained command on %1").arg(topic));
        return;
    }
    // Tested before the command is looked at, so errors are published only under the IDs of served
    // fans.
    if (!serves(levels[0])) {
        log(QStringLiteral("ignored a command for %1, which this bridge does not serve")
                .arg(levels[0]));
        return;
    }
    // `set/../power`, `set/power/extra`: answered as any other command that names no parameter.
    if (levels.size() != 3) {
        // The levels after "set" are joined again so the error names what was asked for; with
        // nothing after "set" the name is empty.
        const QString rest = levels.mid(2).join(QLatin1Char('/'));
        publishError(levels[0], malformedCommand(rest.toUtf8(), payload).json());
        return;
    }
    onCommand(levels[0], levels[2], payload);
}

// A command that does not parse is answered at once. For one that does, nothing is published here:
// the fleet reports the outcome through commandConfirmed or commandFailed.
void Bridge::onCommand(const QString& id, const QString& param, const QByteArray& payload) {
    const auto parsed = parseCommand(param.toUtf8(), payload);
    if (const auto* error = std::get_if<CommandError>(&parsed)) {
        publishError(id, error->json());
        return;
    }
    const Command& command = std::get<Command>(parsed);
    fleet_.write(id, *command.parameter, command.write, command.value);
}

// An empty retained message makes the broker delete the one it holds. The discovery topics are
// cleared even under --no-discovery, as an earlier run may have filled them. The error topic needs
// no clearing, since errors are not retained.
void Bridge::forget(const QString& id) {
    log(QStringLiteral("fan %1 is no longer served; removing its topics").arg(id));
    for (const DiscoveryConfig& removal : discoveryRemovals(options_.discoveryPrefix, id))
        client_.publish(removal.topic, removal.payload, true);
    client_.publish(topics_.state(id), {}, true);
    client_.publish(topics_.availability(id), {}, true);
}

void Bridge::publishDiscovery(const QString& id) {
    if (!options_.discovery)
        return;
    const auto& fans = fleet_.fans();
    const auto fan =
        std::find_if(fans.begin(), fans.end(), [&](const FanSpec& spec) { return spec.id == id; });
    // A fan missing from the list is described with an empty name rather than skipped.
    const FanDescription description{id, fan == fans.end() ? QString() : fan->name,
                                     fleet_.firmware(id)};
    for (const DiscoveryConfig& config :
         discoveryConfigs(options_.discoveryPrefix, topics_, description))
        client_.publish(config.topic, config.payload, true);
}

void Bridge::publishState(const QString& id) {
    const QJsonObject state = fleet_.state(id);
    // An empty document would overwrite the last retained state with one that says nothing.
    if (!state.isEmpty())
        client_.publish(topics_.state(id), compact(state), true);
}

void Bridge::publishError(const QString& id, const QJsonObject& error) {
    // All four texts go in through one arg() call. The value comes from outside, and with separate
    // calls a "%4" inside it would be replaced by the reason.
    log(QStringLiteral("fan %1: %2 = \"%3\" not written: %4")
            .arg(id, error.value(QStringLiteral("param")).toString(),
                 error.value(QStringLiteral("value")).toString(),
                 error.value(QStringLiteral("reason")).toString()));
    // Not retained: it answers one command, and a later subscriber would take it for a new
    // failure.
    client_.publish(topics_.error(id), compact(error), false);
}

} // namespace talso::mqtt
