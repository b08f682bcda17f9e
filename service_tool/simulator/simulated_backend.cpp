#include "simulator/simulated_backend.h"

#include "simulator/controller_firmware.h"
#include "simulator/stm32_bootloader.h"

namespace kiv::sim {

namespace {

// Where the firmware keeps its version (minor, then major), as the bootloader reads it.
constexpr std::uint32_t FIRMWARE_VERSION_ADDRESS = 0x08003C02;
constexpr std::uint8_t FIRMWARE_VERSION[] = {3, 2}; // what the firmware model reports: 2.3

} // namespace

SimulatedBackend::SimulatedBackend(Clock& clock, BridgeConfig config)
    : board_(clock, std::move(config)) {
    board_.flash().write(FIRMWARE_VERSION_ADDRESS, FIRMWARE_VERSION);
    board_.installBootloader(std::make_unique<Stm32Bootloader>(board_.flash()));
    board_.installFirmware(std::make_unique<ControllerFirmware>(board_.clock()));
}

} // namespace kiv::sim
