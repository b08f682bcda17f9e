#pragma once

#include "controller/controller_settings.h"

#include <cstdint>
#include <optional>

namespace kiv {

// A setting of a record that lies outside what the Control Mode page can set.
struct SettingOutOfRange {
    std::int32_t ControllerSettings::*field;
    std::int32_t value;
    std::int32_t low;
    std::int32_t high;
};

// The first written setting of `record` that the page could not have set, or nothing. A record
// saved from a controller the page configured passes; a file that is no record, as a rule, not.
std::optional<SettingOutOfRange> firstSettingOutOfRange(const ControllerSettings& record);

} // namespace kiv
