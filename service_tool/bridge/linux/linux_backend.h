#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bridge/bridge_backend.h"
#include "bridge/linux/bridge_source.h"
#include "bridge/linux/linux_manufacturing.h"
#include "bridge/linux/linux_usbxpress.h"

namespace kiv::linux_bridge {

inline constexpr char SYSFS_ROOT_VARIABLE[] = "KIV_TARVO_SYSFS_ROOT";
inline constexpr char DEV_ROOT_VARIABLE[] = "KIV_TARVO_DEV_ROOT";

// The real bridges of this machine, or one serial device, behind the two seams.
class LinuxBackend final : public BridgeBackend {
public:
    LinuxBackend(std::unique_ptr<BridgeSource> source, std::unique_ptr<UsbDeviceOpener> usb);

    UsbXpress& usbXpress() override { return usbXpress_; }
    Cp210xManufacturing& manufacturing() override { return manufacturing_; }
    Clock& clock() override { return systemClock(); }
    bool usable() const override { return true; }
    std::vector<std::string> takeNotices() override { return notices_.take(); }

private:
    std::unique_ptr<BridgeSource> source_;
    std::unique_ptr<UsbDeviceOpener> usb_;
    NoticeLog notices_;
    LinuxUsbXpress usbXpress_;
    LinuxManufacturing manufacturing_;
};

// The cp210x bridges under `paths`, with libusb for the product-ID rewrite.
std::unique_ptr<BridgeBackend> makeSysfsBackend(const SystemPaths& paths);
// One cp210x bridge with its identifier and a back end that sees only it.
struct OwnBridge {
    std::string id;
    BridgeInfo info;
    std::unique_ptr<BridgeBackend> backend;
};

// One back end for each cp210x bridge under `paths`.
std::vector<OwnBridge> makeSysfsBackendPerBridge(const SystemPaths& paths);
// The paths from KIV_TARVO_SYSFS_ROOT and KIV_TARVO_DEV_ROOT when set, else the machine's.
SystemPaths systemPathsFromEnvironment();
// The same with the paths from KIV_TARVO_SYSFS_ROOT and KIV_TARVO_DEV_ROOT when set.
std::unique_ptr<BridgeBackend> makeSysfsBackendFromEnvironment();
// One serial device at `ttyPath`, reported as one bridge in USBXpress mode.
std::unique_ptr<BridgeBackend> makeTtyBackend(const std::string& ttyPath);

} // namespace kiv::linux_bridge
