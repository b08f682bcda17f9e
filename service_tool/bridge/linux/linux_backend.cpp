#include "bridge/linux/linux_backend.h"

#include <cstdlib>

#include "bridge/cp210x_manufacturing.h"

namespace kiv::linux_bridge {

SingleTtySource::SingleTtySource(std::string ttyPath) {
    bridge_.ttyPath = std::move(ttyPath);
    bridge_.product = CP210X_TEXT_USBXPRESS;
    bridge_.vendorId = SILICON_LABS_VID;
    bridge_.productId = CP210X_PID_USBXPRESS;
}

LinuxBackend::LinuxBackend(std::unique_ptr<BridgeSource> source,
                           std::unique_ptr<UsbDeviceOpener> usb)
    : source_(std::move(source)), usb_(std::move(usb)), usbXpress_(*source_, notices_),
      manufacturing_(*source_, *usb_, notices_) {}

std::unique_ptr<BridgeBackend> makeSysfsBackend(const SystemPaths& paths) {
    return std::make_unique<LinuxBackend>(std::make_unique<SysfsBridgeSource>(paths),
                                          makeLibusbOpener());
}

std::vector<std::pair<BridgeInfo, std::unique_ptr<BridgeBackend>>>
makeSysfsBackendPerBridge(const SystemPaths& paths) {
    std::vector<std::pair<BridgeInfo, std::unique_ptr<BridgeBackend>>> backends;
    for (BridgeInfo& bridge : findBridges(paths)) {
        auto source = std::make_unique<OneSysfsBridgeSource>(paths, bridgeIdentifier(bridge));
        backends.emplace_back(std::move(bridge), std::make_unique<LinuxBackend>(
                                                     std::move(source), makeLibusbOpener()));
    }
    return backends;
}

SystemPaths systemPathsFromEnvironment() {
    SystemPaths paths;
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
