// The service tool on the simulated board with line timing on (38400 baud, the framing's bit
// count per character, 1 ms per USB transfer): firmware writing and read-back for a few image
// sizes, and the whole-configuration read and write. Line time runs on a manual clock, so the
// figures are the line's, not this machine's. Each is printed with its wire limit: the time
// its characters alone need on the line, both directions, acknowledges included.

#include "bootloader/bootloader_client.h"
#include "controller/controller_client.h"
#include "simulator/controller_firmware.h"
#include "simulator/simulated_board.h"
#include "simulator/stm32_bootloader.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string_view>

namespace {

constexpr double kBaud = 38400;
// Start bit, 8 data bits, even parity bit and stop bit make 11 bits per character; 8N1 has no
// parity bit and needs 10.
constexpr double kBits8E1 = 11;
constexpr double kBits8N1 = 10;
// Write Memory: code + complement, address + checksum, count + block + checksum, three ACKs.
// Read Memory: code + complement, address + checksum, count + complement, three ACKs, block.
constexpr std::size_t kBlockOverhead = 2 + 5 + 2 + 3;

// The port library as the first design called it: every byte in a call of its own.
class BytePerCall final : public kiv::UsbXpress {
public:
    // Keeps only a reference, so the wrapped library must outlive this object. Calls other than
    // SI_Read and SI_Write pass straight through.
    explicit BytePerCall(kiv::UsbXpress& inner) : inner_(inner) {}

