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
    std::optional<std::size_t> Reply_Byte_Budget;
    // Every read is answered with its high byte only.
    bool Short_Replies = false;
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
    std::uint16_t Value(std::uint8_t param);
    // Sets a parameter as if the controller had measured or been given it.
    void Set_Value(std::uint8_t param, std::uint16_t value);
    // The values that a reset would come back with.
    std::uint16_t Stored_Value(std::uint8_t param) const;
    int Store_Count() const { return store_count_; }

    // The speed step the unit runs at (0 to 3, 4 = SF, 5 = SH); it picks the commanded duty.
    void Set_Speed_Step(int step);

    void Set_Faults(const FirmwareFaults& faults);

private:
    enum class Parse { Start, Command, Param, High, Low };

    void answer(std::uint16_t value, std::vector<std::uint8_t>& reply);
    void write(std::uint8_t param, std::uint16_t value);
    void advance();
    double commanded_duty(std::uint8_t first_param) const;

    Clock& clock_;
    std::chrono::microseconds last_update_;
    std::array<std::uint16_t, 256> values_{};
    std::array<std::uint16_t, 256> stored_{};
    double tach_in_ = 0;
    double tach_out_ = 0;
    double time_units_ = 0;
    int speed_step_ = 1;
    int store_count_ = 0;
    FirmwareFaults faults_;
    std::size_t replies_sent_ = 0;

    Parse parse_ = Parse::Start;
    bool reading_ = false;
    std::uint8_t param_ = 0;
    std::uint8_t high_ = 0;
};

} // namespace kiv::sim
