#pragma once

#include <string>
#include <vector>

#include "bridge/clock.h"
#include "bridge/cp210x_manufacturing.h"
#include "bridge/usbxpress.h"

namespace kiv {

// What the tool talks to: the two library seams and the clock their waits run on.
class BridgeBackend {
public:
    virtual ~BridgeBackend() = default;
    virtual UsbXpress& usbXpress() = 0;
    virtual Cp210xManufacturing& manufacturing() = 0;
    virtual Clock& clock() = 0;
    // False for the stand-in whose every call fails.
    virtual bool usable() const = 0;
    // Lines for the memo about devices that exist but cannot be used (permissions), each
    // trouble once; taking them empties the list.
    virtual std::vector<std::string> takeNotices() { return {}; }
};

} // namespace kiv
