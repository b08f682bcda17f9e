#pragma once

#include "controller/controller_settings.h"

#include <QString>

namespace kiv::cli {

// The 33 fields, one a line: number, name, value and how the window presents it.
QString configTable(const ControllerSettings& prop);
// One JSON object with the fields in record order.
QString configJson(const ControllerSettings& prop);

} // namespace kiv::cli
