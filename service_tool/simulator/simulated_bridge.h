#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "bridge/cp210x_manufacturing.h"
#include "simulator/uart_program.h"

namespace kiv::sim {

struct BridgeConfig {
    std::uint16_t vendorId = SILICON_LABS_VID;
    std::uint16_t productId = CP210X_PID_USBXPRESS;
    // Replaces the text the product ID gives; kept across resets.
    std::optional<std::string> productText;

    static BridgeConfig usbXpress() { return {}; }
    static BridgeConfig vcp() { return {SILICON_LABS_VID, CP210X_PID_VCP, std::nullopt}; }
};

Framing framingOf(std::uint16_t lineControl);

// One CP210x: its IDs and texts, the stored product ID that a reset brings into effect,
// its presence on the bus, and its UART (framing, baud rate, modem lines, receive queue).
class SimulatedBridge {
public:
    static constexpr std::chrono::milliseconds OFF_BUS_AFTER_RESET{1000};

    explicit SimulatedBridge(BridgeConfig config);

    std::uint16_t vendorId() const { return vendorId_; }
    std::uint16_t productId() const { return productId_; }
    // The stored product ID that the next reset brings into effect.
    std::uint16_t storedProductId() const { return storedProductId_; }
    std::string productText() const;
    // Bound to the USBXpress driver (only then the port library sees it).
    bool inUsbXpressMode() const;

    // Faults: IDs and text change at once, as if another bridge were plugged in.
    void setIds(std::uint16_t vendorId, std::uint16_t productId);
    void setProductText(std::optional<std::string> text) { productText_ = std::move(text); }

    void storeProductId(std::uint16_t productId) { storedProductId_ = productId; }
    // Brings the stored IDs into effect, leaves the bus for a second, drops the modem
    // lines and forgets the UART set-up.
    void reset(std::chrono::microseconds now);

    bool plugged() const { return plugged_; }
    // Unplugging drops the bridge's state as a reset does, without touching its IDs.
    void setPlugged(bool plugged);
    bool onBus(std::chrono::microseconds now) const;
    // Bumped whenever the bridge leaves the bus; handles of older sessions are dead.
    unsigned session() const { return session_; }

    std::uint16_t lineControl() const { return lineControl_; }
    void setLineControl(std::uint16_t word) { lineControl_ = word; }
    Framing framing() const { return framingOf(lineControl_); }
    // Start, data, parity and stop bits of one character.
    int bitsPerCharacter() const;
    std::int32_t baudRate() const { return baudRate_; }
    void setBaudRate(std::int32_t baud) { baudRate_ = baud; }
    bool dtr() const { return dtr_; }
    bool rts() const { return rts_; }
    void setLines(bool dtr, bool rts) { dtr_ = dtr, rts_ = rts; }
    bool usbXpressOpen() const { return usbXpressOpen_; }
    void setUsbXpressOpen(bool open) { usbXpressOpen_ = open; }

    std::deque<std::uint8_t>& receiveQueue() { return receiveQueue_; }

private:
    void leaveBus();

    std::uint16_t vendorId_;
    std::uint16_t productId_;
    std::uint16_t storedProductId_;
    std::optional<std::string> productText_;
    bool plugged_ = true;
    std::chrono::microseconds offBusUntil_{0};
    unsigned session_ = 0;
    std::uint16_t lineControl_;
    std::int32_t baudRate_;
    bool dtr_ = false;
    bool rts_ = false;
    bool usbXpressOpen_ = false;
    std::deque<std::uint8_t> receiveQueue_;
};

} // namespace kiv::sim
