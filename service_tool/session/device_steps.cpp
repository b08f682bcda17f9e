/*
 * Holds the single operations that the connection is made of: finding and checking the bridge,
 * switching its mode, opening the port, identifying the chip, entering work mode, updating and
 * storing. Each one works on the shared device, writes its own lines to the report and returns a
 * result, leaving the next state to the caller. openPort comes before any talk with the chip, with
 * 8E1 framing for the bootloader and 8N1 for the running firmware. The port's state and baud rate
 * carry over from one step to the next.
 */
#include "session/device_steps.h"

#include "bridge/bridge_ids.h"
#include "bridge/product_text.h"
#include "controller/controller_parameters.h"
#include "controller/firmware_version.h"

#include <array>
#include <chrono>

namespace kiv {

namespace {
using namespace std::chrono_literals;

// The bridge re-enumerates after its reset before anyone looks for it again.
constexpr auto ResetSettle = 1000ms;
} // namespace

DeviceSteps::DeviceSteps(Device& device, SessionReport& report)
    : device_(device), report_(report) {}

// The ID is padded to four hexadecimal digits, so 0x41 is shown as 0x0041.
QString DeviceSteps::unknownChipLine(std::uint16_t chipId) {
    return QStringLiteral("Unknown chip: ID 0x%1 is not in the chip table")
        .arg(chipId, 4, 16, QLatin1Char('0'));
}

// A library call that fails counts as no device, and so does a single bridge whose product text
// matches neither mode exactly. The text is read only once the count is known to be one, so index
// 0 is the only candidate.
SearchResult DeviceSteps::search() {
    Cp210xManufacturing& library = device_.manufacturing();
    std::uint32_t count = 0;
    if (library.CP210x_GetNumDevices(count) != BRIDGE_SUCCESS || count < 1)
        return SearchResult::Nothing;
    if (count > 1)
        return SearchResult::Several;
    CP210x_PRODUCT_STRING product{};
    if (library.CP210x_GetProductString(0, product, CP210x_RETURN_DESCRIPTION) != BRIDGE_SUCCESS)
        return SearchResult::Nothing;
    const std::string text = productText(product);
    const bool vcp = text == CP210X_TEXT_VCP;
    if (!vcp && text != CP210X_TEXT_USBXPRESS)
        return SearchResult::Nothing;
    // The IDs are shown only for a bridge whose text names one of the two modes.
    for (const std::string& line : bridgeIdLines(readBridgeIds(library)))
        report_.addLine(MemoPage::Program, QString::fromStdString(line));
    return vcp ? SearchResult::Vcp : SearchResult::UsbXpress;
}

// Confirms that exactly one bridge is present and its text can be read. The text is not compared,
// so a changed mode goes unnoticed here and shows only in search.
bool DeviceSteps::checkConnection() {
    Cp210xManufacturing& library = device_.manufacturing();
    std::uint32_t count = 0;
    if (library.CP210x_GetNumDevices(count) != BRIDGE_SUCCESS) {
        report_.addLine(MemoPage::Program, QStringLiteral("Error get num device"));
        return false;
    }
    if (count != 1) {
        report_.addLine(MemoPage::Program, QStringLiteral("Device not found"));
        return false;
    }
    CP210x_PRODUCT_STRING product{};
    if (library.CP210x_GetProductString(0, product, CP210x_RETURN_DESCRIPTION) != BRIDGE_SUCCESS) {
        report_.addLine(MemoPage::Program, QStringLiteral("Prodact string read error"));
        return false;
    }
    return true;
}

bool DeviceSteps::switchDriverMode(BridgeMode target) {
    device_.port.release();
    Cp210xManufacturing& library = device_.manufacturing();
    MfgHandle handle = 0;
    const bool opened = library.CP210x_Open(0, handle) == BRIDGE_SUCCESS;
    const std::uint16_t productId =
        target == BridgeMode::Vcp ? CP210X_PID_VCP : CP210X_PID_USBXPRESS;
    // The product ID is written only through a handle that did open. The reset below depends on
    // the opening alone, so it also follows a refused write, while the return value tells only
    // whether the ID was written.
    const bool written = opened && library.CP210x_SetPid(handle, productId) == BRIDGE_SUCCESS;
    // The texts say VID though the product ID is written: technicians know them so.
    report_.addLine(MemoPage::Program, written ? QStringLiteral("Change VID status: succes")
                                               : QStringLiteral("Change VID status: error"));
    report_.addLine(MemoPage::Program, QStringLiteral("Reset Chip"));
    if (opened) {
        // A bridge that refuses the reset keeps its mode, which the next search shows.
        static_cast<void>(library.CP210x_Reset(handle));
        // The handle stays open during this wait, and the calling thread is blocked for the full
        // second.
        device_.clock().sleep_for(ResetSettle);
        static_cast<void>(library.CP210x_Close(handle));
    }
    return written;
}

// On success the port is left busy: the caller marks it enabled or releases it when its exchange
// is over. On failure it is marked closed and the error line goes to the page the caller named.
bool DeviceSteps::openPort(MemoPage page, std::uint16_t framing) {
    BridgePort& port = device_.port;
    if (!port.selectBridge()) {
        report_.addLine(page, QStringLiteral("Error connection"));
        port.state = CP_CLOSE;
        return false;
    }
    port.state = CP_BUSY;
    if (!ok(port.initPort(framing))) {
        report_.addLine(page, QStringLiteral("Error CP init"));
        port.state = CP_CLOSE;
        return false;
    }
    return true;
}

// portOpened tells the caller whether NoAnswer came from the port or from the chip. Success needs
// both the handshake and the version read, so a chip that answers but cannot be read still fails.
BootStatus DeviceSteps::identify(ChipIdentity& identity, std::int32_t baud) {
    device_.port.baudRate = baud;
    identity.portOpened = openPort(MemoPage::Program, FRAMING_8E1);
    if (!identity.portOpened)
        return BootStatus::NoAnswer;
    BootloaderClient& chip = device_.bootloader;
    BootStatus status = chip.getHeaderAt(baud);
    // The handshake may settle on another rate, which then stays in the port for the steps that
    // follow.
    if (device_.port.baudRate != baud)
        report_.addLine(MemoPage::Program,
                        QStringLiteral("No answer at %1 baud, fell back to %2 baud")
                            .arg(baud)
                            .arg(device_.port.baudRate));
    if (ok(status)) {
        identity.chipId = static_cast<std::uint16_t>(chip.idHigh << 8 | chip.idLow);
        identity.bootloaderVersion = chip.commands.version;
    }
    if (!ok(status)) {
        report_.addLine(MemoPage::Program, QStringLiteral("Device is not Tarvo"));
    } else {
        report_.addLine(MemoPage::Program, QString());
        report_.addLine(MemoPage::Program, QStringLiteral("Conected"));
        std::array<std::uint8_t, FIRMWARE_VERSION_READ_BYTES> version{};
        status =
            chip.getMemory(FIRMWARE_VERSION_ADDRESS, FIRMWARE_VERSION_READ_BYTES, version.data());
        if (!ok(status)) {
            report_.addLine(MemoPage::Program, QStringLiteral("Read Mem fail"));
        } else {
            report_.addLine(MemoPage::Program, QStringLiteral("Read Mem OK"));
            // The minor number comes first in memory: bytes 5 and 2 are version 2.5.
            identity.major = version[1];
            identity.minor = version[0];
            // An unprogrammed chip is no failure. The status stays good, so that the caller can
            // still offer an update.
            identity.programmed = identity.major != FIRMWARE_VERSION_ERASED;
            if (identity.programmed) {
                report_.addLine(MemoPage::Program, QStringLiteral("Firmware version: %1.%2")
                                                       .arg(identity.major)
                                                       .arg(identity.minor));
            } else {
                report_.addLine(MemoPage::Program,
                                QStringLiteral("WARNING The device is not programmed, or have "
                                               "a very old firmware"));
                report_.addLine(MemoPage::Program,
                                QStringLiteral("For correct operation update the device firmware"));
                report_.addLine(MemoPage::Program, QStringLiteral(" "));
            }
        }
    }
    // The chip stays in its bootloader: an update erases it without a new handshake.
    device_.port.release();
    return status;
}

ControllerStatus DeviceSteps::enterWork(bool& portOpened) {
    report_.clearMemo(MemoPage::Control);
    report_.addLine(MemoPage::Control, QStringLiteral("Searching Controller"));
    report_.addLine(MemoPage::Control, QStringLiteral("..."));
    // The parameter frames go at this rate only, whatever the bootloader took.
    device_.port.baudRate = BootloaderBaud;
    portOpened = openPort(MemoPage::Control, FRAMING_8N1);
    if (!portOpened)
        return ControllerStatus::NoAnswer;
    // identify leaves the chip in its bootloader, so it is disconnected from there before the
    // firmware is asked for its parameters. This needs the port that was just opened.
    device_.bootloader.disconnectChip();
    ControllerClient& controller = device_.controller;
    if (const ControllerStatus status = controller.readConfiguration(); !ok(status)) {
        report_.addLine(MemoPage::Control, QStringLiteral("Error reading config"));
        // The next attempt opens the port afresh; a handle left open would refuse it.
        device_.port.release();
        return status;
    }
    report_.clearMemo(MemoPage::Control);
    // The firmware sends its version as one number with the major part in the high byte: 517 is 2
    // * 256 + 5, shown as 2.5.
    report_.addLine(MemoPage::Control, QStringLiteral("Firmware version: %1.%2")
                                           .arg(controller.settings.FirmW / 256)
                                           .arg(controller.settings.FirmW % 256));
    report_.values(controller.settings);
    // Unlike identify, this leaves the port open, because the polls of work mode go on using it.
    device_.port.state = CP_ENABLED;
    return ControllerStatus::Ok;
}

// The outcome is reported here in both cases, so a caller needs no failure line of its own.
BootStatus DeviceSteps::erase() {
    const BootStatus status = device_.bootloader.erase(true);
    report_.addLine(MemoPage::Program, ok(status) ? QStringLiteral("Chip erase OK")
                                                  : QStringLiteral("Chip erase fail"));
    return status;
}

BootStatus DeviceSteps::writeAndVerify(const FirmwareImage& image, std::size_t* written) {
    const auto start = device_.clock().now();
    WriteEvents events;
    events.memo = [this](const std::string& line) {
        report_.addLine(MemoPage::Program, QString::fromStdString(line));
    };
    events.progress = [this, start](std::size_t done, std::size_t total) {
        report_.progress(done, total, device_.clock().now() - start);
    };
    // The count is optional. It is zeroed first, so a write that fails before its first report
    // leaves 0 and not an old number; the pointer must stay valid until writeImage returns.
    if (written) {
        *written = 0;
        events.written = [written](std::size_t bytes) { *written = bytes; };
    }
    // Without a stop flag the write is never cut short.
    events.stopped = [this] { return device_.stopping && device_.stopping->load(); };
    return device_.bootloader.writeImage(image, events);
}

void DeviceSteps::finishUpdate(bool written) {
    report_.addLine(MemoPage::Program, written ? QStringLiteral("Update firmware finish")
                                               : QStringLiteral("Update firmware error"));
    restartIntoFirmware();
}

// The chip is disconnected through the port, so the port can be released only afterwards.
void DeviceSteps::restartIntoFirmware() {
    device_.bootloader.disconnectChip();
    report_.addLine(MemoPage::Program, QStringLiteral("Chip disconnect"));
    device_.port.release();
}

ControllerStatus DeviceSteps::store() {
    device_.port.state = CP_BUSY;
    // A successful read of this parameter is the controller's word that it has stored.
    std::int32_t confirmation = 0;
    // Only the status counts, and the value read is discarded. After a failure the port stays
    // marked busy, and it is for the caller to release it, as lostConnection does.
    const ControllerStatus status = device_.controller.getParam(PARAM_STORE_CONFIG, confirmation);
    report_.addLine(MemoPage::Control, ok(status)
                                           ? QStringLiteral("Save config to controller OK")
                                           : QStringLiteral("Error save config to controller"));
    if (ok(status))
        device_.port.state = CP_ENABLED;
    return status;
}

} // namespace kiv
