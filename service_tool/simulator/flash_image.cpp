/*
 * Holds a block of bytes starting at a base address and checks each read or write against its
 * bounds before copying.
 */
#include "simulator/flash_image.h"

#include <algorithm>

namespace kiv::sim {

FlashImage::FlashImage(std::uint32_t base, std::size_t size) : base_(base), bytes_(size, 0xFF) {}

// Adding in 64 bits keeps a range near the top of the address space from wrapping. With the
// defaults, 4 bytes at 0x0801FFFC end exactly at 0x08020000 and pass.
bool FlashImage::contains(std::uint32_t address, std::size_t length) const {
    return address >= base_ && std::uint64_t{address} + length <= end();
}

bool FlashImage::read(std::uint32_t address, std::span<std::uint8_t> out) const {
    if (!contains(address, out.size()))
        return false;
    std::copy_n(bytes_.begin() + (address - base_), out.size(), out.begin());
    return true;
}

// Replaces whatever the bytes held, so no erase is needed first.
bool FlashImage::write(std::uint32_t address, std::span<const std::uint8_t> data) {
    if (!contains(address, data.size()))
        return false;
    std::copy(data.begin(), data.end(), bytes_.begin() + (address - base_));
    return true;
}

void FlashImage::erase() {
    std::fill(bytes_.begin(), bytes_.end(), 0xFF);
}

} // namespace kiv::sim
