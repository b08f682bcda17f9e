#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "bridge/cp210x_manufacturing.h"
#include "bridge/linux/bridge_source.h"
#include "bridge/linux/notice_log.h"
#include "bridge/linux/usb_device_control.h"

namespace kiv::linux_bridge {

// Vendor request that stores a new product ID in the bridge: vendor, to the device, out.
inline constexpr UsbControlSetup setProductIdRequest(std::uint16_t productId) {
    return {.requestType = 0x40, .request = 0xFF, .value = 0x3702, .index = productId};
}

// The manufacturing library over sysfs (identity) and a USB device node (product ID, reset).
class LinuxManufacturing final : public Cp210xManufacturing {
public:
    LinuxManufacturing(const BridgeSource& source, UsbDeviceOpener& usb, NoticeLog& notices);

    std::uint8_t CP210x_GetNumDevices(std::uint32_t& numDevices) override;
    std::uint8_t CP210x_GetProductString(std::uint32_t deviceIndex,
                                         CP210x_PRODUCT_STRING& productString,
                                         std::uint8_t option) override;
    std::uint8_t CP210x_Open(std::uint32_t deviceIndex, MfgHandle& handle) override;
    std::uint8_t CP210x_Close(MfgHandle handle) override;
    std::uint8_t CP210x_GetDeviceVid(MfgHandle handle, std::uint16_t& vendorId) override;
    std::uint8_t CP210x_GetDevicePid(MfgHandle handle, std::uint16_t& productId) override;
    std::uint8_t CP210x_SetPid(MfgHandle handle, std::uint16_t productId) override;
    std::uint8_t CP210x_Reset(MfgHandle handle) override;

private:
    struct OpenBridge {
        BridgeInfo info;
        std::unique_ptr<UsbDevice> usb; // opened on the first call that needs it
    };

    OpenBridge* find(MfgHandle handle);
    UsbDevice* usbDevice(OpenBridge& bridge);

    const BridgeSource& source_;
    UsbDeviceOpener& usb_;
    NoticeLog& notices_;
    std::mutex mutex_;
    std::map<MfgHandle, OpenBridge> bridges_;
    MfgHandle nextHandle_ = 1;
};

} // namespace kiv::linux_bridge
