#pragma once

#include "bootloader/chip_table.h"
#include "bootloader/firmware_image.h"
#include "bridge/bridge_port.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kiv {

// TSTMState of the first design.
enum BootloaderState : std::uint8_t { ST_OPEN = 0, ST_CLOSE = 1 };

inline constexpr std::uint8_t STM_ACK = 0x79;
inline constexpr std::uint8_t STM_NACK = 0x1F;

// What one exchange with the bootloader came to.
enum class [[nodiscard]] BootStatus : std::uint8_t{
    Ok,
    Nack,     // the bootloader refused the step
    NoAnswer, // nothing (or nothing sensible) came back in time
    LineLost, // the port reported a hang-up or an I/O error: the device is gone
    NotStm32, // Get ID named no STM32 F1 part
    Refused,  // a request this client does not make (page erase, a bad length)
    Mismatch, // the flash read back differs from what was written
    Stopped,  // the writer was told to stop between two blocks
};

constexpr bool ok(BootStatus status) {
    return status == BootStatus::Ok;
}

// The command codes the bootloader listed in its answer to Get.
struct BootloaderCommands {
    std::uint8_t count = 0;
    std::uint8_t version = 0;
    std::uint8_t get = 0;
    std::uint8_t getVersion = 0;
    std::uint8_t getId = 0;
    std::uint8_t readMemory = 0;
    std::uint8_t go = 0;
    std::uint8_t writeMemory = 0;
    std::uint8_t erase = 0;
    std::uint8_t writeProtect = 0;
    std::uint8_t writeUnprotect = 0;
    std::uint8_t readoutProtect = 0;
    std::uint8_t readoutUnprotect = 0;
};

// What the image writer tells while it runs, and whether it is to stop; any part may be empty.
struct WriteEvents {
    std::function<void(const std::string& line)> memo;
    // Bytes moved over the line so far (written, then read back) out of the whole.
    std::function<void(std::size_t done, std::size_t total)> progress;
    // Bytes of flash the chip has taken so far, after each block it acknowledged.
    std::function<void(std::size_t bytes)> written;
    // Asked before each block: true leaves the rest of the image unwritten.
    std::function<bool()> stopped;
};

// Client of the STM32 F1 system bootloader (USART protocol) through a bridge port. The port
// must be open at 38400 baud, 8E1, before any exchange. The TSTM32 of the first design.
class BootloaderClient {
public:
    explicit BootloaderClient(BridgePort& port);

    // Filled by Get.
    BootloaderCommands commands;
    // Filled by Get ID.
    std::uint8_t idHigh = 0;
    std::uint8_t idLow = 0;
    // The chip table's row for that ID; nullptr for an STM32 the table does not know.
    const ChipInfo* chip = nullptr;
    BootloaderState state = ST_CLOSE;

    void resetChip();
    // Raises boot select, resets and synchronises. A NACK to the sync byte comes from a
    // bootloader synchronised before, which takes the next command as well.
    BootStatus connectChip();
    // Boot select low and a reset: the chip starts its firmware.
    void disconnectChip();
    BootStatus getCommands();
    BootStatus getId();
    // Connect, Get and Get ID.
    BootStatus getHeader();
    // getHeader at `baudRate` (the bootloader takes its rate from the sync byte); when
    // nothing sensible answers there, again at 38400. The port is left at the rate of the
    // last attempt, so a caller tells a fall-back from port().baudRate.
    BootStatus getHeaderAt(std::int32_t baudRate);
    // Read Memory with `count1` as the protocol's count field: stores `count1` bytes from
    // `address` into `data` and drops the one after them. `count1` 0 is refused.
    BootStatus getMemory(std::uint32_t address, std::uint8_t count1, std::uint8_t* data);
    // Read Memory of exactly `length` bytes (1 to 256).
    BootStatus readMemory(std::uint32_t address, std::uint8_t* data, std::size_t length);
    // Only the global erase is carried out; a page erase is refused after the code's ACK.
    BootStatus erase(bool globalErase);
    // Write Memory of one block of 1 to 256 bytes.
    BootStatus writeMemory(std::uint32_t address, const std::uint8_t* data, std::size_t length);
    BootStatus readAck();

    std::uint8_t crc8(std::uint32_t data) const;
    static std::uint8_t byteOf(std::uint32_t data, std::uint8_t pos);

    // A firmware update runs: readImage (nothing erased yet), erase,
    // writeImage, disconnectChip.

    // The flash of the identified chip; empty for a chip without a known memory map.
    FlashRange flashRange() const;
    // A short name of the chip for the technician: the table's, or "Unknown".
    std::string chipName() const;
    // Reads and checks the whole image file against the chip's flash before anything is
    // erased. On failure `error` holds the memo line that says why.
    [[nodiscard]] bool readImage(const std::string& path, FirmwareImage& image,
                                 std::string& error) const;
    // Writes every block, then reads the image back and compares ("Verify OK").
    BootStatus writeImage(const FirmwareImage& image, const WriteEvents& events);
    // Reads the identified chip's whole flash into `flash`, then reads it again and compares,
    // as an update verifies what it wrote. Progress counts both passes.
    BootStatus readFlash(std::vector<std::uint8_t>& flash, const WriteEvents& events);
    // Reads, checks, writes and verifies; memo lines go to `events`.
    BootStatus writeFromFile(const std::string& path, const WriteEvents& events = {});

private:
    void settleAfter(PortStatus lineStatus);
    BootStatus send(std::span<const std::uint8_t> bytes);
    BootStatus sendCommand(std::uint8_t code);
    BootStatus sendAddress(std::uint32_t address);
    BootStatus readExact(std::uint8_t* data, std::size_t length);
    BootStatus verifyBlock(const FlashBlock& block, const WriteEvents& events);

    BridgePort& port_;
};

} // namespace kiv
