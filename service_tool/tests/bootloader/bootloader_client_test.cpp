/*
 * Pins down the STM32 bootloader protocol as the client speaks it, byte by byte, against the
 * simulated chip. Most tests open the port or call identify(), which also empties the wire log,
 * then run one client call and compare the logged bytes, line changes and flash contents. Injected
 * faults refuse or silence a chosen command at a chosen stage, to show that the client stops there
 * and sends nothing more. Connecting and disconnecting are judged by the order of the DTR and RTS
 * changes and by the time the manual clock advanced.
 */
#include "boot_bench.h"
#include "hex_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace kiv {
namespace {

using sim::BootCommand;
using sim::BootFault;
using test::BootBench;
using test::Bytes;

struct ChecksumCase {
    std::uint32_t data;
    std::uint8_t expected;
};

class Crc8 : public testing::TestWithParam<ChecksumCase> {};

// A one-byte value gives its complement, as sent after a command code: 0x31 gives 0xCE. A full
// address gives the XOR of its four bytes: 0x08003C02 gives 08 ^ 00 ^ 3C ^ 02 = 0x36.
TEST_P(Crc8, IsComplementForBytesAndXorForAddresses) {
    BootBench bench;
    EXPECT_EQ(bench.client.crc8(GetParam().data), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Crc8,
                         testing::Values(ChecksumCase{0x00, 0xFF}, ChecksumCase{0x31, 0xCE},
                                         ChecksumCase{0xFF, 0x00}, ChecksumCase{0x08003C02, 0x36},
                                         ChecksumCase{0x08000100, 0x09}));

TEST(Stm32Client, ConnectRaisesBootSelectPulsesResetAndSynchronises) {
    BootBench bench;
    ASSERT_TRUE(bench.openPort());
    // Drops what opening the port may have logged, so the lists below hold just the work of
    // connectChip().
    bench.board.wireLog().clear();

    EXPECT_EQ(bench.client.connectChip(), BootStatus::Ok);
    EXPECT_EQ(bench.client.state, ST_OPEN);

    std::vector<std::pair<bool, bool>> lines; // dtr, rts
    for (const sim::WireEntry& e : bench.board.wireLog().entries())
        if (e.kind == sim::WireKind::Lines)
            lines.emplace_back(e.dtr, e.rts);
    // RTS goes up first and stays up while DTR rises and falls: the boot select has to be in place
    // when the reset ends, or the chip would start its application instead.
    const std::vector<std::pair<bool, bool>> expected{{false, true}, {true, true}, {false, true}};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(bench.sent(), Bytes{0x7F});
    EXPECT_EQ(bench.received(), Bytes{0x79});
}

TEST(Stm32Client, ConnectFailsWhenTheSyncIsNotAnsweredAndTheNextConnectStartsOver) {
    BootBench bench;
    // The fault swallows one sync only. The failed connect must leave the state closed, so that
    // the following getHeader() begins again with a full reset and sync.
    bench.bootloader->injectFault({BootCommand::Sync, BootFault::Kind::Silent});
    ASSERT_TRUE(bench.openPort());
    EXPECT_EQ(bench.client.connectChip(), BootStatus::NoAnswer);
    EXPECT_EQ(bench.client.state, ST_CLOSE);
    EXPECT_TRUE(ok(bench.client.getHeader()));
    EXPECT_EQ(bench.client.state, ST_OPEN);
}

// A port without modem lines (a pseudo-terminal) cannot reset the chip, so the bootloader of
// the last identification still listens and answers the new sync byte with a NACK.
TEST(Stm32Client, ABootloaderSynchronisedBeforeIsIdentifiedAgain) {
    BootBench bench;
    ASSERT_TRUE(bench.identify());
    // Three refusals cover the three line changes of one connect, so the reset never reaches the
    // chip and it is still synchronised when the next 0x7F arrives.
    bench.board.failNextCall(sim::SeamCall::SI_SetModemLines, BRIDGE_DEVICE_IO_FAILED, 3);

    EXPECT_EQ(bench.client.getHeader(), BootStatus::Ok);
    // The first reply is a NACK, and the client still goes on: any answer to the sync proves that
    // a bootloader is listening.
    EXPECT_EQ(bench.received().at(0), STM_NACK);
    EXPECT_EQ(bench.client.state, ST_OPEN);
    EXPECT_EQ(bench.client.idLow, 0x10);
}

TEST(Stm32Client, GetReadsTheElevenCommandCodes) {
    BootBench bench;
    ASSERT_TRUE(bench.openPort());
    ASSERT_EQ(bench.client.connectChip(), BootStatus::Ok);
    bench.board.wireLog().clear();

    ASSERT_TRUE(ok(bench.client.getCommands()));
    // The reply is framed by two ACKs. The count 0x0B is one less than the bytes that follow it:
    // the version 0x22 and eleven command codes make twelve.
    EXPECT_EQ(bench.sent(), (Bytes{0x00, 0xFF}));
    EXPECT_EQ(bench.received(), (Bytes{0x79, 0x0B, 0x22, 0x00, 0x01, 0x02, 0x11, 0x21, 0x31, 0x43,
                                       0x63, 0x73, 0x82, 0x92, 0x79}));
    const BootloaderCommands& c = bench.client.commands;
    EXPECT_EQ(
        (Bytes{c.count, c.version, c.get, c.getVersion, c.getId, c.readMemory, c.go, c.writeMemory,
               c.erase, c.writeProtect, c.writeUnprotect, c.readoutProtect, c.readoutUnprotect}),
        (Bytes{0x0B, 0x22, 0x00, 0x01, 0x02, 0x11, 0x21, 0x31, 0x43, 0x63, 0x73, 0x82, 0x92}));
}

// What getId() must leave behind for a chip ID. An ID can be accepted and still have no table
// entry; the name is then empty and the numbers are zero. flashEnd is the first address past the
// flash.
struct ChipIdCase {
    std::uint16_t chipId;
    bool accepted;
    const char* name;
    std::uint32_t flashStart;
    std::uint32_t flashEnd;
    std::uint32_t ramEnd;
    std::uint8_t pageKb;
};

class Stm32GetId : public testing::TestWithParam<ChipIdCase> {};

TEST_P(Stm32GetId, AppliesTheChipTable) {
    const ChipIdCase& c = GetParam();
    BootBench bench({.chipId = c.chipId});
    ASSERT_TRUE(bench.openPort());
    ASSERT_EQ(bench.client.connectChip(), BootStatus::Ok);
    ASSERT_TRUE(ok(bench.client.getCommands()));
    bench.board.wireLog().clear();

    EXPECT_EQ(ok(bench.client.getId()), c.accepted);
    EXPECT_EQ(bench.sent(), (Bytes{0x02, 0xFD}));
    const ChipInfo* chip = bench.client.chip;
    // chip is null for an ID without a table entry, and a std::string must not be built from a
    // null pointer, hence the guarded conversions here and below.
    EXPECT_EQ(chip != nullptr ? std::string(chip->name) : std::string(), c.name);
    EXPECT_EQ(bench.client.flashRange().start, c.flashStart);
    EXPECT_EQ(bench.client.flashRange().end, c.flashEnd);
    EXPECT_EQ(chip != nullptr ? chip->ramEnd : 0u, c.ramEnd);
    EXPECT_EQ(chip != nullptr ? chip->pageSizeKb : 0, c.pageKb);
}

// 0x413 and 0x510 both end without chip data, but they differ in the result: getId() succeeds for
// the first and fails for the second.
INSTANTIATE_TEST_SUITE_P(
    Chips, Stm32GetId,
    testing::Values(
        ChipIdCase{0x410, true, "F1 Medium-density", 0x08000000, 0x08020000, 0x20005000, 1},
        ChipIdCase{0x418, true, "F1 Connectivity line", 0x08000000, 0x08040000, 0x20010000, 2},
        ChipIdCase{0x430, true, "F1 XL-density", 0x08000000, 0x08100000, 0x20018000, 2},
        ChipIdCase{0x413, true, "", 0, 0, 0, 0}, ChipIdCase{0x510, false, "", 0, 0, 0, 0}));

TEST(Stm32Client, UnknownChipHasNoFlashToWrite) {
    BootBench bench({.chipId = 0x413});
    ASSERT_TRUE(bench.identify());
    EXPECT_EQ(bench.client.flashRange().end, 0u);
}

// The protocol's count byte means one less than the number of bytes, so sending 80 (0x50,
// complement 0xAF) makes the chip return 81. The client has to take the extra byte off the line,
// or it would be mistaken for the next reply, but must not store it.
TEST(Stm32Client, ReadMemoryOfEightyReadsEightyOneBytesAndKeepsEighty) {
    BootBench bench;
    const Bytes version = test::countingBytes(81, 0x40);
    bench.board.flash().write(0x08003C02, version);
    ASSERT_TRUE(bench.identify());

    // The filler 0xEE in the last place shows that the client writes no more than the 80 bytes
    // asked for.
    Bytes data(81, 0xEE);
    ASSERT_TRUE(ok(bench.client.getMemory(0x08003C02, 80, data.data())));
    EXPECT_EQ(bench.sent(), (Bytes{0x11, 0xEE, 0x08, 0x00, 0x3C, 0x02, 0x36, 0x50, 0xAF}));
    const Bytes received = bench.received();
    // Three ACKs, for the code, the address and the count, come before the data.
    ASSERT_EQ(received.size(), 3u + 81u);
    EXPECT_EQ(Bytes(received.begin() + 3, received.end()), version);
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 80), Bytes(version.begin(), version.end() - 1));
    EXPECT_EQ(data[80], 0xEE);
}

