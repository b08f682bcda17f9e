#include "bridge/bridge_ids.h"

#include "bridge/status.h"

#include <cstdio>

namespace kiv {

namespace {
std::string hex4(std::uint16_t value) {
    char text[5];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}
} // namespace

BridgeIds readBridgeIds(Cp210xManufacturing& library) {
    BridgeIds ids;
    MfgHandle handle = 0;
    if (library.CP210x_Open(0, handle) != BRIDGE_SUCCESS)
        return ids;
    library.CP210x_GetDeviceVid(handle, ids.vendorId);
    library.CP210x_GetDevicePid(handle, ids.productId);
    library.CP210x_Close(handle);
    return ids;
}

std::vector<std::string> bridgeIdLines(BridgeIds ids) {
    // Only informs: a bridge with other IDs is still searched as the mode its text names.
    return {"", "Pid: " + hex4(ids.productId), "Vid: " + hex4(ids.vendorId),
            isDriverModeId(ids.vendorId, ids.productId) ? "VID, PID - succes"
                                                        : "Found unknown device"};
}

} // namespace kiv
