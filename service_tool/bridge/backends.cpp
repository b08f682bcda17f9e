#include "bridge/backends.h"

#include <cstdlib>
#include <string>

#include "bridge/null_backend.h"
#include "simulator/controller_firmware.h"
#include "simulator/simulated_board.h"
#include "simulator/stm32_bootloader.h"

namespace kiv {

namespace {

// Where the firmware keeps its version (minor, then major), as the bootloader reads it; the
// simulated board comes programmed with the version its firmware model reports.
constexpr std::uint32_t FIRMWARE_VERSION_ADDRESS = 0x08003C02;
constexpr std::uint8_t SIMULATED_VERSION[] = {3, 2};

class NullBackend final : public BridgeBackend {
public:
    UsbXpress& usbXpress() override { return usbXpress_; }
    Cp210xManufacturing& manufacturing() override { return manufacturing_; }
    Clock& clock() override { return systemClock(); }
    bool usable() const override { return false; }

private:
    NullUsbXpress usbXpress_;
    NullCp210xManufacturing manufacturing_;
};

class SimulatedBackend final : public BridgeBackend {
public:
    explicit SimulatedBackend(sim::BridgeConfig config) : board_(systemClock(), config) {
        board_.flash().write(FIRMWARE_VERSION_ADDRESS, SIMULATED_VERSION);
        board_.installBootloader(std::make_unique<sim::Stm32Bootloader>(board_.flash()));
        board_.installFirmware(std::make_unique<sim::ControllerFirmware>(board_.clock()));
    }
    UsbXpress& usbXpress() override { return board_.usbXpress(); }
    Cp210xManufacturing& manufacturing() override { return board_.manufacturing(); }
    Clock& clock() override { return board_.clock(); }
    bool usable() const override { return true; }

private:
    sim::SimulatedBoard board_;
};

} // namespace

std::unique_ptr<BridgeBackend> makeBridgeBackend(std::string_view selector) {
    if (selector == "sim")
        return std::make_unique<SimulatedBackend>(sim::BridgeConfig::vcp());
    if (selector == "sim:usbxpress")
        return std::make_unique<SimulatedBackend>(sim::BridgeConfig::usbXpress());
    return std::make_unique<NullBackend>();
}

std::unique_ptr<BridgeBackend> makeBridgeBackendFromEnvironment() {
    const char* selector = std::getenv(BRIDGE_ENVIRONMENT_VARIABLE);
    return makeBridgeBackend(selector ? std::string_view(selector) : std::string_view());
}

} // namespace kiv
