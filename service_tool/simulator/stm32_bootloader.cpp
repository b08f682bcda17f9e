/*
 * Plays the chip's side of the serial boot protocol as a state machine fed one byte at a time.
 * After the sync byte, receive() pairs a command code with its complement, and startCommand()
 * either answers at once or enters a state that gathers parameters in pending_ until
 * expectedLength() is reached. That state's handler then checks the request, looks for an injected
 * fault, and only after both touches the flash and acknowledges. A refusal drops back to Idle,
 * while Silent lasts until start().
 */
#include "simulator/stm32_bootloader.h"

#include <algorithm>
#include <array>

namespace kiv::sim {
namespace {

constexpr std::uint8_t kSync = 0x7F;
constexpr std::uint8_t kGlobalErase = 0xFF;

struct CommandCode {
    std::uint8_t code;
    BootCommand command;
};

// The eleven commands a F1 bootloader of protocol version 2.2 lists in Get, in its order;
// only the first eight are answered by the model.
constexpr std::array<std::uint8_t, 11> kListedCodes{0x00, 0x01, 0x02, 0x11, 0x21, 0x31,
                                                    0x43, 0x63, 0x73, 0x82, 0x92};
constexpr std::array kAnswered{
    CommandCode{0x00, BootCommand::Get},   CommandCode{0x01, BootCommand::GetVersion},
    CommandCode{0x02, BootCommand::GetId}, CommandCode{0x11, BootCommand::ReadMemory},
    CommandCode{0x21, BootCommand::Go},    CommandCode{0x31, BootCommand::WriteMemory},
    CommandCode{0x43, BootCommand::Erase},
};

std::uint8_t xorOf(const std::uint8_t* bytes, std::size_t length) {
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < length; ++i)
        sum ^= bytes[i];
    return sum;
}

} // namespace

Stm32Bootloader::Stm32Bootloader(FlashImage& flash, BootloaderConfig config)
    : flash_(flash), config_(config) {}

// Leaves seen_ and the armed faults alone, so a fault's occurrence count runs on across chip
// restarts.
void Stm32Bootloader::start() {
    state_ = State::WaitSync;
    pending_.clear();
}

// Discarding the gathered bytes keeps a refused request from leaking into the next command's
// parameters.
void Stm32Bootloader::refuse(std::vector<std::uint8_t>& reply) {
    reply.push_back(NACK);
    state_ = State::Idle;
    pending_.clear();
}

bool Stm32Bootloader::faultAt(BootCommand command, int stage, std::vector<std::uint8_t>& reply) {
    for (ArmedFault& armed : faults_) {
        const BootFault& f = armed.fault;
        // The counter was already raised for the current command, hence the minus one: occurrence
        // 1 fires when seen_ is 2, on the second such command. Later stages of that command see
        // the same count.
        if (armed.fired || f.command != command || f.stage != stage ||
            seen_[command] - 1 != f.occurrence)
            continue;
        armed.fired = true;
        if (f.kind == BootFault::Kind::Nack) {
            refuse(reply);
        } else {
            // No reply is added here, so the host is left to run into its timeout.
            state_ = State::Silent;
            pending_.clear();
        }
        return true;
    }
    return false;
}

void Stm32Bootloader::receive(std::uint8_t byte, std::vector<std::uint8_t>& reply) {
    switch (state_) {
    case State::Silent:
        return;
    case State::WaitSync:
        if (byte != kSync)
            return;
        ++seen_[BootCommand::Sync];
        if (faultAt(BootCommand::Sync, 0, reply)) {
            // refuse() went to Idle, but no sync was acknowledged, so the host must send the sync
            // byte again.
            if (state_ == State::Idle)
                state_ = State::WaitSync;
            return;
        }
        reply.push_back(ACK);
        state_ = State::Idle;
        return;
    case State::Idle:
        if (byte == kSync) {
            reply.push_back(NACK); // already synchronised
            return;
        }
        code_ = byte;
        state_ = State::Complement;
        return;
    case State::Complement:
        // A code and its complement XOR to 0xFF, as 0x11 and 0xEE do; anything else is refused
        // before the code is looked up.
        if ((code_ ^ byte) != 0xFF) {
            refuse(reply);
            return;
        }
        startCommand(reply);
        return;
    default:
        break;
    }
    pending_.push_back(byte);
    // Evaluated after the push because the length of write and erase requests depends on the first
    // byte, which must be present.
    if (pending_.size() < expectedLength())
        return;
    switch (state_) {
    case State::Address:
        addressReceived(reply);
        break;
    case State::ReadCount:
        readCountReceived(reply);
        break;
    case State::WriteData:
        writeDataReceived(reply);
        break;
    case State::EraseRequest:
        eraseRequestReceived(reply);
        break;
    default:
        break;
    }
}

