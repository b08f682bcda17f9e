/*
 * Measures on the test clock how long a bootloader command holds back its last acknowledge, and
 * checks that bytes above the chip's baud limit are lost. Each timing case starts the bootloader
 * through the modem lines, sends the command and its earlier stages, empties the receive side and
 * then times one write of the last stage. The expected time is the line time plus the flash work,
 * and both are zero when line timing is off.
 */
#include "board_fixture.h"
#include "simulator/stm32_bootloader.h"

#include <chrono>
#include <memory>

namespace kiv::sim::testing {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

std::uint8_t xorOf(const Bytes& bytes) {
    std::uint8_t sum = 0;
    for (const std::uint8_t b : bytes)
        sum ^= b;
    return sum;
}

// The first byte is the length minus one, which lets 256 fit as 0xFF, and the checksum covers that
// byte too. writeBlock(3) gives 02 5A 5A 5A 58.
Bytes writeBlock(std::size_t length) {
    Bytes block{static_cast<std::uint8_t>(length - 1)};
    block.insert(block.end(), length, 0x5A);
    block.push_back(xorOf(block));
    return block;
}

// Same layout with page numbers as data: pages 0, 1 and 2 give 02 00 01 02 01. An empty list would
// wrap the count to 0xFF, so pass at least one page.
Bytes pageErase(const Bytes& pages) {
    Bytes request{static_cast<std::uint8_t>(pages.size() - 1)};
    request.insert(request.end(), pages.begin(), pages.end());
    request.push_back(xorOf(request));
    return request;
}

// A command's last stage, sent after its earlier stages were acknowledged.
struct FlashWorkCase {
    const char* name;
    bool lineTiming;
    Bytes command;    // code and complement
    Bytes firstStage; // address, or nothing
    Bytes lastStage;  // the stage whose acknowledge waits for the flash
    std::chrono::microseconds work;
};

class FlashWorkTiming : public BoardTest, public ::testing::WithParamInterface<FlashWorkCase> {
protected:
    FlashWorkTiming() { board.installBootloader(std::make_unique<Stm32Bootloader>(board.flash())); }
    // Counts eleven bit times a character and truncates to whole microseconds: the 258 bytes of a
    // full write block take 258 * 11 * 1000000 / 38400 = 73906 us, plus the USB latency once per
    // write.
    std::chrono::microseconds lineTime(std::size_t characters) const {
        return SimulatedBoard::USB_LATENCY +
               std::chrono::microseconds{static_cast<long long>(characters) * 11 * 1'000'000 /
                                         38400};
    }
};

TEST_P(FlashWorkTiming, TheAcknowledgeWaitsForWhatTheF1PartTakes) {
    const FlashWorkCase& c = GetParam();
    board.setLineTiming(c.lineTiming);
    const SiHandle port = openPort(0x0820);
    // lineTime() is worked out for 38400 baud, so the port has to run at that rate.
    ASSERT_EQ(board.usbXpress().SI_SetBaudRate(port, 38400), BRIDGE_SUCCESS);
    // Boot select and reset, then the release that starts the bootloader.
    ASSERT_EQ(board.usbXpress().SI_SetModemLines(port, 0, 1, 1, 0, 0, 0), BRIDGE_SUCCESS);
    ASSERT_EQ(board.usbXpress().SI_SetModemLines(port, 0, 1, 0, 0, 0, 0), BRIDGE_SUCCESS);
    write(port, {0x7F});
    write(port, c.command);
    if (!c.firstStage.empty())
        write(port, c.firstStage);
    // One acknowledge each for 0x7F, the command and, if there is one, the first stage. Draining
    // them here leaves only the last stage's acknowledge for the final check.
    ASSERT_EQ(drain(port), Bytes(c.firstStage.empty() ? 2 : 3, Stm32Bootloader::ACK));

    const auto before = clock.now();
    ASSERT_EQ(write(port, c.lastStage), BRIDGE_SUCCESS);
    const auto line = c.lineTiming ? lineTime(c.lastStage.size()) : 0us;
    EXPECT_EQ(clock.now() - before, line + c.work);
    EXPECT_EQ(drain(port), Bytes{Stm32Bootloader::ACK});
}

INSTANTIATE_TEST_SUITE_P(
    Commands, FlashWorkTiming,
    ::testing::Values(
        // 128 half-words of 52 us each
        FlashWorkCase{"WriteOf256Bytes",
                      true,
                      {0x31, 0xCE},
                      {0x08, 0x00, 0x00, 0x00, 0x08},
                      writeBlock(256),
                      6656us},
        FlashWorkCase{"WriteOfThreeBytesProgramsTwoHalfWords",
                      true,
                      {0x31, 0xCE},
                      {0x08, 0x00, 0x00, 0x00, 0x08},
                      writeBlock(3),
                      104us},
        FlashWorkCase{"MassErase", true, {0x43, 0xBC}, {}, {0xFF, 0x00}, 30ms},
        FlashWorkCase{"ThreePages", true, {0x43, 0xBC}, {}, pageErase({0, 1, 2}), 60ms},
        FlashWorkCase{"NothingWithoutLineTiming", false, {0x43, 0xBC}, {}, {0xFF, 0x00}, 0us}),
    [](const auto& info) { return std::string(info.param.name); });

// The same 0x7F is sent twice. At 115200 it is dropped without an answer; at 57600, which is still
// allowed because the limit is inclusive, it is acknowledged, so the dropped byte left the
// bootloader waiting as before.
TEST_F(BoardTest, BytesFasterThanTheChipCanFollowNeverReachIt) {
    board.installBootloader(std::make_unique<Stm32Bootloader>(board.flash()));
    board.setHighestChipBaudRate(57600);
    const SiHandle port = openPort(0x0820);
    ASSERT_EQ(board.usbXpress().SI_SetModemLines(port, 0, 1, 1, 0, 0, 0), BRIDGE_SUCCESS);
    ASSERT_EQ(board.usbXpress().SI_SetModemLines(port, 0, 1, 0, 0, 0, 0), BRIDGE_SUCCESS);

    ASSERT_EQ(board.usbXpress().SI_SetBaudRate(port, 115200), BRIDGE_SUCCESS);
    write(port, {0x7F});
    EXPECT_TRUE(drain(port).empty());
    ASSERT_EQ(board.usbXpress().SI_SetBaudRate(port, 57600), BRIDGE_SUCCESS);
    write(port, {0x7F});
    EXPECT_EQ(drain(port), Bytes{Stm32Bootloader::ACK});
}

} // namespace
} // namespace kiv::sim::testing
