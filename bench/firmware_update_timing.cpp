// Firmware update time on the simulated board with line timing on (38400 baud 8E1, 1 ms USB
// latency per transfer): image check, global erase, block writes and the read-back, for a few
// image sizes. Line time runs on a manual clock, so the figures are the line's, not this
// machine's.

#include "bootloader/stm32.h"
#include "simulator/simulated_board.h"
#include "simulator/stm32_bootloader.h"

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

double seconds(std::chrono::microseconds t) {
    return static_cast<double>(t.count()) / 1e6;
}

kiv::FirmwareImage imageOf(std::size_t size) {
    kiv::HexImage hex;
    hex.chunks.push_back({0x08000000, std::vector<std::uint8_t>(size)});
    for (std::size_t i = 0; i < size; ++i)
        hex.chunks.front().bytes[i] = static_cast<std::uint8_t>(i * 7);
    return *kiv::placeFirmwareImage(hex, {0x08000000, 0x08020000}).image;
}

} // namespace

int main() {
    std::printf("%10s %8s %10s %10s %10s\n", "image", "blocks", "erase s", "write s", "verify s");
    for (const std::size_t size : {16u * 1024, 64u * 1024, 128u * 1024}) {
        kiv::ManualClock clock;
        kiv::sim::SimulatedBoard board(clock);
        board.installBootloader(std::make_unique<kiv::sim::Stm32Bootloader>(board.flash()));
        kiv::TSTM32 client(board.usbXpress(), board.manufacturing(), clock);
        client.CP_Connect();
        client.Init_CP(kiv::FRAMING_8E1);
        if (!client.Chip_Get_Header()) {
            std::fprintf(stderr, "the simulated bootloader did not answer\n");
            return 1;
        }
        board.setLineTiming(true);
        const kiv::FirmwareImage image = imageOf(size);

        const auto start = clock.now();
        client.Chip_Erase(1, 1, true);
        const auto erased = clock.now();
        std::chrono::microseconds written{};
        kiv::WriteEvents events;
        events.progress = [&](std::size_t done, std::size_t total) {
            if (done * 2 == total)
                written = clock.now();
        };
        if (!client.Chip_Write_Image(image, events)) {
            std::fprintf(stderr, "the update failed\n");
            return 1;
        }
        const auto verified = clock.now();
        std::printf("%9zuK %8zu %10.2f %10.2f %10.2f\n", size / 1024, image.blocks.size(),
                    seconds(erased - start), seconds(written - erased),
                    seconds(verified - written));
    }
    return 0;
}
