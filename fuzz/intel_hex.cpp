// Any text given to the HEX reader and the image placement: no crash, and every block it
// produces is a valid Write Memory block inside the flash.

#include "bootloader/intel_hex.h"
#include "bootloader/firmware_image.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kiv::HexReadResult hex =
        kiv::parseIntelHex(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!hex.ok())
        return 0;
    constexpr kiv::FlashRange flash{0x08000000, 0x08020000};
    const kiv::ImagePlacement placed = kiv::placeFirmwareImage(*hex.image, flash);
    if (!placed.image)
        return 0;
    for (const kiv::FlashBlock& block : placed.image->blocks) {
        const bool valid = !block.bytes.empty() && block.bytes.size() <= kiv::kWriteBlockSize &&
                           (block.address - flash.start) % kiv::kWriteBlockSize == 0 &&
                           block.address >= flash.start &&
                           block.address + block.bytes.size() <= flash.end;
        if (!valid)
            std::abort();
    }
    return 0;
}
