/*
 * Picks the bridge backend from a selector string: a simulated board when the selector parses,
 * otherwise a backend built on null library objects. The environment variant only fetches the
 * string and hands it on. A malformed selector therefore still yields an object, and callers tell
 * the two apart by usable().
 */
#include "bridge/backends.h"

#include <cstdlib>
#include <string>

#include "bridge/null_backend.h"
#include "simulator/simulated_backend.h"

namespace kiv {

namespace {

class NullBackend final : public BridgeBackend {
public:
    UsbXpress& usbXpress() override { return usbXpress_; }
    Cp210xManufacturing& manufacturing() override { return manufacturing_; }
    Clock& clock() override { return systemClock(); }
    bool usable() const override { return false; }

private:
    NullUsbXpress usbXpress_;
    NullCp210xManufacturing manufacturing_;
};

struct SimulatorOptions {
    bool usbXpress = false;
    bool timed = false;
};

// "sim" followed by any of ":usbxpress" and ":timed"; false for anything else.
bool parseSimulator(std::string_view selector, SimulatorOptions& options) {
    constexpr std::string_view prefix = "sim";
    if (!selector.starts_with(prefix))
        return false;
    selector.remove_prefix(prefix.size());
    while (!selector.empty()) {
        if (selector.front() != ':')
            return false;
        selector.remove_prefix(1);
        // Takes the text up to the next colon, or all of it when none is left. From
        // "usbxpress:timed" this gives "usbxpress", and ":timed" remains for the next round. An
        // empty option, as in "sim:", matches nothing and is refused.
        const std::string_view option = selector.substr(0, selector.find(':'));
        selector.remove_prefix(option.size());
        if (option == "usbxpress")
            options.usbXpress = true;
        else if (option == "timed")
            options.timed = true;
        else
            return false;
    }
    return true;
}

} // namespace

std::unique_ptr<BridgeBackend> makeBridgeBackend(std::string_view selector) {
    SimulatorOptions options;
    // A selector refused halfway may already have set some options; they are dropped here.
    if (!parseSimulator(selector, options))
        return std::make_unique<NullBackend>();
    auto backend = std::make_unique<sim::SimulatedBackend>(
        systemClock(),
        options.usbXpress ? sim::BridgeConfig::usbXpress() : sim::BridgeConfig::vcp());
    backend->board().setLineTiming(options.timed);
    return backend;
}

std::unique_ptr<BridgeBackend> makeBridgeBackendFromEnvironment() {
    const char* selector = std::getenv(BRIDGE_ENVIRONMENT_VARIABLE);
    // getenv returns null for an unset variable, and a string_view must not be built from a null
    // pointer.
    return makeBridgeBackend(selector ? std::string_view(selector) : std::string_view());
}

} // namespace kiv
