#pragma once

#include "simulator/flash_image.h"
#include "simulator/uart_program.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace kiv::sim {

// Commands of the STM32 USART bootloader that the model answers; Sync is the 0x7F handshake.
enum class BootCommand { Sync, Get, GetVersion, GetId, ReadMemory, Go, WriteMemory, Erase };

// A bootloader that misbehaves once at a chosen step of a chosen command.
struct BootFault {
    enum class Kind {
        Nack,   // answers that step with NACK and waits for the next command
        Silent, // answers nothing from that step on, until the chip restarts
    };
    BootCommand command = BootCommand::Sync;
    Kind kind = Kind::Nack;
    int occurrence = 0; // this many commands of the kind go through before the fault
    int stage = 0;      // 0: the command code, 1: the address or erase request, 2: the data
};

// What an F1 part takes for flash work (RM0008 / the F103 datasheet's typical figures).
struct FlashTiming {
    std::chrono::microseconds perHalfWord{52};
    std::chrono::microseconds perPage{20'000};
    std::chrono::microseconds massErase{30'000};
};

struct BootloaderConfig {
    std::uint16_t chipId = 0x410;
    std::uint8_t version = 0x22;
    std::size_t pageSize = 1024;
    FlashTiming timing = {};
};

// The STM32 F1 system-memory bootloader over the chip's flash: sync, Get, Get Version,
// Get ID, Read Memory, Go, Write Memory (programming can only clear bits, as on the real
// part) and Erase (global or a page list). It speaks 8E1.
class Stm32Bootloader : public UartProgram {
public:
    static constexpr std::uint8_t ACK = 0x79;
    static constexpr std::uint8_t NACK = 0x1F;

    explicit Stm32Bootloader(FlashImage& flash, BootloaderConfig config = {});

    void start() override;
    Framing framing() const override { return Framing::Data8Even1; }
    void receive(std::uint8_t byte, std::vector<std::uint8_t>& reply) override;
    std::chrono::microseconds takeWorkTime() override { return std::exchange(workTime_, {}); }

    void injectFault(const BootFault& fault) { faults_.push_back({fault, false}); }
    // Called with the target address when Go has been accepted; the model then falls silent.
    void onGo(std::function<void(std::uint32_t)> handler) { onGo_ = std::move(handler); }

private:
    enum class State {
        WaitSync,
        Idle,
        Complement,
        Address,
        ReadCount,
        WriteData,
        EraseRequest,
        Silent,
    };

    void startCommand(std::vector<std::uint8_t>& reply);
    void addressReceived(std::vector<std::uint8_t>& reply);
    void readCountReceived(std::vector<std::uint8_t>& reply);
    void writeDataReceived(std::vector<std::uint8_t>& reply);
    void eraseRequestReceived(std::vector<std::uint8_t>& reply);
    // True (with the fault's reply sent) when a fault fires at this step.
    bool faultAt(BootCommand command, int stage, std::vector<std::uint8_t>& reply);
    void refuse(std::vector<std::uint8_t>& reply);
    void program(std::uint32_t address, const std::uint8_t* data, std::size_t length);
    std::size_t expectedLength() const;

    struct ArmedFault {
        BootFault fault;
        bool fired;
    };

    FlashImage& flash_;
    BootloaderConfig config_;
    State state_ = State::WaitSync;
    BootCommand command_ = BootCommand::Sync;
    std::uint8_t code_ = 0;
    std::uint32_t address_ = 0;
    std::vector<std::uint8_t> pending_;
    std::map<BootCommand, int> seen_;
    std::vector<ArmedFault> faults_;
    std::function<void(std::uint32_t)> onGo_;
    std::chrono::microseconds workTime_{0};
};

} // namespace kiv::sim
