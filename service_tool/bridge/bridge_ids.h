#pragma once

#include "bridge/cp210x_manufacturing.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kiv {

struct BridgeIds {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

// Opens the first bridge just long enough to read its IDs; what the library cannot tell stays 0.
BridgeIds readBridgeIds(Cp210xManufacturing& library);

// The lines that report the IDs to the technician: a blank line, "Pid: EA61", "Vid: 10C4" and
// whether they name one of the two driver modes.
std::vector<std::string> bridgeIdLines(BridgeIds ids);

} // namespace kiv
