/*
 * Merges two sources of fans into one list: the given fans first, in their order, then the saved
 * entries that pass the checks below.
 */
#include "mqtt/fan_list.h"

#include "mqtt/bridge.h"
#include "mqtt/bridge_options.h"
#include "settings/connection_settings.h"

#include <algorithm>

namespace talso::mqtt {

std::optional<std::vector<FanSpec>> fansToServe(const std::vector<FanSpec>& given,
                                                const QString& settingsPath, QString& problem) {
    const settings::LoadResult loaded = settings::loadConnectionList(settingsPath);
    // Only this status ends the call; with any other, the loop runs over whatever list was loaded.
    if (loaded.status == settings::LoadStatus::Unreadable) {
        problem =
            QStringLiteral("cannot read the list of fans %1: %2").arg(settingsPath, loaded.problem);
        return std::nullopt;
    }
    std::vector<FanSpec> fans = given;
    for (const settings::ConnectionItem& item : loaded.list.userItems()) {
        // The search also covers entries already taken from the list, so given {A} and saved {A,
        // B, B} yield {A, B}.
        const bool named = std::any_of(fans.begin(), fans.end(),
                                       [&](const FanSpec& fan) { return fan.id == item.deviceId; });
        if (named)
            continue;
        if (!validBridgeDeviceId(item.deviceId)) {
            log(QStringLiteral("skipped \"%1\" of the list: its ID \"%2\" does not fit in a topic")
                    .arg(item.name, item.deviceId));
            continue;
        }
        fans.push_back({item.deviceId, item.name, {}});
    }
    return fans;
}

} // namespace talso::mqtt
