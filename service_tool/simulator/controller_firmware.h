#pragma once

#include "bridge/clock.h"
#include "simulator/uart_program.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kiv::sim {

// What can go wrong with the simulated firmware.
struct FirmwareFaults {
    // The controller falls silent for good once it has sent this many reply bytes.
    std::optional<std::size_t> replyByteBudget;
    // Every read is answered with its high byte only.
    bool shortReplies = false;
};

// The controller's own firmware: a parameter table behind the 8N1 read and write frames, with
// live readings that move with time (fans spinning up to their commanded speed, the running-time
// counter). Settings survive a reset only once stored with parameter 96.
class ControllerFirmware : public UartProgram {
public:
    // The live readings move with `clock`; give it the board's clock.
    explicit ControllerFirmware(Clock& clock = systemClock());

    void start() override;
    Framing framing() const override { return Framing::Data8None1; }
    void receive(std::uint8_t byte, std::vector<std::uint8_t>& reply) override;

    // Current value of a parameter as a read would answer it now.
    std::uint16_t value(std::uint8_t param);
    // Sets a parameter as if the controller had measured or been given it.
    void setValue(std::uint8_t param, std::uint16_t value);
    // The values that a reset would come back with.
    std::uint16_t storedValue(std::uint8_t param) const;
    int storeCount() const { return storeCount_; }

    // The speed step the unit runs at (0 to 3, 4 = SF, 5 = SH); it picks the commanded duty.
    void setSpeedStep(int step);

    void setFaults(const FirmwareFaults& faults);

private:
    enum class Parse { Start, Command, Param, High, Low };

    void answer(std::uint16_t value, std::vector<std::uint8_t>& reply);
    void write(std::uint8_t param, std::uint16_t value);
    void advance();
    double commandedDuty(std::uint8_t firstParam) const;

    Clock& clock_;
    std::chrono::microseconds lastUpdate_;
    std::array<std::uint16_t, 256> values_{};
    std::array<std::uint16_t, 256> stored_{};
    double tachIn_ = 0;
    double tachOut_ = 0;
    double timeUnits_ = 0;
    int speedStep_ = 1;
    int storeCount_ = 0;
    FirmwareFaults faults_;
    std::size_t repliesSent_ = 0;

    Parse parse_ = Parse::Start;
    bool reading_ = false;
    std::uint8_t param_ = 0;
    std::uint8_t high_ = 0;
};

} // namespace kiv::sim
