/*
 * Runs port traffic and bridge enumeration against one board from two threads and checks that
 * neither loses or mixes up anything. The writer sends a byte and reads its echo in each round,
 * while the test's thread queries the manufacturing library the same number of times. Both sides
 * only gather results, which are judged after the join.
 */
#include <gtest/gtest.h>

#include <thread>

#include "board_fixture.h"

namespace kiv::sim {
namespace {

using testing::BoardTest;
using testing::RecordingProgram;

// The firmware writer talks through the port library on its own thread while the window
// keeps asking the manufacturing library about the bridge.
TEST_F(BoardTest, TrafficOnOneThreadAndEnumerationOnAnotherDoNotDisturbEachOther) {
    RecordingProgram::Record record;
    board.installFirmware(std::make_unique<RecordingProgram>(Framing::Data8None1, record));
    const SiHandle port = openPort(0x0800);
    constexpr int rounds = 2000;

    // Belongs to the writer until the join; reading it earlier would be a data race.
    std::vector<std::uint8_t> echoed;
    std::thread writer([&] {
        for (int i = 0; i < rounds; ++i) {
            std::uint8_t byte = static_cast<std::uint8_t>(i);
            std::uint32_t count = 0;
            board.usbXpress().SI_Write(port, std::span(&byte, 1), count);
            if (board.usbXpress().SI_Read(port, std::span(&byte, 1), count) == BRIDGE_SUCCESS)
                echoed.push_back(byte);
        }
    });
    int sawOneBridge = 0;
    for (int i = 0; i < rounds; ++i) {
        std::uint32_t count = 0;
        CP210x_PRODUCT_STRING text{};
        if (board.manufacturing().CP210x_GetNumDevices(count) == BRIDGE_SUCCESS && count == 1 &&
            board.manufacturing().CP210x_GetProductString(0, text, 1) == BRIDGE_SUCCESS)
            ++sawOneBridge;
    }
    writer.join();

    EXPECT_EQ(sawOneBridge, rounds);
    ASSERT_EQ(echoed.size(), static_cast<std::size_t>(rounds));
    // The bytes wrap at 256, so round 256 expects 0 again.
    for (int i = 0; i < rounds; ++i)
        ASSERT_EQ(echoed[i], static_cast<std::uint8_t>(i));
    // Each round puts a byte and its echo on the wire: 4000 for 2000 rounds.
    EXPECT_EQ(board.wireLog().byteCount(), 2u * rounds);
}

} // namespace
} // namespace kiv::sim
