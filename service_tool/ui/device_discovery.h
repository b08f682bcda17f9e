#pragma once

#include "bridge/cp210x_manufacturing.h"
#include "session/device.h"

#include <cstdint>

class QPlainTextEdit;

namespace kiv::ui {

class ControlModePage;
class ProgramModePage;

// What Search_Device found.
enum TSearchResult : int {
    SEARCH_NOTHING = 0,   // no bridge, a failed query, or a product text of neither mode
    SEARCH_VCP = 1,       // one bridge, virtual COM port mode
    SEARCH_USBXPRESS = 2, // one bridge, USBXpress mode
    SEARCH_SEVERAL = 3,   // more than one bridge
};

// Opens the controller's port at `framing`, or says in `memo` why not.
bool openPort(Device& device, QPlainTextEdit* memo, std::uint16_t framing);

// The window's operations that find the bridge, tell and switch its driver mode, make sure the
// controller's bootloader answers behind it, and start the controller's firmware for work mode.
// They report in Memo1 (Program Mode), except Process_to_Work, which reports in Memo2.
class DeviceDiscovery {
public:
    DeviceDiscovery(Device& device, ProgramModePage& programMode, ControlModePage& controlMode);

    int Search_Device();
    // True when exactly one bridge is attached; shows its IDs.
    bool Get_PID_VID();
    // True when exactly one bridge is attached and its product text can be read.
    bool Check_conn();
    // 0: to virtual COM port mode, 1: to USBXpress mode, anything else: no switch.
    void Change_Driver_Mode(std::uint8_t mode);
    // True when the bootloader answered and the firmware version could be read.
    bool Process_USB_Device();
    // True when the controller runs its firmware and its configuration was read.
    bool Process_to_Work();

    MfgHandle Mfg_Handle = 0;
    CP210x_PRODUCT_STRING Mfg_Product_String{};

private:
    Device& device_;
    ProgramModePage& programMode_;
    ControlModePage& controlMode_;
};

} // namespace kiv::ui