std::size_t Stm32Bootloader::expectedLength() const {
    switch (state_) {
    case State::Address:
        return 5;
    case State::ReadCount:
        return 2;
    case State::WriteData:
        return std::size_t{pending_.front()} + 3; // count, count + 1 bytes, checksum
    case State::EraseRequest:
        // The count byte is one less than the number of pages: a count of 1 means two pages, so 1
        // + 2 + 1 = 4 bytes with the checksum. A global erase is 0xFF plus its checksum.
        return pending_.front() == kGlobalErase ? 2 : std::size_t{pending_.front()} + 3;
    default:
        return 1;
    }
}

void Stm32Bootloader::startCommand(std::vector<std::uint8_t>& reply) {
    const auto known = std::find_if(kAnswered.begin(), kAnswered.end(),
                                    [this](const CommandCode& c) { return c.code == code_; });
    if (known == kAnswered.end()) {
        refuse(reply);
        return;
    }
    command_ = known->command;
    // Must come before faultAt(), which subtracts the current command from the count.
    ++seen_[command_];
    if (faultAt(command_, 0, reply))
        return;
    reply.push_back(ACK);
    // Commands without parameters end in Idle; those that need more bytes override the state in
    // the switch below.
    state_ = State::Idle;
    pending_.clear();
    switch (command_) {
    case BootCommand::Get:
        // The length byte is one less than what follows before the final ACK: 11 stands for the
        // version plus 11 codes, 12 bytes.
        reply.push_back(static_cast<std::uint8_t>(kListedCodes.size()));
        reply.push_back(config_.version);
        reply.insert(reply.end(), kListedCodes.begin(), kListedCodes.end());
        reply.push_back(ACK);
        break;
    case BootCommand::GetVersion:
        reply.insert(reply.end(), {config_.version, 0x00, 0x00, ACK});
        break;
    case BootCommand::GetId:
        // Two ID bytes follow, high byte first, so the length byte is 1; the default 0x410 goes
        // out as 0x04, 0x10.
        reply.insert(reply.end(), {0x01, static_cast<std::uint8_t>(config_.chipId >> 8),
                                   static_cast<std::uint8_t>(config_.chipId & 0xFF), ACK});
        break;
    case BootCommand::ReadMemory:
    case BootCommand::Go:
    case BootCommand::WriteMemory:
        state_ = State::Address;
        break;
    case BootCommand::Erase:
        state_ = State::EraseRequest;
        break;
    case BootCommand::Sync:
        break;
    }
}

void Stm32Bootloader::addressReceived(std::vector<std::uint8_t>& reply) {
    // The fifth byte is the XOR of the four address bytes: 08 00 04 00 needs 0C.
    if (xorOf(pending_.data(), 4) != pending_[4]) {
        refuse(reply);
        return;
    }
    address_ = std::uint32_t{pending_[0]} << 24 | std::uint32_t{pending_[1]} << 16 |
               std::uint32_t{pending_[2]} << 8 | pending_[3];
    // The next state expects its count at the front of pending_, so the address bytes must be
    // gone.
    pending_.clear();
    // Only the first byte can be checked now; the whole range is checked once the count is known.
    if (!flash_.contains(address_, 1)) {
        refuse(reply);
        return;
    }
    if (faultAt(command_, 1, reply))
        return;
    reply.push_back(ACK);
    switch (command_) {
    case BootCommand::ReadMemory:
        state_ = State::ReadCount;
        break;
    case BootCommand::WriteMemory:
        state_ = State::WriteData;
        break;
    default: // Go: the chip leaves the bootloader
        state_ = State::Silent;
        if (onGo_)
            onGo_(address_);
        break;
    }
}

