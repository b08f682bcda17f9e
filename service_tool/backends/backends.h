#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge_backend.h"

namespace kiv {

inline constexpr char BRIDGE_ENVIRONMENT_VARIABLE[] = "KIV_TARVO_BRIDGE";

// "sim": the simulated board, its bridge in VCP mode as delivered, on the real clock;
// options may follow: ":usbxpress" (the bridge already in USBXpress mode) and ":timed"
// (the line at the port's baud rate, USB latency and flash work modelled), e.g.
// "sim:usbxpress:timed", and the faults that scripts and command-line tests need: ":two"
// (a second bridge on the bus), ":mute=N" (the chip's replies beyond the next N bytes are
// lost), ":unplug=N" (the bridge leaves the bus after N more bytes on its UART) and
// ":maxbaud=N" (the chip cannot follow a line faster than N baud). On Linux also "linux" (the
// machine's cp210x bridges) and "tty:PATH" (one serial device, reported as a bridge in USBXpress
// mode). Anything else (including empty) gives the stand-in whose every call fails.
std::unique_ptr<BridgeBackend> makeBridgeBackend(std::string_view selector);
// The same for the value of KIV_TARVO_BRIDGE; unset means "linux" on Linux, else empty.
std::unique_ptr<BridgeBackend> makeBridgeBackendFromEnvironment();

// One attached bridge behind a back end that sees only it.
struct AttachedBridge {
    // The bridge's USB serial number where it has one that no other attached bridge shares,
    // else its tty path; the simulated boards are "sim1", "sim2", ... by their place in the list.
    std::string id;
    std::unique_ptr<BridgeBackend> backend;
};

struct AttachedBridges {
    std::vector<AttachedBridge> bridges;
    std::vector<std::string> unknownSelectors; // entries that name no back end
};

// Every bridge that the comma-separated back ends of `selectors` offer, in their order:
// "linux" gives one for each cp210x bridge of the machine, "tty:PATH" and "sim..." one each.
AttachedBridges attachBridges(std::string_view selectors);
// The same for the value of KIV_TARVO_BRIDGE, unset meaning what it means above.
AttachedBridges attachBridgesFromEnvironment();
// The selector KIV_TARVO_BRIDGE gives, its default applied.
std::string bridgeSelectorsFromEnvironment();

} // namespace kiv
