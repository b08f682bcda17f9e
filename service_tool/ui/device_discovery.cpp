/*
 * Talks to the USB bridge and, through it, to the controller: counts bridges, shows the IDs,
 * switches the product ID and opens the serial port. Process_USB_Device opens it at 8E1 to reach
 * the bootloader, Process_to_Work at 8N1 to reach the firmware, both by way of openPort. Results
 * travel as return values, as memo lines and as CP_State and Kiv_State in the shared Device. The
 * work runs on the caller's thread, pauses included, so a call returns only when its exchange is
 * over.
 */
#include "ui/device_discovery.h"

#include "bridge/bridge_ids.h"
#include "bridge/product_text.h"
#include "controller/firmware_version.h"

#include "ui/control_mode_page.h"
#include "ui/program_mode_page.h"
#include "ui/status_memo.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <array>
#include <chrono>

namespace kiv::ui {

namespace {
using namespace std::chrono_literals;

// Lets the cleared memo show before the switch blocks the window.
constexpr auto ClearedMemoPause = 300ms;
// The bridge re-enumerates after its reset before anyone looks for it again.
constexpr auto ResetSettle = 1000ms;
} // namespace

bool openPort(Device& device, QPlainTextEdit* memo, std::uint16_t framing) {
    TCP21xx& port = device.port;
    if (!port.CP_Connect()) {
        addLine(memo, QStringLiteral("Error connection"));
        port.CP_State = CP_CLOSE;
        return false;
    }
    // On success the caller takes over a port still marked busy and must either move it on, as
    // Process_to_Work does with CP_ENABLED, or release it, as Process_USB_Device does.
    port.CP_State = CP_BUSY;
    if (!ok(port.Init_CP(framing))) {
        addLine(memo, QStringLiteral("Error CP init"));
        port.CP_State = CP_CLOSE;
        return false;
    }
    return true;
}

DeviceDiscovery::DeviceDiscovery(Device& device, ProgramModePage& programMode,
                                 ControlModePage& controlMode)
    : device_(device), programMode_(programMode), controlMode_(controlMode) {}

// The count decides first, and the product text is read only when exactly one bridge is attached,
// because index 0 would otherwise pick one of several.
int DeviceDiscovery::Search_Device() {
    Cp210xManufacturing& library = device_.manufacturing();
    std::uint32_t count = 0;
    if (library.CP210x_GetNumDevices(count) != BRIDGE_SUCCESS || count < 1)
        return SEARCH_NOTHING;
    if (count > 1)
        return SEARCH_SEVERAL;
    // The buffer is a member and still holds the text of the last search, so it is emptied before
    // the library writes into it.
    Mfg_Product_String.fill('\0');
    if (library.CP210x_GetProductString(0, Mfg_Product_String, CP210x_RETURN_DESCRIPTION) !=
        BRIDGE_SUCCESS)
        return SEARCH_NOTHING;
    const std::string text = productText(Mfg_Product_String);
    // The IDs are shown only for a bridge whose text names one of the two modes.
    if (text == CP210X_TEXT_VCP && Get_PID_VID())
        return SEARCH_VCP;
    // Get_PID_VID runs only after the text has matched, because it writes to the memo. If it
    // fails, the search ends as SEARCH_NOTHING even though the text was known.
    if (text == CP210X_TEXT_USBXPRESS && Get_PID_VID())
        return SEARCH_USBXPRESS;
    return SEARCH_NOTHING;
}

bool DeviceDiscovery::Get_PID_VID() {
    Cp210xManufacturing& library = device_.manufacturing();
    QPlainTextEdit* memo = programMode_.Memo1;
    std::uint32_t count = 0;
    // Counts again, since a bridge can be plugged in or pulled out between two calls. No bridge
    // gives a silent false; only a surplus bridge is explained in the memo.
    if (library.CP210x_GetNumDevices(count) != BRIDGE_SUCCESS || count < 1)
        return false;
    if (count > 1) {
        addLine(memo, QStringLiteral("Found more that one device"));
        addLine(memo, QStringLiteral("Remove all usb devices except for Tarvo controller!"));
        return false;
    }
    for (const std::string& line : Bridge_Id_Lines(Read_Bridge_Ids(library)))
        addLine(memo, QString::fromStdString(line));
    return true;
}

bool DeviceDiscovery::Check_conn() {
    Cp210xManufacturing& library = device_.manufacturing();
    QPlainTextEdit* memo = programMode_.Memo1;
    std::uint32_t count = 0;
    if (library.CP210x_GetNumDevices(count) != BRIDGE_SUCCESS) {
        addLine(memo, QStringLiteral("Error get num device"));
        return false;
    }
    // Two attached bridges are refused here just like none, with the same line, so index 0 below
    // means the only bridge.
    if (count != 1) {
        addLine(memo, QStringLiteral("Device not found"));
        return false;
    }
    if (library.CP210x_GetProductString(0, Mfg_Product_String, CP210x_RETURN_DESCRIPTION) !=
        BRIDGE_SUCCESS) {
        addLine(memo, QStringLiteral("Prodact string read error"));
        return false;
    }
    return true;
}

void DeviceDiscovery::Change_Driver_Mode(std::uint8_t mode) {
    programMode_.Memo1->clear();
    QCoreApplication::processEvents();
    device_.clock().sleep_for(ClearedMemoPause);
    // With any other mode the bridge is left alone, but the state reset at the end still runs.
    if (mode == 0 || mode == 1) {
        const std::uint16_t productId = mode == 0 ? CP210X_PID_VCP : CP210X_PID_USBXPRESS;
        if (device_.port.CP_State == CP_OPEN)
            device_.port.Release();
        Cp210xManufacturing& library = device_.manufacturing();
        QPlainTextEdit* memo = programMode_.Memo1;
        Mfg_Handle = 0;
        // The result of the open is kept only to decide on the close after the reset; the memo
        // shows the result of writing the product ID instead.
        const bool opened = library.CP210x_Open(0, Mfg_Handle) == BRIDGE_SUCCESS;
        // The texts say VID though the product ID is written: technicians know them so.
        addLine(memo, library.CP210x_SetPid(Mfg_Handle, productId) == BRIDGE_SUCCESS
                          ? QStringLiteral("Change VID status: succes")
                          : QStringLiteral("Change VID status: error"));
        addLine(memo, QStringLiteral("Reset Chip"));
        library.CP210x_Reset(Mfg_Handle);
        device_.clock().sleep_for(ResetSettle);
        if (opened)
            library.CP210x_Close(Mfg_Handle);
        Mfg_Handle = 0;
    }
    // Whatever the mode was, the session falls back to closed with no action pending, so the
    // controller has to be found again.
    device_.Kiv_State = KIV_CLOSE;
    device_.Kiv_Action = KIV_NONE;
    programMode_.Button1->setEnabled(false);
}

// Needs two answers from the bootloader, the header and then the version bytes; if either is
// missing the result is false. Once the port is open, every path runs down to the release at the
// end.
bool DeviceDiscovery::Process_USB_Device() {
    TSTM32& c = device_.bootloader;
    QPlainTextEdit* memo = programMode_.Memo1;
    if (!openPort(device_, memo, FRAMING_8E1))
        return false;
    bool identified = false;
    std::array<std::uint8_t, FIRMWARE_VERSION_READ_BYTES> version{};
    if (!ok(c.Chip_Get_Header())) {
        addLine(memo, QStringLiteral("Device is not Tarvo"));
    } else {
        addLine(memo, QString());
        addLine(memo, QStringLiteral("Conected"));
        if (!ok(c.Chip_Get_Memory(FIRMWARE_VERSION_ADDRESS, FIRMWARE_VERSION_READ_BYTES,
                                  version.data()))) {
            addLine(memo, QStringLiteral("Read Mem fail"));
        } else {
            addLine(memo, QStringLiteral("Read Mem OK"));
            // The low byte comes first in memory: bytes 5, 2 give major 2 and minor 5, shown as
            // "Firmware version: 2.5".
            const std::uint8_t major = version[1];
            const std::uint8_t minor = version[0];
            // Only the major byte is tested. A controller without firmware still counts as
            // identified and still enables Button2, because it is the one that needs an update.
            if (major == FIRMWARE_VERSION_ERASED) {
                appendText(
                    memo, QStringLiteral(
                              "WARNING The device is not programmed, or have a very old firmware"));
                addLine(memo, QStringLiteral("For correct operation update the device firmware"));
                addLine(memo, QStringLiteral(" "));
            } else {
                appendText(memo, QStringLiteral("Firmware version: %1.%2").arg(major).arg(minor));
            }
            programMode_.Button2->setEnabled(true);
            identified = true;
        }
    }
    // The chip stays in its bootloader: the firmware update erases it without a new handshake.
    device_.port.Release();
    return identified;
}

bool DeviceDiscovery::Process_to_Work() {
    TKiv_Tarvo& c = device_.controller;
    QPlainTextEdit* memo = controlMode_.Memo2();
    memo->clear();
    addLine(memo, QStringLiteral("Searching Controller"));
    addLine(memo, QStringLiteral("..."));
    if (!openPort(device_, memo, FRAMING_8N1))
        return false;
    // The bootloader has to let go of the chip before GetConfigIO, which needs the running
    // firmware to answer.
    device_.bootloader.Chip_Disconnect();
    if (!ok(c.GetConfigIO())) {
        addLine(memo, QStringLiteral("Error reading config"));
        // The next attempt opens the port afresh; a handle left open would refuse it.
        device_.port.Release();
        return false;
    }
    // Replaces the searching lines instead of adding to them. FirmW holds both numbers in one
    // value: 517 gives 517 / 256 = 2 and 517 % 256 = 5, shown as 2.5.
    memo->setPlainText(
        QStringLiteral("Firmware version: %1.%2").arg(c.Prop.FirmW / 256).arg(c.Prop.FirmW % 256));
    controlMode_.Update_Visual_State();
    // Set only once the configuration has been read, so KIV_OPEN implies a filled page. The port
    // stays open for work mode, unlike after Process_USB_Device.
    device_.port.CP_State = CP_ENABLED;
    device_.Kiv_State = KIV_OPEN;
    return true;
}

} // namespace kiv::ui
