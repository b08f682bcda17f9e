#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "simulator/uart_program.h"

namespace kiv::sim {

enum class WireKind {
    ToChip,   // a byte the host sent through the bridge
    FromChip, // a byte the chip sent back
    Lines,    // DTR/RTS changed
};

struct WireEntry {
    WireKind kind = WireKind::ToChip;
    std::uint8_t value = 0;
    Framing framing = Framing::Other; // of the bridge's UART for ToChip, the chip's for FromChip
    bool delivered = true;            // false: lost (wrong framing, chip in reset, no program)
    bool dtr = false;                 // Lines: levels after the change, true = active
    bool rts = false;

    bool operator==(const WireEntry&) const = default;
};

// Every byte on the board's UART in both directions, and every modem-line change, in order.
class WireLog {
public:
    void record(const WireEntry& entry);
    std::vector<WireEntry> entries() const;
    // Every byte the host sent (delivered or not), in order.
    std::vector<std::uint8_t> sentBytes() const;
    // Every byte the chip sent, in order.
    std::vector<std::uint8_t> receivedBytes() const;
    // Bytes (not line changes) logged so far in both directions.
    std::size_t byteCount() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<WireEntry> entries_;
};

} // namespace kiv::sim
