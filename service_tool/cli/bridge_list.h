#pragma once

#include "backends/backends.h"

#include <QString>

namespace kiv::cli {

// One line per attached bridge: its identifier, its driver mode and its product text, in
// columns; or a JSON array of objects with those three fields.
QString bridgeList(const std::vector<AttachedBridge>& bridges, bool json);

} // namespace kiv::cli
