/*
 * Reads a bridge's identity from its source and writes a new product ID over USB. CP210x_Open
 * copies the bridge's info under a new handle, and the later calls look that handle up while
 * holding the mutex. The USB node is opened by the first CP210x_SetPid or CP210x_Reset and kept
 * for the next one, until a reset or a close drops it. Failures to open the node go to the notice
 * log as well as into the status byte.
 */
#include "bridge/linux/linux_manufacturing.h"

#include <cstdio>

#include "bridge/product_text.h"

namespace kiv::linux_bridge {

namespace {

// Bus 1 and address 7 give "001/007", the form of the node names under /dev/bus/usb.
std::string usbNodeName(const BridgeInfo& bridge) {
    char name[32];
    std::snprintf(name, sizeof name, "%03d/%03d", bridge.busNumber, bridge.deviceAddress);
    return name;
}

std::uint8_t statusOf(UsbResult result) {
    return result == UsbResult::Ok ? BRIDGE_SUCCESS : BRIDGE_DEVICE_IO_FAILED;
}

} // namespace

LinuxManufacturing::LinuxManufacturing(const BridgeSource& source, UsbDeviceOpener& usb,
                                       NoticeLog& notices)
    : source_(source), usb_(usb), notices_(notices) {}

// The caller holds mutex_ and uses the pointer only while holding it, since CP210x_Close may erase
// the entry.
LinuxManufacturing::OpenBridge* LinuxManufacturing::find(MfgHandle handle) {
    const auto found = bridges_.find(handle);
    return found == bridges_.end() ? nullptr : &found->second;
}

// Returns the node already open or opens it now; null means that the reason has been reported. The
// caller holds mutex_.
UsbDevice* LinuxManufacturing::usbDevice(OpenBridge& bridge) {
    if (bridge.usb)
        return bridge.usb.get();
    const BridgeInfo& info = bridge.info;
    // USB buses count from 1, and 0 is what the sysfs search stores when it cannot read a bus
    // number.
    if (info.busNumber == 0) {
        notices_.report("usb " + info.ttyPath,
                        {info.ttyPath + " is no USB device: its product ID cannot be changed"});
        return nullptr;
    }
    const std::string node = "/dev/bus/usb/" + usbNodeName(info);
    UsbResult result = UsbResult::Failed;
    bridge.usb = usb_.open(info.busNumber, info.deviceAddress, result);
    if (!bridge.usb) {
        std::vector<std::string> lines{"Cannot open USB device " + node + ": " + describe(result)};
        if (result == UsbResult::AccessDenied)
            lines.emplace_back("Changing the driver mode needs write access to it: install the "
                               "udev rule from README.md");
        notices_.report("usb " + node, std::move(lines));
        return nullptr;
    }
    // Forgetting the key lets a later failure on the same node be told again.
    notices_.clear("usb " + node);
    return bridge.usb.get();
}

std::uint8_t LinuxManufacturing::CP210x_GetNumDevices(std::uint32_t& numDevices) {
    numDevices = static_cast<std::uint32_t>(source_.bridges().size());
    return BRIDGE_SUCCESS;
}

std::uint8_t LinuxManufacturing::CP210x_GetProductString(std::uint32_t deviceIndex,
                                                         CP210x_PRODUCT_STRING& productString,
                                                         std::uint8_t option) {
    if (option != CP210x_RETURN_DESCRIPTION)
        return BRIDGE_INVALID_PARAMETER;
    const auto bridges = source_.bridges();
    // The list is read afresh here, so an index from an earlier count can be past the end by now.
    if (deviceIndex >= bridges.size())
        return BRIDGE_DEVICE_NOT_FOUND;
    storeProductText(bridges[deviceIndex].product, productString);
    return BRIDGE_SUCCESS;
}

std::uint8_t LinuxManufacturing::CP210x_Open(std::uint32_t deviceIndex, MfgHandle& handle) {
    auto bridges = source_.bridges();
    if (deviceIndex >= bridges.size())
        return BRIDGE_DEVICE_NOT_FOUND;
    const std::lock_guard lock(mutex_);
    // Handles count upwards and are not given out again after a close, so a stale one is answered
    // with an invalid-handle status.
    handle = nextHandle_++;
    bridges_.emplace(handle, OpenBridge{std::move(bridges[deviceIndex]), nullptr});
    return BRIDGE_SUCCESS;
}

std::uint8_t LinuxManufacturing::CP210x_Close(MfgHandle handle) {
    const std::lock_guard lock(mutex_);
    return bridges_.erase(handle) == 1 ? BRIDGE_SUCCESS : BRIDGE_INVALID_HANDLE;
}

std::uint8_t LinuxManufacturing::CP210x_GetDeviceVid(MfgHandle handle, std::uint16_t& vendorId) {
    const std::lock_guard lock(mutex_);
    const OpenBridge* bridge = find(handle);
    if (!bridge)
        return BRIDGE_INVALID_HANDLE;
    vendorId = bridge->info.vendorId;
    return BRIDGE_SUCCESS;
}

std::uint8_t LinuxManufacturing::CP210x_GetDevicePid(MfgHandle handle, std::uint16_t& productId) {
    const std::lock_guard lock(mutex_);
    const OpenBridge* bridge = find(handle);
    if (!bridge)
        return BRIDGE_INVALID_HANDLE;
    productId = bridge->info.productId;
    return BRIDGE_SUCCESS;
}

// The info copied at open is not updated, so CP210x_GetDevicePid still returns the former ID on
// this handle; the new one shows when the bridges are enumerated again.
std::uint8_t LinuxManufacturing::CP210x_SetPid(MfgHandle handle, std::uint16_t productId) {
    const std::lock_guard lock(mutex_);
    OpenBridge* bridge = find(handle);
    if (!bridge)
        return BRIDGE_INVALID_HANDLE;
    UsbDevice* device = usbDevice(*bridge);
    if (!device)
        return BRIDGE_DEVICE_IO_FAILED;
    return statusOf(device->controlTransfer(setProductIdRequest(productId)));
}

std::uint8_t LinuxManufacturing::CP210x_Reset(MfgHandle handle) {
    const std::lock_guard lock(mutex_);
    OpenBridge* bridge = find(handle);
    if (!bridge)
        return BRIDGE_INVALID_HANDLE;
    UsbDevice* device = usbDevice(*bridge);
    if (!device)
        return BRIDGE_DEVICE_IO_FAILED;
    // Taken into a variable first, because dropping the pointer below destroys the object that
    // `device` points to.
    const UsbResult result = device->reset();
    // The device comes back as a new one; this node is gone either way.
    bridge->usb.reset();
    return statusOf(result);
}

} // namespace kiv::linux_bridge
