#pragma once

#include "bootloader/bootloader_client.h"
#include "bridge/bridge_port.h"
#include "controller/controller_client.h"

#include <atomic>

namespace kiv {

// TKivState and TKivAction of the first design.
enum DeviceState { KIV_OPEN, KIV_CLOSE, KIV_CHECK_VCP_CONN, KIV_CHECK_USB_CONN };

enum DeviceAction {
    KIV_NONE,
    KIV_TO_SWITCH_DRIVER,
    KIV_TO_UPDATE_FIRM,
    KIV_TO_WORK_MODE,
    KIV_TO_FIRM_MODE,
    KIV_TO_SAVE_PARAM,
};

// The controller behind one bridge: its port, and the bootloader client and the controller
// client that both talk through it. Nothing in it is shared with another bridge's device.
struct Device {
    Device(UsbXpress& usbXpress, Cp210xManufacturing& manufacturing, Clock& clock)
        : port(usbXpress, manufacturing, clock) {}
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    Cp210xManufacturing& manufacturing() const { return port.manufacturing(); }
    Clock& clock() const { return port.clock(); }

    BridgePort port;
    BootloaderClient bootloader{port};
    ControllerClient controller{port};
    DeviceState state = KIV_CLOSE;
    DeviceAction action = KIV_NONE;
    // Set from another thread when the window closes: an update leaves its remaining blocks.
    const std::atomic<bool>* stopping = nullptr;
};

} // namespace kiv
