#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "simulator/uart_program.h"

namespace kiv::sim {

// The board's microcontroller: DTR holds it in reset, RTS selects the boot source. When
// reset is released it starts the bootloader if boot select is active, else the firmware.
// At power-on it is out of reset and runs the firmware.
class SimulatedChip {
public:
    enum class Running { Nothing, Bootloader, Firmware };

    // Installing the program of the slot the chip is running starts it at once.
    void installBootloader(std::unique_ptr<UartProgram> program);
    void installFirmware(std::unique_ptr<UartProgram> program);
    UartProgram* bootloader() const { return bootloader_.get(); }
    UartProgram* firmware() const { return firmware_.get(); }

    void setReset(bool active);
    void setBootSelect(bool active);
    bool inReset() const { return inReset_; }
    bool bootSelect() const { return bootSelect_; }

    // Nothing while in reset or when the chosen slot holds no program.
    Running running() const;
    // Framing of the running program, Other when nothing runs.
    Framing framing() const;

    // A byte reaches the chip's UART as sent at `lineFraming`. The running program gets
    // it only when the framings agree; returns whether it got it.
    bool receive(std::uint8_t byte, Framing lineFraming, std::vector<std::uint8_t>& reply);
    // The flash work its programs did since the last call (see UartProgram::takeWorkTime).
    std::chrono::microseconds takeWorkTime();

private:
    UartProgram* runningProgram() const;

    std::unique_ptr<UartProgram> bootloader_;
    std::unique_ptr<UartProgram> firmware_;
    bool inReset_ = false;
    bool bootSelect_ = false;
    bool bootedBootloader_ = false; // slot chosen at the last reset release
    std::chrono::microseconds workTime_{0};
};

} // namespace kiv::sim