// The stage at which Read Memory is refused, and the bytes sent up to then: the code pair makes 2,
// the address with its checksum 5 more, the count pair another 2.
struct StopCase {
    int stage;
    std::size_t bytesSent;
};

class Stm32ReadMemoryStops : public testing::TestWithParam<StopCase> {};

TEST_P(Stm32ReadMemoryStops, AtTheFirstMissingAck) {
    BootBench bench;
    ASSERT_TRUE(bench.identify());
    bench.bootloader->injectFault(
        {BootCommand::ReadMemory, BootFault::Kind::Nack, 0, GetParam().stage});
    Bytes data(80);
    EXPECT_FALSE(ok(bench.client.getMemory(0x08003C02, 80, data.data())));
    EXPECT_EQ(bench.sent().size(), GetParam().bytesSent);
}

INSTANTIATE_TEST_SUITE_P(Stages, Stm32ReadMemoryStops,
                         testing::Values(StopCase{0, 2}, StopCase{1, 7}, StopCase{2, 9}));

TEST(Stm32Client, GlobalEraseClearsTheFlash) {
    BootBench bench;
    bench.board.flash().write(0x08001000, Bytes{1, 2, 3});
    ASSERT_TRUE(bench.identify());

    EXPECT_TRUE(ok(bench.client.erase(true)));
    // 0x43 with its complement is the erase command; 0xFF with its complement 0x00 in place of a
    // page count asks for the whole flash.
    EXPECT_EQ(bench.sent(), (Bytes{0x43, 0xBC, 0xFF, 0x00}));
    EXPECT_EQ(bench.received(), (Bytes{0x79, 0x79}));
    // Parentheses matter here: Bytes(3, 0xFF) is three bytes of 0xFF, whereas braces would make
    // the two bytes 3 and 0xFF.
    EXPECT_EQ(bench.flash(0x08001000, 3), Bytes(3, 0xFF));
}

