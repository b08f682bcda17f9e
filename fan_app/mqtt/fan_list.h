#pragma once

#include "mqtt/fan_fleet.h"

#include <QString>

#include <optional>
#include <vector>

namespace talso::mqtt {

// The fans of --fan, then those of the window's list in the settings file at `settingsPath`
// that --fan did not name. List entries whose ID does not fit in a topic are logged and left out.
// Nothing, with `problem` saying why, when the list is there but cannot be read.
std::optional<std::vector<FanSpec>> fansToServe(const std::vector<FanSpec>& given,
                                                const QString& settingsPath, QString& problem);

} // namespace talso::mqtt
