#pragma once

#include "bootloader/bootloader_client.h"
#include "simulator/simulated_board.h"
#include "simulator/stm32_bootloader.h"

#include <memory>
#include <vector>

namespace kiv::test {

// The bootloader client on a simulated board whose chip runs the STM32 bootloader model,
// all on one manual clock so the 400 ms line waits cost nothing.
struct BootBench {
    explicit BootBench(sim::BootloaderConfig config = {}) {
        auto program = std::make_unique<sim::Stm32Bootloader>(board.flash(), config);
        bootloader = program.get();
        board.installBootloader(std::move(program));
    }

    // Finds the bridge and opens it at the bootloader's 8E1.
    bool openPort() {
        if (!port.selectBridge())
            return false;
        port.state = CP_BUSY;
        return ok(port.initPort(FRAMING_8E1));
    }
    // Port open, bootloader entered, command list and chip ID read; wire log cleared.
    bool identify() {
        const bool identified = openPort() && ok(client.getHeader());
        board.wireLog().clear();
        return identified;
    }

    std::vector<std::uint8_t> sent() { return board.wireLog().sentBytes(); }
    std::vector<std::uint8_t> received() { return board.wireLog().receivedBytes(); }
    std::vector<std::uint8_t> flash(std::uint32_t address, std::size_t length) {
        std::vector<std::uint8_t> bytes(length);
        board.flash().read(address, bytes);
        return bytes;
    }

    ManualClock clock;
    sim::SimulatedBoard board{clock};
    sim::Stm32Bootloader* bootloader = nullptr;
    BridgePort port{board.usbXpress(), board.manufacturing(), clock};
    BootloaderClient client{port};
};

using Bytes = std::vector<std::uint8_t>;

} // namespace kiv::test