TEST(Stm32Client, PageEraseIsRefusedAfterTheCommandAck) {
    BootBench bench;
    bench.board.flash().write(0x08001000, Bytes{1});
    ASSERT_TRUE(bench.identify());

    // With false the client sends the code pair and then gives up without naming pages, so the
    // flash keeps its byte.
    EXPECT_FALSE(ok(bench.client.erase(false)));
    EXPECT_EQ(bench.sent(), (Bytes{0x43, 0xBC}));
    EXPECT_EQ(bench.flash(0x08001000, 1), Bytes{1});
}

TEST(Stm32Client, RefusedEraseLeavesTheFlash) {
    BootBench bench;
    bench.board.flash().write(0x08001000, Bytes{1});
    // The fault is tied to the erase command, so it can be set before identify() without
    // disturbing it.
    bench.bootloader->injectFault({BootCommand::Erase, BootFault::Kind::Nack});
    ASSERT_TRUE(bench.identify());

    EXPECT_FALSE(ok(bench.client.erase(true)));
    EXPECT_EQ(bench.sent(), (Bytes{0x43, 0xBC}));
    EXPECT_EQ(bench.flash(0x08001000, 1), Bytes{1});
}

TEST(Stm32Client, WriteMemorySendsCountDataAndBlockChecksum) {
    BootBench bench;
    ASSERT_TRUE(bench.identify());
    const Bytes block{0x01, 0x02, 0x03};

    ASSERT_TRUE(ok(bench.client.writeMemory(0x08000100, block.data(), block.size())));
    // Three parts: the code pair, the address with its XOR 0x09, then the block. The count 0x02
    // stands for three bytes, and the final checksum covers count and data: 02 ^ 01 ^ 02 ^ 03 =
    // 0x02.
    EXPECT_EQ(bench.sent(),
              (Bytes{0x31, 0xCE, 0x08, 0x00, 0x01, 0x00, 0x09, 0x02, 0x01, 0x02, 0x03, 0x02}));
    // The fourth byte must still be erased, which shows that a block of three is not padded on the
    // way.
    EXPECT_EQ(bench.flash(0x08000100, 4), (Bytes{0x01, 0x02, 0x03, 0xFF}));
}

