/*
 * Finds the cp210x bridges by walking a sysfs tree. Each entry under class/tty is resolved to its
 * real device folder, checked for the driver, and followed upwards to the USB device whose files
 * give the identity. Entries that fail a required step are left out without an error. The result
 * is sorted by tty name, and bridgeKey then chooses how one bridge of such a list can be
 * recognised later.
 */
#include "bridge/linux/sysfs_bridges.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <system_error>

namespace kiv::linux_bridge {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view DRIVER_NAME = "cp210x";

// Nothing for a file that is missing, unreadable or empty.
std::optional<std::string> readLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line))
        return std::nullopt;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

// The whole line must be a number that fits T: in base 16 "10c4" gives 0x10C4, while "10c4x" or a
// value too large for T gives nothing.
template <typename T> std::optional<T> readNumber(const fs::path& file, int base) {
    const auto text = readLine(file);
    if (!text)
        return std::nullopt;
    T value{};
    const auto [end, error] =
        std::from_chars(text->data(), text->data() + text->size(), value, base);
    if (error != std::errc() || end != text->data() + text->size())
        return std::nullopt;
    return value;
}

bool boundToCp210x(const fs::path& portDevice) {
    std::error_code error;
    // `driver` is a link to the driver's folder, so its resolved last part is the driver's name.
    const fs::path driver = fs::canonical(portDevice / "driver", error);
    return !error && driver.filename() == DRIVER_NAME;
}

// The USB device holding the port: the nearest folder above it with USB IDs, never above the
// sysfs root.
std::optional<fs::path> usbDeviceAbove(fs::path folder, const fs::path& root) {
    for (; folder.has_relative_path() && folder != root; folder = folder.parent_path()) {
        std::error_code error;
        if (fs::exists(folder / "idVendor", error) && fs::exists(folder / "idProduct", error))
            return folder;
    }
    return std::nullopt;
}

std::optional<BridgeInfo> bridgeOf(const fs::directory_entry& tty, const SystemPaths& paths,
                                   const fs::path& root) {
    std::error_code error;
    // Resolving the link leads to the device's real place in the tree, where the parent folders
    // are its USB interface and device.
    const fs::path portDevice = fs::canonical(tty.path() / "device", error);
    if (error || !boundToCp210x(portDevice))
        return std::nullopt;
    const auto usbDevice = usbDeviceAbove(portDevice.parent_path(), root);
    if (!usbDevice)
        return std::nullopt;
    const auto vendorId = readNumber<std::uint16_t>(*usbDevice / "idVendor", 16);
    const auto productId = readNumber<std::uint16_t>(*usbDevice / "idProduct", 16);
    // Both IDs are required; the texts and bus numbers below fall back to empty and 0.
    if (!vendorId || !productId)
        return std::nullopt;
    BridgeInfo bridge;
    bridge.ttyPath = (paths.devRoot / tty.path().filename()).string();
    bridge.product = readLine(*usbDevice / "product").value_or("");
    bridge.serial = readLine(*usbDevice / "serial").value_or("");
    bridge.vendorId = *vendorId;
    bridge.productId = *productId;
    bridge.busNumber = readNumber<int>(*usbDevice / "busnum", 10).value_or(0);
    bridge.deviceAddress = readNumber<int>(*usbDevice / "devnum", 10).value_or(0);
    return bridge;
}

// ttyUSB2 before ttyUSB10.
bool byName(const BridgeInfo& a, const BridgeInfo& b) {
    // Comparing lengths first puts the smaller number first when the names differ only in their
    // number.
    if (a.ttyPath.size() != b.ttyPath.size())
        return a.ttyPath.size() < b.ttyPath.size();
    return a.ttyPath < b.ttyPath;
}

} // namespace

BridgeKey bridgeKey(const BridgeInfo& bridge, const std::vector<BridgeInfo>& all) {
    const auto sharing = std::count_if(all.begin(), all.end(), [&](const BridgeInfo& other) {
        return other.serial == bridge.serial;
    });
    // The count includes the bridge itself when it is in `all`, so 2 or more means another one has
    // the same serial number. The tty path then serves as the key.
    if (bridge.serial.empty() || sharing > 1)
        return {false, bridge.ttyPath};
    return {true, bridge.serial};
}

std::vector<BridgeInfo> findBridges(const SystemPaths& paths) {
    std::vector<BridgeInfo> bridges;
    std::error_code error;
    // Resolved like the device folders, because usbDeviceAbove compares its way up with this path
    // and would not recognise a root given through a link.
    const fs::path root = fs::canonical(paths.sysfsRoot, error);
    if (error)
        return bridges;
    // Without a class/tty folder the iterator is at its end at once, and the result is empty.
    for (const auto& tty : fs::directory_iterator(root / "class" / "tty", error)) {
        if (auto bridge = bridgeOf(tty, paths, root))
            bridges.push_back(std::move(*bridge));
    }
    // Directory order is unspecified, and callers address bridges by position, so sorting keeps
    // indices steady between searches while the same bridges are present.
    std::sort(bridges.begin(), bridges.end(), byName);
    return bridges;
}

} // namespace kiv::linux_bridge
