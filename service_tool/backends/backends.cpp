/*
 * Turns selector strings into bridge back ends, either one for a single selector or a list for
 * comma-separated ones. The environment variable only supplies the string; both routes then go
 * through makeBridgeBackend, except that a list expands "linux" itself. Simulator options are
 * parsed completely before a simulated board is built, so a bad option never leaves a
 * half-configured board. A selector that fits no form yields a NullBackend, which the list route
 * recognises by usable() and reports by name.
 */
#include "backends/backends.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>

#include "bridge/null_backend.h"
#if KIV_LINUX_BRIDGE
#include "bridge/linux/linux_backend.h"
#endif
#include "simulator/simulated_backend.h"

namespace kiv {

namespace {

// An empty optional means the option was not given, which differs from zero: "sim:mute=0" sets
// muteAfter to 0 and so still reaches stopAnsweringAfter.
struct SimulatorOptions {
    bool usbXpress = false;
    bool timed = false;
    bool secondBridge = false;
    std::optional<std::size_t> muteAfter;
    std::optional<std::size_t> unplugAfter;
    std::optional<std::size_t> highestBaud;
};

// The count of "name=N" when `option` is one, else nothing.
std::optional<std::size_t> countOption(std::string_view option, std::string_view name) {
    // The size test comes first, so that indexing the '=' stays inside the view, and it also
    // demands at least one character after it: "mute=" has 5 characters, not more than 4 + 1, and
    // is refused.
    if (!option.starts_with(name) || option.size() <= name.size() + 1 || option[name.size()] != '=')
        return std::nullopt;
    option.remove_prefix(name.size() + 1);
    std::size_t count = 0;
    const auto [end, error] = std::from_chars(option.data(), option.data() + option.size(), count);
    // from_chars stops at the first character that is no digit, so the end must be checked too:
    // "12x" would otherwise count as 12. A number too large for size_t comes back as an error.
    if (error != std::errc() || end != option.data() + option.size())
        return std::nullopt;
    return count;
}

// "sim" followed by any of the options named in backends.h; false for anything else.
bool parseSimulator(std::string_view selector, SimulatorOptions& options) {
    constexpr std::string_view prefix = "sim";
    if (!selector.starts_with(prefix))
        return false;
    selector.remove_prefix(prefix.size());
    // Each pass takes one colon and the option after it. "sim:timed:mute=5" gives "timed", then
    // "mute=5", then an empty rest. "simx" fails for want of a colon and "sim:" on its empty
    // option. A repeated option overwrites the earlier value.
    while (!selector.empty()) {
        if (selector.front() != ':')
            return false;
        selector.remove_prefix(1);
        const std::string_view option = selector.substr(0, selector.find(':'));
        selector.remove_prefix(option.size());
        if (option == "usbxpress")
            options.usbXpress = true;
        else if (option == "timed")
            options.timed = true;
        else if (option == "two")
            options.secondBridge = true;
        else if (const auto mute = countOption(option, "mute"))
            options.muteAfter = mute;
        else if (const auto unplug = countOption(option, "unplug"))
            options.unplugAfter = unplug;
        else if (const auto baud = countOption(option, "maxbaud"))
            options.highestBaud = baud;
        else
            return false;
    }
    return true;
}

} // namespace

std::unique_ptr<BridgeBackend> makeBridgeBackend(std::string_view selector) {
#if KIV_LINUX_BRIDGE
    constexpr std::string_view ttyPrefix = "tty:";
    if (selector == "linux")
        return linux_bridge::makeSysfsBackendFromEnvironment();
    // A bare "tty:" has no path; it drops through to the simulator parser, which refuses it.
    if (selector.starts_with(ttyPrefix) && selector.size() > ttyPrefix.size())
        return linux_bridge::makeTtyBackend(std::string(selector.substr(ttyPrefix.size())));
#endif
    SimulatorOptions options;
    // Without the Linux bridge compiled in, "linux" and "tty:PATH" also end here.
    if (!parseSimulator(selector, options))
        return std::make_unique<NullBackend>();
    auto backend = std::make_unique<sim::SimulatedBackend>(
        systemClock(),
        options.usbXpress ? sim::BridgeConfig::usbXpress() : sim::BridgeConfig::vcp());
    // The reference points into the object that backend owns; returning the unique_ptr moves only
    // the pointer, so the settings stay with the board.
    sim::SimulatedBoard& board = backend->board();
    board.setLineTiming(options.timed);
    if (options.secondBridge)
        board.addBridge(sim::BridgeConfig::vcp());
    if (options.muteAfter)
        board.stopAnsweringAfter(*options.muteAfter);
    if (options.unplugAfter)
        board.unplugAfterWireBytes(*options.unplugAfter);
    if (options.highestBaud)
        board.setHighestChipBaudRate(static_cast<std::int32_t>(*options.highestBaud));
    return backend;
}

std::string bridgeSelectorsFromEnvironment() {
    const char* selector = std::getenv(BRIDGE_ENVIRONMENT_VARIABLE);
#if KIV_LINUX_BRIDGE
    // Only an unset variable gets the default. One set to an empty string stays empty, and
    // attachBridges then returns no bridges and no unknown selectors.
    if (!selector)
        selector = "linux";
#endif
    return selector ? std::string(selector) : std::string();
}

std::unique_ptr<BridgeBackend> makeBridgeBackendFromEnvironment() {
    return makeBridgeBackend(bridgeSelectorsFromEnvironment());
}

AttachedBridges attachBridges(std::string_view selectors) {
    AttachedBridges attached;
    int simulated = 0;
    while (!selectors.empty()) {
        const std::string_view selector = selectors.substr(0, selectors.find(','));
        // Removes the entry and its comma; min covers the last entry, which has none. For
        // "sim,tty:X" the first pass removes 3 + 1 characters, the second 5 of the 5 left.
        selectors.remove_prefix(std::min(selectors.size(), selector.size() + 1));
#if KIV_LINUX_BRIDGE
        // Handled before makeBridgeBackend because this one entry can add several bridges, each
        // with its own id, or none.
        if (selector == "linux") {
            for (auto& own : linux_bridge::makeSysfsBackendPerBridge(
                     linux_bridge::systemPathsFromEnvironment()))
                attached.bridges.push_back({std::move(own.id), std::move(own.backend)});
            continue;
        }
#endif
        auto backend = makeBridgeBackend(selector);
        if (!backend->usable()) {
            attached.unknownSelectors.emplace_back(selector);
            continue;
        }
        // The counter moves only for usable entries, so "sim,bad,sim" gives "sim1" and "sim2". Any
        // other selector that gets here begins with "tty:", whose 4 characters are cut off to
        // leave the path.
        std::string id = selector.starts_with("sim") ? "sim" + std::to_string(++simulated)
                                                     : std::string(selector.substr(4));
        attached.bridges.push_back({std::move(id), std::move(backend)});
    }
    return attached;
}

AttachedBridges attachBridgesFromEnvironment() {
    return attachBridges(bridgeSelectorsFromEnvironment());
}

} // namespace kiv
