#pragma once

#include "bootloader/stm32.h"
#include "bridge/cp21xx.h"
#include "controller/kiv_tarvo.h"

namespace kiv {

enum TKivState { KIV_OPEN, KIV_CLOSE, KIV_CHECK_VCP_CONN, KIV_CHECK_USB_CONN };

enum TKivAction {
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

    TCP21xx port;
    TSTM32 bootloader{port};
    TKiv_Tarvo controller{port};
    TKivState Kiv_State = KIV_CLOSE;
    TKivAction Kiv_Action = KIV_NONE;
};

} // namespace kiv
