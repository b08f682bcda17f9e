/*
 * Decides which of two installed programs is running and passes UART bytes to it. Releasing reset
 * latches the boot-select level, and running() derives the current program from that latch, the
 * reset line and whether the slot is filled. Flash work reported by programs adds up here until
 * takeWorkTime() collects it.
 */
#include "simulator/simulated_chip.h"

#include <utility>

namespace kiv::sim {

void SimulatedChip::installBootloader(std::unique_ptr<UartProgram> program) {
    bootloader_ = std::move(program);
    // Asked after the move because running() depends on the slot being filled; a null program just
    // empties the slot.
    if (bootloader_ && running() == Running::Bootloader)
        bootloader_->start();
}

void SimulatedChip::installFirmware(std::unique_ptr<UartProgram> program) {
    firmware_ = std::move(program);
    if (firmware_ && running() == Running::Firmware)
        firmware_->start();
}

void SimulatedChip::setReset(bool active) {
    const bool released = inReset_ && !active;
    inReset_ = active;
    if (!released)
        return;
    // Latched on the release edge, so later setBootSelect() calls have no effect until reset is
    // asserted and released again.
    bootedBootloader_ = bootSelect_;
    if (UartProgram* program = runningProgram())
        program->start();
}

void SimulatedChip::setBootSelect(bool active) {
    bootSelect_ = active;
}

SimulatedChip::Running SimulatedChip::running() const {
    if (inReset_)
        return Running::Nothing;
    if (bootedBootloader_)
        return bootloader_ ? Running::Bootloader : Running::Nothing;
    return firmware_ ? Running::Firmware : Running::Nothing;
}

UartProgram* SimulatedChip::runningProgram() const {
    switch (running()) {
    case Running::Bootloader:
        return bootloader_.get();
    case Running::Firmware:
        return firmware_.get();
    case Running::Nothing:
        break;
    }
    return nullptr;
}

Framing SimulatedChip::framing() const {
    const UartProgram* program = runningProgram();
    return program ? program->framing() : Framing::Other;
}

bool SimulatedChip::receive(std::uint8_t byte, Framing lineFraming,
                            std::vector<std::uint8_t>& reply) {
    UartProgram* program = runningProgram();
    // Two sides that both report Other still don't match.
    if (!program || lineFraming == Framing::Other || program->framing() != lineFraming)
        return false;
    program->receive(byte, reply);
    // Collected per byte, so the total survives a later switch of program.
    workTime_ += program->takeWorkTime();
    return true;
}

std::chrono::microseconds SimulatedChip::takeWorkTime() {
    return std::exchange(workTime_, std::chrono::microseconds{0});
}

} // namespace kiv::sim
