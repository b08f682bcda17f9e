#pragma once

#include "bridge/bridge_backend.h"
#include "simulator/controller_firmware.h"
#include "simulator/simulated_board.h"
#include "simulator/stm32_bootloader.h"

#include <cstdint>
#include <memory>

namespace kiv::test {

// The simulated board with its bootloader and the controller firmware, on a manual clock so that
// line waits cost nothing; the test keeps the pointers to reach the board's parts.
class SimBoardBackend final : public BridgeBackend {
public:
    explicit SimBoardBackend(sim::BridgeConfig config = sim::BridgeConfig::usbXpress(),
                             std::uint8_t major = 3, std::uint8_t minor = 7)
        : board(manualClock, std::move(config)) {
        auto boot = std::make_unique<sim::Stm32Bootloader>(board.flash());
        auto program = std::make_unique<sim::ControllerFirmware>(manualClock);
        bootloader = boot.get();
        firmware = program.get();
        board.installBootloader(std::move(boot));
        board.installFirmware(std::move(program));
        const std::uint8_t version[] = {minor, major};
        board.flash().write(0x08003C02, version);
    }
    UsbXpress& usbXpress() override { return board.usbXpress(); }
    Cp210xManufacturing& manufacturing() override { return board.manufacturing(); }
    Clock& clock() override { return manualClock; }
    bool usable() const override { return true; }

    ManualClock manualClock;
    sim::SimulatedBoard board;
    sim::Stm32Bootloader* bootloader = nullptr;
    sim::ControllerFirmware* firmware = nullptr;
};

} // namespace kiv::test
