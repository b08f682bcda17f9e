/*
 * Joins the simulated USB bridges to one simulated chip, keeping the wire log and the faults that
 * tests can set. A byte written to a bridge goes through transmit to the chip, and the answer
 * comes back through deliverReply into that bridge's receive queue. Line changes take the same
 * route through applyLines. The public methods that change or use this state take the mutex
 * themselves; helpers such as unplugLocked, transmit and chipWorkTime do not, so they must be
 * called with it already held.
 */
#include "simulator/simulated_board.h"

#include "simulator/sim_seams.h"

namespace kiv::sim {

SimulatedBoard::SimulatedBoard(Clock& clock, BridgeConfig wired)
    : clock_(clock), usbXpress_(std::make_unique<SimUsbXpress>(*this)),
      manufacturing_(std::make_unique<SimCp210xManufacturing>(*this)) {
    // The wired bridge goes in first because the unplug countdown acts on index 0. Bridges added
    // later get the following indexes.
    bridges_.push_back(std::make_unique<SimulatedBridge>(std::move(wired)));
}

SimulatedBoard::~SimulatedBoard() = default;

UsbXpress& SimulatedBoard::usbXpress() {
    return *usbXpress_;
}

Cp210xManufacturing& SimulatedBoard::manufacturing() {
    return *manufacturing_;
}

void SimulatedBoard::installBootloader(std::unique_ptr<UartProgram> program) {
    std::lock_guard lock(mutex_);
    chip_.installBootloader(std::move(program));
}

void SimulatedBoard::installFirmware(std::unique_ptr<UartProgram> program) {
    std::lock_guard lock(mutex_);
    chip_.installFirmware(std::move(program));
}

std::size_t SimulatedBoard::addBridge(BridgeConfig config) {
    std::lock_guard lock(mutex_);
    bridges_.push_back(std::make_unique<SimulatedBridge>(std::move(config)));
    return bridges_.size() - 1;
}

void SimulatedBoard::unplug(std::size_t index) {
    std::lock_guard lock(mutex_);
    unplugLocked(index);
}

void SimulatedBoard::plugIn(std::size_t index) {
    std::lock_guard lock(mutex_);
    bridges_.at(index)->setPlugged(true);
}

void SimulatedBoard::unplugAfterWireBytes(std::size_t count) {
    std::lock_guard lock(mutex_);
    // Zero has to act at once: countWireByte decrements before it compares, so a countdown
    // starting at 0 would miss its end.
    if (count == 0) {
        unplugLocked(0);
        return;
    }
    unplugPending_ = true;
    bytesUntilUnplug_ = count;
}

void SimulatedBoard::stopAnsweringAfter(std::size_t count) {
    std::lock_guard lock(mutex_);
    answerLimited_ = true;
    answerBudget_ = count;
}

void SimulatedBoard::answerAgain() {
    std::lock_guard lock(mutex_);
    answerLimited_ = false;
}

void SimulatedBoard::failNextCall(SeamCall call, std::uint8_t status, int times) {
    std::lock_guard lock(mutex_);
    // A success status or a count below one cancels a failure set earlier for this call; otherwise
    // the new setting replaces it.
    if (status == BRIDGE_SUCCESS || times <= 0)
        failures_.erase(call);
    else
        failures_[call] = {status, times};
}

void SimulatedBoard::setLineTiming(bool on) {
    std::lock_guard lock(mutex_);
    lineTiming_ = on;
}

void SimulatedBoard::setHighestChipBaudRate(std::int32_t baud) {
    std::lock_guard lock(mutex_);
    highestChipBaud_ = baud;
}

std::chrono::microseconds SimulatedBoard::takeChipWorkTime() {
    std::lock_guard lock(mutex_);
    return chip_.takeWorkTime();
}

// The chip's work time is taken even with line timing off, so it does not pile up and appear in a
// later write once timing is switched on.
std::chrono::microseconds SimulatedBoard::chipWorkTime() {
    const auto work = chip_.takeWorkTime();
    return lineTiming_ ? work : std::chrono::microseconds{0};
}

// Talks to the chip without a bridge, so the baud limit, the receive queues and the unplug
// countdown play no part. The answer budget is the one deliverReply also draws on.
std::vector<std::uint8_t> SimulatedBoard::sendToChip(std::span<const std::uint8_t> bytes,
                                                     Framing framing) {
    std::lock_guard lock(mutex_);
    std::vector<std::uint8_t> replies;
    for (const std::uint8_t byte : bytes) {
        std::vector<std::uint8_t> reply;
        const bool delivered = chip_.receive(byte, framing, reply);
        wireLog_.record({WireKind::ToChip, byte, framing, delivered});
        for (const std::uint8_t answer : reply) {
            // A spent budget cuts off the answers only; the remaining bytes still reach the chip
            // and the log.
            if (answerLimited_) {
                if (answerBudget_ == 0)
                    break;
                --answerBudget_;
            }
            wireLog_.record({WireKind::FromChip, answer, chip_.framing()});
            replies.push_back(answer);
        }
    }
    return replies;
}

void SimulatedBoard::setChipLines(bool resetActive, bool bootSelectActive) {
    std::lock_guard lock(mutex_);
    chip_.setBootSelect(bootSelectActive);
    chip_.setReset(resetActive);
    wireLog_.record({WireKind::Lines, 0, Framing::Other, true, resetActive, bootSelectActive});
}

std::uint8_t SimulatedBoard::injectedFailure(SeamCall call) {
    const auto failure = failures_.find(call);
    if (failure == failures_.end())
        return BRIDGE_SUCCESS;
    // Copied out first, because the erase below invalidates the iterator. A failure set for 2
    // times hits two calls, and the third finds no entry and succeeds.
    const std::uint8_t status = failure->second.first;
    if (--failure->second.second <= 0)
        failures_.erase(failure);
    return status;
}

// The pointers stay valid when bridges_ grows, since each bridge is held by its own unique_ptr.
std::vector<SimulatedBridge*> SimulatedBoard::visibleBridges(bool usbXpressOnly) {
    std::vector<SimulatedBridge*> visible;
    const auto now = clock_.now();
    for (const auto& bridge : bridges_)
        if (bridge->onBus(now) && (!usbXpressOnly || bridge->inUsbXpressMode()))
            visible.push_back(bridge.get());
    return visible;
}

SimulatedBridge* SimulatedBoard::liveBridge(const HandleTable& handles, std::uintptr_t handle) {
    const auto found = handles.find(handle);
    if (found == handles.end())
        return nullptr;
    SimulatedBridge* bridge = found->second.first;
    // A handle counts as live only if its bridge is on the bus now and still in the session it was
    // opened in. A bridge that has returned under a new session therefore needs a new handle.
    if (bridge->session() != found->second.second || !bridge->onBus(clock_.now()))
        return nullptr;
    return bridge;
}

void SimulatedBoard::applyLines(SimulatedBridge& bridge, bool dtr, bool rts) {
    // Compared before setLines overwrites the old levels. The result only keeps repeats out of the
    // log; the chip is given the levels each time.
    const bool changed = bridge.dtr() != dtr || bridge.rts() != rts;
    bridge.setLines(dtr, rts);
    if (!isWired(bridge))
        return;
    // Boot select first, so that a release of reset in the same call sees it.
    chip_.setBootSelect(rts);
    chip_.setReset(dtr);
    if (changed)
        wireLog_.record({WireKind::Lines, 0, Framing::Other, true, dtr, rts});
}

// Callers read the levels before resetting or unplugging and pass them in. If neither line was
// active, the chip is left alone and nothing is logged.
void SimulatedBoard::linesDropped(SimulatedBridge& bridge, bool dtrBefore, bool rtsBefore) {
    if (!isWired(bridge) || (!dtrBefore && !rtsBefore))
        return;
    chip_.setBootSelect(false);
    chip_.setReset(false);
    wireLog_.record({WireKind::Lines, 0, Framing::Other, true, false, false});
}

void SimulatedBoard::resetBridge(SimulatedBridge& bridge) {
    const bool dtr = bridge.dtr();
    const bool rts = bridge.rts();
    bridge.reset(clock_.now());
    linesDropped(bridge, dtr, rts);
}

void SimulatedBoard::unplugLocked(std::size_t index) {
    SimulatedBridge& bridge = *bridges_.at(index);
    const bool dtr = bridge.dtr();
    const bool rts = bridge.rts();
    bridge.setPlugged(false);
    linesDropped(bridge, dtr, rts);
    // Ends a pending countdown, so a bridge plugged in again is not cut off by what was left of
    // it.
    if (index == 0)
        unplugPending_ = false;
}

bool SimulatedBoard::transmit(SimulatedBridge& bridge, std::uint8_t byte) {
    if (!bridge.onBus(clock_.now()))
        return false;
    const Framing framing = bridge.framing();
    std::vector<std::uint8_t> reply;
    // A limit of 0 means no limit. At a rate above it the chip never receives the byte, but the
    // byte is logged as undelivered and still counts as sent.
    const bool legible = highestChipBaud_ == 0 || bridge.baudRate() <= highestChipBaud_;
    const bool delivered = isWired(bridge) && legible && chip_.receive(byte, framing, reply);
    wireLog_.record({WireKind::ToChip, byte, framing, delivered});
    // Counted before the reply is delivered: if this byte triggers the unplug, deliverReply finds
    // the bridge off the bus and the answer is lost.
    if (isWired(bridge))
        countWireByte();
    deliverReply(&bridge, reply);
    return true;
}

void SimulatedBoard::deliverReply(SimulatedBridge* bridge, const std::vector<std::uint8_t>& reply) {
    for (const std::uint8_t byte : reply) {
        // Checked for each byte, as countWireByte at the end of the loop may have just unplugged
        // the bridge.
        if (!bridge->onBus(clock_.now()))
            return;
        if (answerLimited_) {
            if (answerBudget_ == 0)
                return;
            --answerBudget_;
        }
        bridge->receiveQueue().push_back(byte);
        wireLog_.record({WireKind::FromChip, byte, chip_.framing()});
        countWireByte();
    }
}

void SimulatedBoard::countWireByte() {
    // Bytes in both directions count. With a countdown of 6, a 4-byte request and a 3-byte reply,
    // the bridge goes after the second reply byte and the third is lost.
    if (unplugPending_ && --bytesUntilUnplug_ == 0)
        unplugLocked(0);
}

std::chrono::microseconds SimulatedBoard::transferTime(const SimulatedBridge& bridge,
                                                       std::size_t characters) const {
    if (!lineTiming_)
        return std::chrono::microseconds{0};
    // Falls back to 1 so the division below cannot be by zero.
    const auto baud = bridge.baudRate() > 0 ? bridge.baudRate() : 1;
    const auto bits = static_cast<long long>(characters) * bridge.bitsPerCharacter();
    // Ten characters of 10 bits at 115200 baud take 100 * 1,000,000 / 115200 = 868 microseconds,
    // rounded down, plus the USB latency. The latency is charged even for zero characters.
    return USB_LATENCY + std::chrono::microseconds{bits * 1'000'000 / baud};
}

} // namespace kiv::sim
