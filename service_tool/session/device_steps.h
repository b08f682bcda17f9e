#pragma once

#include "bootloader/firmware_image.h"
#include "session/device.h"
#include "session/session_report.h"

#include <cstddef>
#include <cstdint>

namespace kiv {

// What a look at the bus found.
enum class SearchResult {
    Nothing,   // no bridge, a failed query, or a product text of neither mode
    Vcp,       // one bridge, virtual COM port mode
    UsbXpress, // one bridge, USBXpress mode
    Several,   // more than one bridge
};

enum class BridgeMode { Vcp, UsbXpress };

// What the bootloader told about the chip.
struct ChipIdentity {
    bool portOpened = false; // false: the failure came before the bootloader
    std::uint16_t chipId = 0;
    std::uint8_t bootloaderVersion = 0;
    bool programmed = false;
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
};

// The steps the window's connection and the command line both take with one device, with the
// memo lines and settle times they share. Each step reports on `report` and leaves the port
// closed when it fails.
class DeviceSteps {
public:
    DeviceSteps(Device& device, SessionReport& report);

    // Counts the bridges and reads the one's product text; shows its IDs when the text names
    // one of the two driver modes.
    SearchResult search();
    // True when exactly one bridge is attached and its product text can be read.
    bool checkConnection();
    // Rewrites the bridge's product ID, resets it and waits for it to re-enumerate. False when
    // the bridge refused the new ID.
    [[nodiscard]] bool switchDriverMode(BridgeMode target);
    // Finds the bridge in USBXpress mode and opens it at `framing`.
    [[nodiscard]] bool openPort(MemoPage page, std::uint16_t framing);
    // Enters the bootloader at `baud` (falling back to 38400 when it does not answer there),
    // reads the chip ID and the firmware version. The chip stays in its bootloader and the port
    // is closed again.
    BootStatus identify(ChipIdentity& identity, std::int32_t baud = BootloaderBaud);

    // What the window and the command line say of an STM32 the chip table does not know.
    static QString unknownChipLine(std::uint16_t chipId);

    // The rate of the controller's firmware, and the bootloader's unless asked otherwise.
    static constexpr std::int32_t BootloaderBaud = 38400;
    // Opens the port at 8N1, starts the controller's firmware and reads its whole
    // configuration; `portOpened` tells whether the failure came before the controller.
    ControllerStatus enterWork(bool& portOpened);
    // The global erase through the port the bootloader holds.
    BootStatus erase();
    // Writes and verifies `image`, telling the progress.
    // `written`, when given, gets the bytes the chip took before the end or the failure.
    BootStatus writeAndVerify(const FirmwareImage& image, std::size_t* written = nullptr);
    // The update's verdict, then the chip restarted into its firmware and the port closed.
    void finishUpdate(bool written);
    // Restarts the chip into its firmware and closes the port.
    void restartIntoFirmware();
    // Has the controller store its configuration for good (a read of parameter 96).
    ControllerStatus store();

private:
    Device& device_;
    SessionReport& report_;
};

} // namespace kiv
