#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kiv::sim {

// The microcontroller's flash, erased (0xFF) at creation. The bootloader model reads,
// erases and programs it; the firmware model may read it.
class FlashImage {
public:
    static constexpr std::uint32_t DEFAULT_BASE = 0x08000000;
    static constexpr std::size_t DEFAULT_SIZE = 0x20000; // 128 KB, an F1 medium-density part

    explicit FlashImage(std::uint32_t base = DEFAULT_BASE, std::size_t size = DEFAULT_SIZE);

    std::uint32_t base() const { return base_; }
    std::size_t size() const { return bytes_.size(); }
    // First address past the flash.
    std::uint64_t end() const { return std::uint64_t{base_} + bytes_.size(); }
    bool contains(std::uint32_t address, std::size_t length) const;

    // Both fail, touching nothing, when the range is not wholly inside the flash.
    bool read(std::uint32_t address, std::span<std::uint8_t> out) const;
    bool write(std::uint32_t address, std::span<const std::uint8_t> data);
    void erase();

    std::span<const std::uint8_t> bytes() const { return bytes_; }

private:
    std::uint32_t base_;
    std::vector<std::uint8_t> bytes_;
};

} // namespace kiv::sim
