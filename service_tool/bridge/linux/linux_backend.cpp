/*
 * Builds the back ends that put Linux bridges behind the two library seams. The factory functions
 * choose a bridge source (a whole sysfs tree, one bridge of it, or a single tty) and pass it with
 * a libusb opener to LinuxBackend, which owns both. The port library and the manufacturing library
 * then work on that one source and report into the same notice log.
 */
#include "bridge/linux/linux_backend.h"

#include <cstdlib>

#include "bridge/cp210x_manufacturing.h"

namespace kiv::linux_bridge {

// The USBXpress product ID lets this device through the filter in LinuxUsbXpress.
SingleTtySource::SingleTtySource(std::string ttyPath) {
    bridge_.ttyPath = std::move(ttyPath);
    bridge_.product = CP210X_TEXT_USBXPRESS;
    bridge_.vendorId = SILICON_LABS_VID;
    bridge_.productId = CP210X_PID_USBXPRESS;
}

// Members are initialised in the order the class declares them, so the source, the opener and the
// log must stay declared before the two libraries that keep references to them.
LinuxBackend::LinuxBackend(std::unique_ptr<BridgeSource> source,
                           std::unique_ptr<UsbDeviceOpener> usb)
    : source_(std::move(source)), usb_(std::move(usb)), usbXpress_(*source_, notices_),
      manufacturing_(*source_, *usb_, notices_) {}

std::unique_ptr<BridgeBackend> makeSysfsBackend(const SystemPaths& paths) {
    return std::make_unique<LinuxBackend>(std::make_unique<SysfsBridgeSource>(paths),
                                          makeLibusbOpener());
}

std::vector<OwnBridge> makeSysfsBackendPerBridge(const SystemPaths& paths) {
    const std::vector<BridgeInfo> all = findBridges(paths);
    std::vector<OwnBridge> backends;
    for (const BridgeInfo& bridge : all) {
        BridgeKey key = bridgeKey(bridge, all);
        // Copied before the key is moved into the source below.
        std::string id = key.value;
        auto source = std::make_unique<OneSysfsBridgeSource>(paths, std::move(key));
        backends.push_back({std::move(id), bridge,
                            std::make_unique<LinuxBackend>(std::move(source), makeLibusbOpener())});
    }
    return backends;
}

SystemPaths systemPathsFromEnvironment() {
    SystemPaths paths;
    // A variable set to an empty text counts as not set.
    if (const char* root = std::getenv(SYSFS_ROOT_VARIABLE); root && *root)
        paths.sysfsRoot = root;
    if (const char* root = std::getenv(DEV_ROOT_VARIABLE); root && *root)
        paths.devRoot = root;
    return paths;
}

std::unique_ptr<BridgeBackend> makeSysfsBackendFromEnvironment() {
    return makeSysfsBackend(systemPathsFromEnvironment());
}

std::unique_ptr<BridgeBackend> makeTtyBackend(const std::string& ttyPath) {
    return std::make_unique<LinuxBackend>(std::make_unique<SingleTtySource>(ttyPath),
                                          makeLibusbOpener());
}

} // namespace kiv::linux_bridge
