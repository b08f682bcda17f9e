/*
 * Gives the simulator tests a fresh board and short forms of the common library calls. The helpers
 * check the status of calls that are expected to work and return the value asked for, while write
 * returns its status so that tests can also expect failures. Time moves only through the manual
 * clock.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_program.h"
#include "simulator/simulated_board.h"

namespace kiv::sim::testing {

// A board on a manual clock, with helpers that talk to it through the two seams.
class BoardTest : public ::testing::Test {
protected:
    explicit BoardTest(BridgeConfig config = {}) : board(clock, std::move(config)) {}

    // Must stay above board, which is built with this clock and so needs it to exist first.
    ManualClock clock;
    SimulatedBoard board;

    std::uint32_t manufacturingCount() {
        std::uint32_t count = 0;
        EXPECT_EQ(board.manufacturing().CP210x_GetNumDevices(count), BRIDGE_SUCCESS);
        return count;
    }
    std::int32_t usbXpressCount() {
        std::int32_t count = 0;
        EXPECT_EQ(board.usbXpress().SI_GetNumDevices(count), BRIDGE_SUCCESS);
        return count;
    }
    std::string manufacturingText(std::uint32_t index) {
        CP210x_PRODUCT_STRING text{};
        EXPECT_EQ(board.manufacturing().CP210x_GetProductString(index, text, 1), BRIDGE_SUCCESS);
        // A long text can fill the buffer with no terminating zero, so the length is bounded by
        // the buffer size.
        return std::string(text.data(), strnlen(text.data(), text.size()));
    }
    // Opens bridge `index` of the port library and sets its framing.
    SiHandle openPort(std::uint16_t lineControl, std::uint8_t index = 0) {
        SiHandle handle = 0;
        EXPECT_EQ(board.usbXpress().SI_Open(index, handle), BRIDGE_SUCCESS);
        EXPECT_EQ(board.usbXpress().SI_SetLineControl(handle, lineControl), BRIDGE_SUCCESS);
        return handle;
    }
    std::uint8_t write(SiHandle handle, std::vector<std::uint8_t> bytes,
                       std::uint32_t* written = nullptr) {
        std::uint32_t count = 0;
        const std::uint8_t status = board.usbXpress().SI_Write(handle, bytes, count);
        if (written)
            *written = count;
        return status;
    }
    // Everything that is waiting, without waiting for more.
    std::vector<std::uint8_t> drain(SiHandle handle) {
        std::vector<std::uint8_t> bytes;
        std::uint8_t byte = 0;
        std::uint32_t count = 0;
        // The queue is checked first because reading from an empty one would run into the read
        // timeout and move the clock. It is the queue of board.bridge(), so the handle should
        // belong to that bridge.
        while (board.bridge().receiveQueue().size() > 0 &&
               board.usbXpress().SI_Read(handle, std::span(&byte, 1), count) == BRIDGE_SUCCESS)
            bytes.push_back(byte);
        return bytes;
    }
};

} // namespace kiv::sim::testing
