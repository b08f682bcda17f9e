#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace kiv::sim {

enum class Framing { Data8None1, Data8Even1, Other };

// A program running on the simulated microcontroller, talking through its UART.
class UartProgram {
public:
    virtual ~UartProgram() = default;
    virtual void start() = 0;            // the chip left reset into this program
    virtual Framing framing() const = 0; // what its UART is set up for
    // One byte reached the UART at the right framing; replies are appended to `reply`.
    virtual void receive(std::uint8_t byte, std::vector<std::uint8_t>& reply) = 0;
    // How long the chip worked (programming, erasing) on the bytes it received since it was
    // last asked, before it could reply; asking resets it.
    virtual std::chrono::microseconds takeWorkTime() { return std::chrono::microseconds{0}; }
};

} // namespace kiv::sim