TEST(Stm32Client, WriteMemoryAcknowledgesFollowCodeAddressAndBlockOnTheWire) {
    BootBench bench;
    ASSERT_TRUE(bench.identify());
    const Bytes block{0x01, 0x02, 0x03};

    ASSERT_TRUE(ok(bench.client.writeMemory(0x08000100, block.data(), block.size())));
    // '>' a byte to the chip, '<' one back: each stage's ACK right after its last byte.
    std::string wire;
    for (const sim::WireEntry& e : bench.board.wireLog().entries())
        if (e.kind != sim::WireKind::Lines)
            wire += e.kind == sim::WireKind::ToChip ? '>' : '<';
    // Two bytes of code, five of address and five of block (count, three data bytes, checksum),
    // each group closed by one ACK. A client that sent ahead without waiting would change this
    // pattern.
    EXPECT_EQ(wire, ">><>>>>><>>>>><");
    EXPECT_EQ(bench.received(), (Bytes{0x79, 0x79, 0x79}));
}

// The refused stage, the bytes sent by then, and the replies in order: an ACK (0x79) for each
// stage passed, then the NACK (0x1F).
struct WriteStopCase {
    const char* name;
    int stage;
    std::size_t bytesSent;
    Bytes replies;
};

class Stm32WriteMemoryStops : public testing::TestWithParam<WriteStopCase> {};

