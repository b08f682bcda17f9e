#pragma once

#include <memory>
#include <string_view>

#include "bridge/clock.h"
#include "bridge/cp210x_manufacturing.h"
#include "bridge/usbxpress.h"

namespace kiv {

inline constexpr char BRIDGE_ENVIRONMENT_VARIABLE[] = "KIV_TARVO_BRIDGE";

// What the tool talks to: the two library seams and the clock their waits run on.
class BridgeBackend {
public:
    virtual ~BridgeBackend() = default;
    virtual UsbXpress& usbXpress() = 0;
    virtual Cp210xManufacturing& manufacturing() = 0;
    virtual Clock& clock() = 0;
    // False for the stand-in whose every call fails.
    virtual bool usable() const = 0;
};

// "sim": the simulated board, its bridge in VCP mode as delivered, on the real clock;
// options may follow: ":usbxpress" (the bridge already in USBXpress mode) and ":timed"
// (38400-baud line and USB latency modelled), e.g. "sim:usbxpress:timed". Anything else
// (including empty) gives the stand-in whose every call fails.
std::unique_ptr<BridgeBackend> makeBridgeBackend(std::string_view selector);
// The same for the value of KIV_TARVO_BRIDGE (unset = empty).
std::unique_ptr<BridgeBackend> makeBridgeBackendFromEnvironment();

} // namespace kiv
