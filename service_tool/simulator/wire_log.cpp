/*
 * Collects UART traffic and line changes under one mutex, so one thread can record while another
 * queries. Queries return copies, which later records or clear() don't affect.
 */
#include "simulator/wire_log.h"

#include <algorithm>

namespace kiv::sim {

namespace {

// Takes no lock itself: callers already hold the mutex, which isn't recursive. Undelivered bytes
// are included.
std::vector<std::uint8_t> bytesOf(const std::vector<WireEntry>& entries, WireKind kind) {
    std::vector<std::uint8_t> bytes;
    for (const WireEntry& entry : entries)
        if (entry.kind == kind)
            bytes.push_back(entry.value);
    return bytes;
}

} // namespace

void WireLog::record(const WireEntry& entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(entry);
}

std::vector<WireEntry> WireLog::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<std::uint8_t> WireLog::sentBytes() const {
    std::lock_guard lock(mutex_);
    return bytesOf(entries_, WireKind::ToChip);
}

std::vector<std::uint8_t> WireLog::receivedBytes() const {
    std::lock_guard lock(mutex_);
    return bytesOf(entries_, WireKind::FromChip);
}

// Lost bytes count too, so this equals the sizes of sentBytes() and receivedBytes() added
// together.
std::size_t WireLog::byteCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [](const WireEntry& entry) { return entry.kind != WireKind::Lines; }));
}

void WireLog::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

} // namespace kiv::sim
