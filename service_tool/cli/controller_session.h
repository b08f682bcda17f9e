#pragma once

#include "cli/console.h"
#include "cli/exit_codes.h"
#include "session/device.h"

#include <QString>

#include <cstdint>

namespace kiv::cli {

enum class BridgeMode { Vcp, UsbXpress };

QString modeName(BridgeMode mode);

// What the bootloader told about the chip behind the bridge.
struct ChipIdentity {
    QString name;
    std::uint16_t chipId = 0;
    bool programmed = false;
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
};

// The window's discovery, identification, update and configuration steps without a window:
// the same library calls in the same order and the same memo lines, each step ending in an
// exit status. The port is closed again whenever a step fails.
class ControllerSession {
public:
    ControllerSession(Device& device, Console& console);
    ~ControllerSession();

    // Finds the one bridge and tells its mode. A bridge in VCP mode is switched to USBXpress
    // mode when `switchToUsbXpress` is set, else it counts as no device when `needPort` is set.
    Exit locate(bool needPort, bool switchToUsbXpress);
    BridgeMode mode() const { return mode_; }

    // Rewrites the product ID and resets the bridge, then finds it again in the new mode.
    Exit switchMode(BridgeMode target);

    // Puts the chip into its bootloader and reads the firmware version; the chip stays there.
    Exit identify();
    const ChipIdentity& identity() const { return identity_; }

    // After identify(): checks the image, erases, writes, verifies, restarts the chip.
    Exit flash(const QString& hexPath);

    // Starts the controller's firmware and reads the whole configuration into Prop.
    Exit enterWork();
    // After enterWork(): writes `prop`, reads everything back and compares the settings.
    Exit writeConfig(const TKiv_Prop& prop);
    // After enterWork(): has the controller store its configuration for good.
    Exit store();

private:
    void showIds();
    // `otherwise`, unless the bridge has left the bus, which is a lost connection.
    Exit failed(Exit otherwise, const QString& reason);
    Exit openPort(std::uint16_t framing);
    void restartIntoFirmware();

    Device& d_;
    Console& console_;
    BridgeMode mode_ = BridgeMode::Vcp;
    ChipIdentity identity_;
};

} // namespace kiv::cli
