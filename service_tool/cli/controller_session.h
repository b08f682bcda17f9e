#pragma once

#include "bootloader/intel_hex.h"
#include "cli/console.h"
#include "cli/exit_codes.h"
#include "cli/unit_report.h"
#include "session/device.h"
#include "session/device_steps.h"
#include "session/session_report.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <filesystem>

namespace kiv::cli {

using kiv::BridgeMode;

QString modeName(BridgeMode mode);
// A file name for a message; bytes that are no UTF-8 show as replacement characters.
QString shownName(const std::filesystem::path& path);

// What the bootloader told about the chip behind the bridge.
struct ChipIdentity {
    QString name;
    std::uint16_t chipId = 0;
    bool programmed = false;
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
};

// The memo lines of the device steps, printed.
class ConsoleReport final : public SessionReport {
public:
    explicit ConsoleReport(Console& console) : console_(console) {}
    void addLine(MemoPage, const QString& line) override { console_.memo(line); }
    void progress(std::size_t done, std::size_t total, std::chrono::microseconds elapsed) override {
        console_.progress(done, total, elapsed);
    }

private:
    Console& console_;
};

// The window's discovery, identification, update and configuration steps without a window:
// the same steps of the device session with the same memo lines, each ending in an exit
// status. The port is closed again whenever a step fails.
class ControllerSession {
public:
    ControllerSession(Device& device, Console& console);
    ~ControllerSession();

    // The rate for the bootloader phase; the parameter frames always go at 38400.
    void setBootloaderBaud(std::int32_t baud) { bootloaderBaud_ = baud; }
    // What the steps so far learnt about the unit, for the report.
    UnitRecord& record() { return record_; }
    const UnitRecord& record() const { return record_; }

    // Finds the one bridge and tells its mode. A bridge in VCP mode is switched to USBXpress
    // mode when `switchToUsbXpress` is set, else it counts as no device when `needPort` is set.
    Exit locate(bool needPort, bool switchToUsbXpress);
    BridgeMode mode() const { return mode_; }

    // Rewrites the product ID and resets the bridge, then finds it again in the new mode.
    Exit switchMode(BridgeMode target);

    // Puts the chip into its bootloader and reads the firmware version; the chip stays there.
    Exit identify();
    const ChipIdentity& identity() const { return identity_; }

    // After identify(): places the image in the chip's flash, erases, writes, verifies and
    // restarts the chip. A chip the table does not know, or an image that does not fit its
    // flash, leaves the flash alone and the chip restarted into its firmware.
    Exit flash(const HexImage& hex);

    // After identify(): reads the whole flash twice, compares, writes it to an Intel HEX file
    // and restarts the chip.
    Exit readFlash(const std::filesystem::path& hexPath);

    // Starts the controller's firmware and reads the whole configuration into the client's
    // settings.
    Exit enterWork();
    // After enterWork(): writes `prop`, reads everything back and compares the settings.
    Exit writeConfig(const ControllerSettings& prop);
    // After enterWork(): has the controller store its configuration for good.
    Exit store();

private:
    // `otherwise`, unless the bridge has left the bus, which is a lost connection.
    Exit failed(Exit otherwise, const QString& reason);
    Exit openPort(std::uint16_t framing);
    // The version bytes in flash, "major.minor", empty for erased flash; false when unread.
    bool readFirmwareVersion(QString& version);

    Device& d_;
    Console& console_;
    ConsoleReport report_;
    DeviceSteps steps_;
    BridgeMode mode_ = BridgeMode::Vcp;
    ChipIdentity identity_;
    std::int32_t bootloaderBaud_ = 38400;
    UnitRecord record_;
};

} // namespace kiv::cli