void Stm32Bootloader::readCountReceived(std::vector<std::uint8_t>& reply) {
    // One less than the length is sent, so 0x00 reads 1 byte and 0xFF reads 256.
    const std::size_t length = std::size_t{pending_[0]} + 1;
    if ((pending_[0] ^ pending_[1]) != 0xFF || !flash_.contains(address_, length)) {
        refuse(reply);
        return;
    }
    if (faultAt(command_, 2, reply))
        return;
    reply.push_back(ACK);
    const std::size_t at = reply.size();
    // The span is taken after the resize, which may move the buffer.
    reply.resize(at + length);
    flash_.read(address_, std::span(reply).subspan(at, length));
    state_ = State::Idle;
    pending_.clear();
}

void Stm32Bootloader::writeDataReceived(std::vector<std::uint8_t>& reply) {
    const std::size_t length = std::size_t{pending_[0]} + 1;
    // The checksum covers the count byte and the data, length + 1 bytes in all.
    if (xorOf(pending_.data(), length + 1) != pending_.back() ||
        !flash_.contains(address_, length)) {
        refuse(reply);
        return;
    }
    // A fault at this step leaves the flash unprogrammed, although the request was valid.
    if (faultAt(command_, 2, reply))
        return;
    // Skips the count byte; the checksum lies beyond length.
    program(address_, pending_.data() + 1, length);
    reply.push_back(ACK);
    state_ = State::Idle;
    pending_.clear();
}

void Stm32Bootloader::program(std::uint32_t address, const std::uint8_t* data, std::size_t length) {
    std::vector<std::uint8_t> cells(length);
    flash_.read(address, cells);
    for (std::size_t i = 0; i < length; ++i)
        cells[i] &= data[i]; // programming only turns ones into zeros
    flash_.write(address, cells);
    // An odd length is charged as a full half-word: 5 bytes count as 3, or 156 µs at the default
    // timing.
    workTime_ += config_.timing.perHalfWord * static_cast<long long>((length + 1) / 2);
}

void Stm32Bootloader::eraseRequestReceived(std::vector<std::uint8_t>& reply) {
    const bool global = pending_.front() == kGlobalErase;
    // A global request has a fixed checksum of 0x00; a page list uses the XOR of its count and
    // page numbers.
    const std::uint8_t checksum = global ? 0x00 : xorOf(pending_.data(), pending_.size() - 1);
    if (pending_.back() != checksum) {
        refuse(reply);
        return;
    }
    const std::size_t pageCount = flash_.size() / config_.pageSize;
    std::vector<std::uint32_t> pages;
    if (!global) {
        // The bounds skip the count at the front and the checksum at the back. Every page is
        // checked before any is erased, so one bad number leaves the flash untouched.
        for (std::size_t i = 1; i + 1 < pending_.size(); ++i) {
            if (pending_[i] >= pageCount) {
                refuse(reply);
                return;
            }
            pages.push_back(pending_[i]);
        }
    }
    if (faultAt(command_, 1, reply))
        return;
    if (global) {
        flash_.erase();
        workTime_ += config_.timing.massErase;
    } else {
        // A page listed twice is charged twice.
        workTime_ += config_.timing.perPage * static_cast<long long>(pages.size());
        const std::vector<std::uint8_t> erased(config_.pageSize, 0xFF);
        for (std::uint32_t page : pages)
            flash_.write(flash_.base() + static_cast<std::uint32_t>(page * config_.pageSize),
                         erased);
    }
    reply.push_back(ACK);
    state_ = State::Idle;
    pending_.clear();
}

} // namespace kiv::sim
