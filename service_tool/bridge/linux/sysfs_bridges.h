#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kiv::linux_bridge {

// One CP210x bridge as the kernel shows it: its tty and the USB device above it.
struct BridgeInfo {
    std::string ttyPath; // e.g. /dev/ttyUSB0
    std::string product; // the USB device's product text; empty when it has none
    std::string serial;  // the USB device's serial number; empty when it has none
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    int busNumber = 0; // 0 for a serial device without USB identity
    int deviceAddress = 0;
};

// Where the back end looks: the sysfs tree and the folder of the device nodes.
struct SystemPaths {
    std::filesystem::path sysfsRoot = "/sys";
    std::filesystem::path devRoot = "/dev";
};

// What finds one bridge again among the others: its serial number when it has one that no
// other bridge of `all` shares (many CP2102 leave the factory with "0001"), else its tty.
// `value` is the bridge's identifier.
struct BridgeKey {
    bool bySerial = false;
    std::string value;

    bool matches(const BridgeInfo& bridge) const {
        return (bySerial ? bridge.serial : bridge.ttyPath) == value;
    }
};

BridgeKey bridgeKey(const BridgeInfo& bridge, const std::vector<BridgeInfo>& all);

// Every tty bound to the cp210x driver, in the order of their names (ttyUSB2 before ttyUSB10).
// A tree without ttys gives an empty list.
std::vector<BridgeInfo> findBridges(const SystemPaths& paths);

} // namespace kiv::linux_bridge
