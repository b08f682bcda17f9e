#pragma once

#include "controller/controller_settings.h"

#include <QString>

namespace kiv::cli {

// The record's field name, as the .cnf layout and the window's code call it.
const char* fieldName(std::int32_t ControllerSettings::*field);

// The 33 fields, one a line: number, name, value and how the window presents it.
QString configTable(const ControllerSettings& prop);
// One JSON object with the fields in record order.
QString configJson(const ControllerSettings& prop);

} // namespace kiv::cli
