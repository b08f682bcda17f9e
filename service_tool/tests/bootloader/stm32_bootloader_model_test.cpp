/*
 * Drives Stm32Bootloader byte by byte, without a serial port, and compares its complete replies.
 * Each test builds a FlashImage, hands it to a model, calls start() and synchronises with 0x7F
 * before sending commands. The flash is shared: tests prepare it directly, the model changes it
 * through commands, and tests read it back. In the replies 0x79 accepts a step and 0x1F refuses
 * it.
 */
#include "hex_text.h"
#include "simulator/stm32_bootloader.h"

#include <gtest/gtest.h>

#include <optional>

namespace kiv::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The model on its own flash, synchronised, with the bytes of one exchange.
struct ModelCase {
    const char* name;
    Bytes input;
    Bytes reply;
};

class Stm32BootloaderModel : public testing::TestWithParam<ModelCase> {};

// Gathers the replies to all input bytes into one sequence, so a test sees what was sent and in
// which order, but not which byte triggered it.
Bytes exchange(Stm32Bootloader& model, const Bytes& input) {
    Bytes reply;
    for (std::uint8_t b : input)
        model.receive(b, reply);
    return reply;
}

TEST_P(Stm32BootloaderModel, AnswersLikeTheSystemBootloader) {
    FlashImage flash;
    // The last two bytes before the flash ends at 0x08020000, for the read cases to fetch or run
    // past.
    flash.write(0x0801FFFE, Bytes{0xAB, 0xCD});
    Stm32Bootloader model(flash);
    model.start();
    ASSERT_EQ(exchange(model, {0x7F}), Bytes{0x79});
    EXPECT_EQ(exchange(model, GetParam().input), GetParam().reply);
}

// A command byte is followed by its complement, an address by the XOR of its four bytes, and
// counts are sent less one. Reading at 0x0801FFFE uses checksum 08^01^FF^FE = 08 and count 01 for
// two bytes; count 02 asks for a third byte beyond the flash and is refused. The RAM address has a
// correct checksum (20^00^02^00 = 22), so the address itself is what gets refused. Page 0x80 is
// 128, one past the last 1 KiB page of 128 KiB.
INSTANTIATE_TEST_SUITE_P(
    Exchanges, Stm32BootloaderModel,
    testing::Values(ModelCase{"SyncAgainIsNacked", {0x7F}, {0x1F}},
                    ModelCase{"GetVersion", {0x01, 0xFE}, {0x79, 0x22, 0x00, 0x00, 0x79}},
                    ModelCase{"GetIdDefault", {0x02, 0xFD}, {0x79, 0x01, 0x04, 0x10, 0x79}},
                    ModelCase{"WrongComplement", {0x02, 0xFC}, {0x1F}},
                    ModelCase{"UnansweredCommand", {0x63, 0x9C}, {0x1F}},
                    ModelCase{"ReadLastBytesOfFlash",
                              {0x11, 0xEE, 0x08, 0x01, 0xFF, 0xFE, 0x08, 0x01, 0xFE},
                              {0x79, 0x79, 0x79, 0xAB, 0xCD}},
                    ModelCase{"ReadPastFlash",
                              {0x11, 0xEE, 0x08, 0x01, 0xFF, 0xFE, 0x08, 0x02, 0xFD},
                              {0x79, 0x79, 0x1F}},
                    ModelCase{"ReadBadAddressChecksum",
                              {0x11, 0xEE, 0x08, 0x00, 0x00, 0x00, 0x00},
                              {0x79, 0x1F}},
                    ModelCase{"WriteIntoRamIsRefused",
                              {0x31, 0xCE, 0x20, 0x00, 0x02, 0x00, 0x22},
                              {0x79, 0x1F}},
                    ModelCase{"WriteBadBlockChecksum",
                              {0x31, 0xCE, 0x08, 0x00, 0x00, 0x00, 0x08, 0x01, 0x11, 0x22, 0x00},
                              {0x79, 0x79, 0x1F}},
                    ModelCase{"EraseBadGlobalChecksum", {0x43, 0xBC, 0xFF, 0x01}, {0x79, 0x1F}},
                    ModelCase{"EraseMissingPage", {0x43, 0xBC, 0x00, 0x80, 0x80}, {0x79, 0x1F}}),
    [](const auto& info) { return std::string(info.param.name); });

// Starting from zeros makes a kept page differ from an erased one. Programming can only turn ones
// into zeros, so 0x0F over 0xF0 leaves 0xF0 & 0x0F = 0x00.
TEST(Stm32BootloaderModelFlash, PageEraseClearsOnlyTheListedPagesAndWritesOnlyClearBits) {
    FlashImage flash;
    flash.write(0x08000000, Bytes(3 * 1024, 0x00));
    Stm32Bootloader model(flash);
    model.start();
    // Erase pages 0 and 2 (count 1 means two pages), then write 0x0F over 0xF0 in page 0.
    EXPECT_EQ(exchange(model, {0x7F, 0x43, 0xBC, 0x01, 0x00, 0x02, 0x03}),
              (Bytes{0x79, 0x79, 0x79}));
    flash.write(0x08000000, Bytes{0xF0});
    EXPECT_EQ(exchange(model, {0x31, 0xCE, 0x08, 0x00, 0x00, 0x00, 0x08, 0x00, 0x0F, 0x0F}),
              (Bytes{0x79, 0x79, 0x79}));

    Bytes cells(1);
    flash.read(0x08000000, cells);
    EXPECT_EQ(cells[0], 0x00);
    flash.read(0x08000401, cells);
    EXPECT_EQ(cells[0], 0x00); // page 1 kept
    flash.read(0x08000801, cells);
    EXPECT_EQ(cells[0], 0xFF); // page 2 erased
}

// The three replies accept the synchronisation, the command and the address. After that even 0x7F
// gets no answer until start() is called again.
TEST(Stm32BootloaderModelFlash, GoHandsOverAndFallsSilentUntilRestart) {
    FlashImage flash;
    Stm32Bootloader model(flash);
    std::optional<std::uint32_t> target;
    model.onGo([&](std::uint32_t address) { target = address; });
    model.start();
    EXPECT_EQ(exchange(model, {0x7F, 0x21, 0xDE, 0x08, 0x00, 0x00, 0x00, 0x08}),
              (Bytes{0x79, 0x79, 0x79}));
    EXPECT_EQ(target, 0x08000000u);
    EXPECT_TRUE(exchange(model, {0x7F}).empty());
    model.start();
    EXPECT_EQ(exchange(model, {0x7F}), Bytes{0x79});
}

// With the 1 in the fault, the first Get is still answered in full and the second gets nothing.
// The sizes add up as 1 for synchronisation plus 5 for the version, then 15 for a Get; after the
// restart 1 + 15 = 16.
TEST(Stm32BootloaderModelFlash, SilentFaultLastsUntilRestart) {
    FlashImage flash;
    Stm32Bootloader model(flash);
    model.injectFault({BootCommand::Get, BootFault::Kind::Silent, 1});
    model.start();
    EXPECT_EQ(exchange(model, {0x7F, 0x01, 0xFE}).size(), 6u);
    EXPECT_EQ(exchange(model, {0x00, 0xFF}).size(), 15u);
    EXPECT_TRUE(exchange(model, {0x00, 0xFF, 0x7F}).empty());
    model.start();
    EXPECT_EQ(exchange(model, {0x7F, 0x00, 0xFF}).size(), 16u);
}

} // namespace
} // namespace kiv::sim
