/*
 * Tests two client operations on the simulated board: synchronising at a requested baud rate with
 * a fallback to 38400, and reading the whole flash back in two passes. The rate tests only open
 * the port, since getHeaderAt does the connecting itself, while the read tests first need
 * identify() so that the client knows the chip's flash range. Faults are set on the board or the
 * bootloader model beforehand, and results are judged by the returned status, the memo lines and
 * the state left behind.
 */
#include "boot_bench.h"
#include "hex_text.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

using sim::BootCommand;
using sim::BootFault;
using test::BootBench;
using test::Bytes;

struct RateCase {
    const char* name;
    std::int32_t highestChipBaud; // 0: the chip follows any rate
    bool silent;
    std::int32_t asked;
    BootStatus status;
    std::int32_t lineBaud; // what the port is left at
};

class Stm32SyncRate : public testing::TestWithParam<RateCase> {};

// The rate is checked both at the bridge and in the port's own field, because the two must agree
// after a fallback. The chip pointer may be set only when identification succeeded.
TEST_P(Stm32SyncRate, FallsBackTo38400OnlyWhenTheAskedRateGetsNoAnswer) {
    const RateCase& c = GetParam();
    BootBench bench;
    bench.board.setHighestChipBaudRate(c.highestChipBaud);
    if (c.silent)
        bench.board.stopAnsweringAfter(0);
    ASSERT_TRUE(bench.openPort());
    EXPECT_EQ(bench.client.getHeaderAt(c.asked), c.status);
    EXPECT_EQ(bench.board.bridge().baudRate(), c.lineBaud);
    EXPECT_EQ(bench.port.baudRate, c.lineBaud);
    EXPECT_EQ(bench.client.chip != nullptr, ok(c.status));
}

// With a chip limited to 57600, a request for 115200 gets no answer and the retry at 38400
// succeeds. A silent board fails both attempts, so the line stays at 38400, the last rate tried.
INSTANTIATE_TEST_SUITE_P(
    Rates, Stm32SyncRate,
    testing::Values(RateCase{"FastBoard", 0, false, 115200, BootStatus::Ok, 115200},
                    RateCase{"BoardThatCannotFollow", 57600, false, 115200, BootStatus::Ok, 38400},
                    RateCase{"DefaultRate", 0, false, 38400, BootStatus::Ok, 38400},
                    RateCase{"SilentBoard", 0, true, 115200, BootStatus::NoAnswer, 38400}),
    [](const auto& info) { return std::string(info.param.name); });

// The 5000 bytes written cover only the start of the flash; the comparison takes in the erased
// rest too. Progress counts both passes against one total, so it ends at twice the flash size.
TEST(Stm32ReadFlash, ReadsTheWholeFlashTwiceAndReportsBothPasses) {
    BootBench bench;
    const Bytes firmware = test::countingBytes(5000, 0x11);
    bench.board.flash().write(0x08000000, firmware);
    ASSERT_TRUE(bench.identify());
    std::size_t lastDone = 0;
    std::size_t lastTotal = 0;
    std::vector<std::string> lines;
    WriteEvents events;
    events.memo = [&](const std::string& line) { lines.push_back(line); };
    events.progress = [&](std::size_t done, std::size_t total) {
        lastDone = done;
        lastTotal = total;
    };

    Bytes flash;
    ASSERT_EQ(bench.client.readFlash(flash, events), BootStatus::Ok);
    const auto whole = bench.board.flash().bytes();
    EXPECT_EQ(flash, Bytes(whole.begin(), whole.end()));
    EXPECT_EQ(lastTotal, 2 * whole.size());
    EXPECT_EQ(lastDone, lastTotal);
    EXPECT_EQ(lines, std::vector<std::string>{"Verify OK"});
}

struct ReadStopCase {
    const char* name;
    int occurrence; // of Read Memory: 512 reads a pass for 128 KB
    const char* line;
};

class Stm32ReadFlashStops : public testing::TestWithParam<ReadStopCase> {};

TEST_P(Stm32ReadFlashStops, AtTheFirstRefusedReadOfEitherPass) {
    BootBench bench;
    ASSERT_TRUE(bench.identify());
    // The occurrence counts from zero among Read Memory commands, and the final 0 is the stage,
    // here the command code.
    bench.bootloader->injectFault(
        {BootCommand::ReadMemory, BootFault::Kind::Nack, GetParam().occurrence, 0});
    std::vector<std::string> lines;
    WriteEvents events;
    events.memo = [&](const std::string& line) { lines.push_back(line); };
    Bytes flash;
    EXPECT_EQ(bench.client.readFlash(flash, events), BootStatus::Nack);
    EXPECT_EQ(lines, std::vector<std::string>{GetParam().line});
}

// At 256 bytes a read, occurrence 3 is the fourth read, at 3 * 256 = 0x300. The 512 reads of the
// first pass use up 0 to 511, so 514 is read number 2 of the second pass, at 0x200.
INSTANTIATE_TEST_SUITE_P(Passes, Stm32ReadFlashStops,
                         testing::Values(ReadStopCase{"FirstPass", 3, "Read error at 0x08000300"},
                                         ReadStopCase{"SecondPass", 512 + 2,
                                                      "Read error at 0x08000200"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Identification accepts 0x413, but without a chip table entry there is no range to read, so the
// client refuses.
TEST(Stm32ReadFlash, RefusesAChipWithoutAKnownFlash) {
    BootBench bench({.chipId = 0x413});
    ASSERT_TRUE(bench.identify());
    Bytes flash;
    EXPECT_EQ(bench.client.readFlash(flash, {}), BootStatus::Refused);
}

} // namespace
} // namespace kiv