    std::uint8_t SI_GetNumDevices(std::int32_t& n) override { return inner_.SI_GetNumDevices(n); }
    std::uint8_t SI_GetProductString(std::uint8_t index, kiv::SI_DEVICE_STRING& text,
                                     std::uint8_t option) override {
        return inner_.SI_GetProductString(index, text, option);
    }
    std::uint8_t SI_Open(std::uint8_t index, kiv::SiHandle& handle) override {
        return inner_.SI_Open(index, handle);
    }
    std::uint8_t SI_Close(kiv::SiHandle handle) override { return inner_.SI_Close(handle); }
    std::uint8_t SI_Read(kiv::SiHandle handle, std::span<std::uint8_t> buffer,
                         std::uint32_t& bytesReturned) override {
        // The count starts at zero and grows after each successful call, so on failure it tells
        // how many bytes came before: if the fourth call fails, it is 3. An empty buffer returns
        // success without calling the library.
        bytesReturned = 0;
        for (std::uint8_t& byte : buffer) {
            std::uint32_t one = 0;
            if (const std::uint8_t status = inner_.SI_Read(handle, {&byte, 1}, one))
                return status;
            ++bytesReturned;
        }
        return kiv::BRIDGE_SUCCESS;
    }
    std::uint8_t SI_Write(kiv::SiHandle handle, std::span<const std::uint8_t> buffer,
                          std::uint32_t& bytesWritten) override {
        // Works as SI_Read does: the first failing status ends the loop and is returned, with
        // bytesWritten holding the bytes sent before it.
        bytesWritten = 0;
        for (const std::uint8_t& byte : buffer) {
            std::uint32_t one = 0;
            if (const std::uint8_t status = inner_.SI_Write(handle, {&byte, 1}, one))
                return status;
            ++bytesWritten;
        }
        return kiv::BRIDGE_SUCCESS;
    }
    std::uint8_t SI_FlushBuffers(kiv::SiHandle handle, std::uint8_t tx, std::uint8_t rx) override {
        return inner_.SI_FlushBuffers(handle, tx, rx);
    }
    std::uint8_t SI_SetTimeouts(std::int32_t write, std::int32_t read) override {
        return inner_.SI_SetTimeouts(write, read);
    }
    std::uint8_t SI_SetBaudRate(kiv::SiHandle handle, std::int32_t baud) override {
        return inner_.SI_SetBaudRate(handle, baud);
    }
    std::uint8_t SI_SetLineControl(kiv::SiHandle handle, std::uint16_t word) override {
        return inner_.SI_SetLineControl(handle, word);
    }
    std::uint8_t SI_SetModemLines(kiv::SiHandle handle, std::uint8_t mode, std::uint8_t rts,
                                  std::uint8_t dtr, std::uint8_t s4, std::uint8_t s5,
                                  std::uint8_t s6) override {
        return inner_.SI_SetModemLines(handle, mode, rts, dtr, s4, s5, s6);
    }
    std::uint8_t SI_GetModemStatus(kiv::SiHandle handle, std::uint8_t& status) override {
        return inner_.SI_GetModemStatus(handle, status);
    }

private:
    kiv::UsbXpress& inner_;
};

double seconds(std::chrono::microseconds t) {
    return static_cast<double>(t.count()) / 1e6;
}

// Fills the image with a pattern that repeats every 256 bytes. The result is dereferenced
// unchecked, so `size` must fit the 128 KB between the two addresses; the largest size used by
// firmware() fills it exactly.
kiv::FirmwareImage imageOf(std::size_t size) {
    kiv::HexImage hex;
    hex.chunks.push_back({0x08000000, std::vector<std::uint8_t>(size)});
    for (std::size_t i = 0; i < size; ++i)
        hex.chunks.front().bytes[i] = static_cast<std::uint8_t>(i * 7);
    return *kiv::placeFirmwareImage(hex, {0x08000000, 0x08020000}).image;
}

// Gives the line time of one pass over the image, either writing or reading back, since both
// commands have the same overhead. A 256-byte block counts as 268 characters: 268 * 11 / 38400 =
// 76.8 ms.
double blockWireSeconds(const kiv::FirmwareImage& image) {
    double characters = 0;
    for (const auto& block : image.blocks)
        characters += static_cast<double>(block.bytes.size() + kBlockOverhead);
    return characters * kBits8E1 / kBaud;
}

// Prints the wire limit both as a share of the time taken and as the inverse ratio: 10 s taken
// against a limit of 8 s gives 80 % and 1.25. A payload of 0 leaves out the throughput.
void line(const char* what, double taken, double wire, double payloadBytes) {
    std::printf("  %-26s %8.3f s   wire limit %8.3f s   %5.1f %% of it   ratio %.2f", what, taken,
                wire, 100.0 * wire / taken, taken / wire);
    if (payloadBytes > 0)
        std::printf("   %6.0f B/s", payloadBytes / taken);
    std::printf("\n");
}

// Each size gets its own clock, board and client, so no run starts from the flash or time of the
// one before. Returns 1 at the first failure.
int firmware(bool bytePerCall) {
    std::printf("Firmware writing at 38400 baud 8E1%s (wire limit of the data alone: %.0f B/s)\n",
                bytePerCall ? ", one library call per byte" : "", kBaud / kBits8E1);
    for (const std::size_t size : {32u * 1024, 64u * 1024, 128u * 1024}) {
        kiv::ManualClock clock;
        kiv::sim::SimulatedBoard board(clock);
        board.installBootloader(std::make_unique<kiv::sim::Stm32Bootloader>(board.flash()));
        BytePerCall perByte(board.usbXpress());
        // The cast gives both branches of the conditional the same base type, so the port is bound
        // to the chosen object itself.
        kiv::BridgePort port(bytePerCall ? static_cast<kiv::UsbXpress&>(perByte)
                                         : board.usbXpress(),
                             board.manufacturing(), clock);
        kiv::BootloaderClient client(port);
        // The short-circuit keeps the order: the bridge is selected, the port gets its framing,
        // and only then is the bootloader asked for its header.
        if (!port.selectBridge() || !kiv::ok(port.initPort(kiv::FRAMING_8E1)) ||
            !kiv::ok(client.getHeader())) {
            std::fprintf(stderr, "the simulated bootloader did not answer\n");
            return 1;
        }
        // Switched on after the handshake, so only the erase, write and read-back that follow are
        // charged with line time.
        board.setLineTiming(true);
        const kiv::FirmwareImage image = imageOf(size);

        const auto start = clock.now();
        if (!kiv::ok(client.erase(true))) {
            std::fprintf(stderr, "the erase failed\n");
            return 1;
        }
        const auto erased = clock.now();
        std::chrono::microseconds written{};
        kiv::WriteEvents events;
        // The progress total covers writing and reading back, so the halfway report marks the end
        // of writing: with a total of 256, that is the report of 128. Without this moment the two
        // phases could not be timed apart.
        events.progress = [&](std::size_t done, std::size_t total) {
            if (done * 2 == total)
                written = clock.now();
        };
        if (!kiv::ok(client.writeImage(image, events))) {
            std::fprintf(stderr, "the update failed\n");
            return 1;
        }
        const auto verified = clock.now();
        const double wire = blockWireSeconds(image);
        const double bytes = static_cast<double>(size);
        std::printf(" %zu KB image, %zu blocks (erase %.3f s)\n", size / 1024, image.blocks.size(),
                    seconds(erased - start));
        line("write", seconds(written - erased), wire, bytes);
        line("read back and compare", seconds(verified - written), wire, bytes);
        // Every block crosses the line twice here, so both the wire limit and the payload are
        // doubled.
        line("write and verify", seconds(verified - erased), 2 * wire, 2 * bytes);
    }
    return 0;
}

// Measures a full read and then a full write on one board with 8N1 framing. Returns 1 if either
// fails, so the write figure always follows a successful read.
int configuration() {
    kiv::ManualClock clock;
    kiv::sim::SimulatedBoard board(clock);
    // The firmware gets the same clock as the board and the port, so all three share one time
    // line.
    board.installFirmware(std::make_unique<kiv::sim::ControllerFirmware>(clock));
    kiv::BridgePort port(board.usbXpress(), board.manufacturing(), clock);
    kiv::ControllerClient controller(port);
    if (!port.selectBridge() || !kiv::ok(port.initPort(kiv::FRAMING_8N1))) {
        std::fprintf(stderr, "the simulated bridge cannot be opened\n");
        return 1;
    }
    board.setLineTiming(true);

    std::printf("Whole configuration at 38400 baud 8N1\n");
    auto start = clock.now();
    if (!kiv::ok(controller.readConfiguration())) {
        std::fprintf(stderr, "the configuration read failed\n");
        return 1;
    }
    // 29 parameters of 5 characters each make 145 characters, or 1450 bits: about 37.8 ms at 38400
    // baud.
    const double readWire = 29 * 5 * kBits8N1 / kBaud;
    line("read (29 parameters)", seconds(clock.now() - start), readWire, 0);

    // Adds the time reset to the 23 parameter writes. That makes 24 exchanges of 5 characters,
    // 1200 bits or 31.25 ms, which is what writeWire counts.
    controller.resetTime = true;
    start = clock.now();
    if (!kiv::ok(controller.writeConfiguration())) {
        std::fprintf(stderr, "the configuration write failed\n");
        return 1;
    }
    const double writeWire = 24 * 5 * kBits8N1 / kBaud;
    line("write (23 + time reset)", seconds(clock.now() - start), writeWire, 0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // --byte-per-call: the first design's one library call per byte, for comparison.
    const bool bytePerCall = argc > 1 && std::string_view(argv[1]) == "--byte-per-call";
    // A failed firmware run ends the program with its status. The option reaches only this part;
    // configuration() always calls the board's library directly.
    if (const int failed = firmware(bytePerCall))
        return failed;
    return configuration();
}