// After a NACK the bootloader reads whatever follows as a new command; this block, taken for
// commands, is a global erase.
TEST_P(Stm32WriteMemoryStops, AtARefusedStageAndSendsNothingMore) {
    BootBench bench;
    bench.board.flash().write(0x08001000, Bytes{1, 2, 3});
    ASSERT_TRUE(bench.identify());
    bench.bootloader->injectFault(
        {BootCommand::WriteMemory, BootFault::Kind::Nack, 0, GetParam().stage});
    // Five bytes make the count 0x04, whose complement is the leading 0xFB. Sent after a refused
    // address, the block would therefore read as the pair 04 FB, followed by 43 BC and FF 00, the
    // global erase.
    const Bytes block{0xFB, 0x43, 0xBC, 0xFF, 0x00};

    EXPECT_FALSE(ok(bench.client.writeMemory(0x08000100, block.data(), block.size())));
    EXPECT_EQ(bench.sent().size(), GetParam().bytesSent);
    EXPECT_EQ(bench.received(), GetParam().replies);
    EXPECT_EQ(bench.flash(0x08001000, 3), (Bytes{1, 2, 3}));

    // The fault is spent, so a plain repeat must work. This also shows that the client and the
    // bootloader are still in step after the refusal.
    ASSERT_TRUE(ok(bench.client.writeMemory(0x08000100, block.data(), block.size())));
    EXPECT_EQ(bench.flash(0x08000100, block.size()), block);
}

INSTANTIATE_TEST_SUITE_P(Stages, Stm32WriteMemoryStops,
                         testing::Values(WriteStopCase{"Code", 0, 2, {0x1F}},
                                         WriteStopCase{"Address", 1, 7, {0x79, 0x1F}}),
                         [](const auto& info) { return std::string(info.param.name); });

// How many of the line changes made by a disconnect are refused, and how long the client should
// then have waited in total.
struct SettleCase {
    const char* name;
    int refusedLineChanges;
    std::chrono::milliseconds waited;
};

class Stm32LineSettle : public testing::TestWithParam<SettleCase> {};

// A port without modem lines (a pseudo-terminal) refuses every change: nothing to wait for.
TEST_P(Stm32LineSettle, DisconnectWaitsOnlyAfterLineChangesThePortMade) {
    BootBench bench;
    ASSERT_TRUE(bench.identify());
    if (GetParam().refusedLineChanges > 0)
        bench.board.failNextCall(sim::SeamCall::SI_SetModemLines, BRIDGE_DEVICE_IO_FAILED,
                                 GetParam().refusedLineChanges);
    // Time is taken from the bench's manual clock, so the difference is exact and no real time
    // passes.
    const auto before = bench.clock.now();
    bench.client.disconnectChip();
    EXPECT_EQ(bench.clock.now() - before, GetParam().waited);
}

// A disconnect makes three line changes with 400 ms after each that works: 3 * 400 = 1200. One
// refusal leaves 2 * 400 = 800, and three leave nothing to wait for.
INSTANTIATE_TEST_SUITE_P(
    Ports, Stm32LineSettle,
    testing::Values(SettleCase{"LinesWork", 0, std::chrono::milliseconds(1200)},
                    SettleCase{"BootSelectRefused", 1, std::chrono::milliseconds(800)},
                    SettleCase{"NoModemLines", 3, std::chrono::milliseconds(0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Stm32Client, DisconnectReleasesBootSelectAndResets) {
    BootBench bench;
    ASSERT_TRUE(bench.identify());

    bench.client.disconnectChip();
    EXPECT_EQ(bench.client.state, ST_CLOSE);
    std::vector<std::pair<bool, bool>> lines;
    for (const sim::WireEntry& e : bench.board.wireLog().entries())
        if (e.kind == sim::WireKind::Lines)
            lines.emplace_back(e.dtr, e.rts);
    // The mirror image of connecting: RTS is released before the DTR pulse, so that this reset
    // starts the chip outside the bootloader.
    const std::vector<std::pair<bool, bool>> expected{
        {false, false}, {true, false}, {false, false}};
    EXPECT_EQ(lines, expected);
    EXPECT_NE(bench.board.chip().running(), sim::SimulatedChip::Running::Bootloader);
}

} // namespace
} // namespace kiv
