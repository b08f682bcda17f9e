#pragma once

#include "bridge/bridge_backend.h"
#include "simulator/simulated_board.h"

namespace kiv::sim {

// The simulated board as the tool's back end: the bootloader and the controller firmware
// installed, the flash programmed with the version the firmware reports. Tests that drive
// the whole tool keep a pointer to reach the board's faults and wire log.
class SimulatedBackend final : public BridgeBackend {
public:
    explicit SimulatedBackend(Clock& clock = systemClock(), BridgeConfig config = {});

    UsbXpress& usbXpress() override { return board_.usbXpress(); }
    Cp210xManufacturing& manufacturing() override { return board_.manufacturing(); }
    Clock& clock() override { return board_.clock(); }
    bool usable() const override { return true; }

    SimulatedBoard& board() { return board_; }

private:
    SimulatedBoard board_;
};

} // namespace kiv::sim
