/*
 * Keeps the state of one simulated USB bridge and decides when it is visible and under which IDs.
 * The product ID exists twice, in effect and stored, and reset() copies the stored one over. Both
 * reset() and unplugging go through leaveBus(), which returns the UART to its defaults and starts
 * a new session.
 */
#include "simulator/simulated_bridge.h"

namespace kiv::sim {

namespace {

constexpr std::uint16_t DEFAULT_LINE_CONTROL = 0x0800;
constexpr std::int32_t DEFAULT_BAUD_RATE = 9600;

} // namespace

Framing framingOf(std::uint16_t lineControl) {
    switch (lineControl) {
    case 0x0800:
        return Framing::Data8None1;
    case 0x0820:
        return Framing::Data8Even1;
    default:
        return Framing::Other;
    }
}

SimulatedBridge::SimulatedBridge(BridgeConfig config)
    : vendorId_(config.vendorId), productId_(config.productId), storedProductId_(config.productId),
      productText_(std::move(config.productText)), lineControl_(DEFAULT_LINE_CONTROL),
      baudRate_(DEFAULT_BAUD_RATE) {}

std::string SimulatedBridge::productText() const {
    if (productText_)
        return *productText_;
    return inUsbXpressMode() ? CP210X_TEXT_USBXPRESS : CP210X_TEXT_VCP;
}

// Tests the ID in effect, so storing a new product ID changes nothing here until reset().
bool SimulatedBridge::inUsbXpressMode() const {
    return vendorId_ == SILICON_LABS_VID && productId_ == CP210X_PID_USBXPRESS;
}

void SimulatedBridge::setIds(std::uint16_t vendorId, std::uint16_t productId) {
    vendorId_ = vendorId;
    productId_ = productId;
    // Without this the next reset() would bring the old product ID back.
    storedProductId_ = productId;
}

void SimulatedBridge::reset(std::chrono::microseconds now) {
    productId_ = storedProductId_;
    offBusUntil_ = now + OFF_BUS_AFTER_RESET;
    leaveBus();
}

void SimulatedBridge::setPlugged(bool plugged) {
    // Unplugging twice starts just one new session.
    if (plugged_ && !plugged)
        leaveBus();
    plugged_ = plugged;
}

bool SimulatedBridge::onBus(std::chrono::microseconds now) const {
    // The end of the interval counts as back: a reset at 5 s ends at exactly 6 s.
    return plugged_ && now >= offBusUntil_;
}

int SimulatedBridge::bitsPerCharacter() const {
    // 0x0820 gives 8 data bits, parity 2 and stop code 0, so 1 + 8 + 1 + 1 = 11 bits.
    const int dataBits = (lineControl_ >> 8) & 0xFF;
    const int parityBits = ((lineControl_ >> 4) & 0x0F) == 0 ? 0 : 1;
    const int stopBits = (lineControl_ & 0x0F) == 0 ? 1 : 2;
    return 1 + dataBits + parityBits + stopBits;
}

void SimulatedBridge::leaveBus() {
    ++session_;
    lineControl_ = DEFAULT_LINE_CONTROL;
    baudRate_ = DEFAULT_BAUD_RATE;
    dtr_ = false;
    rts_ = false;
    usbXpressOpen_ = false;
    receiveQueue_.clear();
}

} // namespace kiv::sim
