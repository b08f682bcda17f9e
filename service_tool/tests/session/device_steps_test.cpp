/*
 * Runs DeviceSteps directly against a simulated board, without a window, and checks the result of
 * a step, the lines it reports and the state it leaves behind. Each test builds its own chain: the
 * backend supplies the USB interfaces and the clock, Device takes them, and DeviceSteps works on
 * that Device and reports into a RecordingReport. Nothing carries over between tests. The write
 * test shows the order a flash needs: identify(), openPort(), erase(), then writeAndVerify().
 */
#include "sim_session.h"

#include "session/device_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>

namespace kiv {
namespace {

// Keeps the lines in the order they arrive but drops the page, so the tests compare text and
// sequence, not the memo a line was meant for.
struct RecordingReport final : SessionReport {
    void addLine(MemoPage, const QString& line) override { lines << line; }
    QStringList lines;
};

struct SearchCase {
    const char* name;
    std::uint16_t vendorId;
    std::uint16_t productId;
    std::optional<std::string> text; // nothing: the text of the product ID's mode
    int extraBridges;
    SearchResult result;
    QStringList lines;
};

class DeviceStepsSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(DeviceStepsSearch, TellsWhatIsAttachedAndShowsTheIdsOfAKnownBridge) {
    const SearchCase& c = GetParam();
    test::SimBoardBackend backend(sim::BridgeConfig{c.vendorId, c.productId, c.text});
    for (int i = 0; i < c.extraBridges; ++i)
        backend.board.addBridge(sim::BridgeConfig::usbXpress());
    Device device(backend.usbXpress(), backend.manufacturing(), backend.clock());
    RecordingReport report;
    DeviceSteps steps(device, report);
    EXPECT_EQ(steps.search(), c.result);
    EXPECT_EQ(report.lines, c.lines);
}

// The bridge's text decides the kind, and the IDs decide the last line. VcpTextOtherIds still
// counts as Vcp with 1A2B and 00C3 but ends in "Found unknown device", while CustomText has known
// IDs and yet gives Nothing. With no match or with several bridges, no line is reported at all.
INSTANTIATE_TEST_SUITE_P(
    Bridges, DeviceStepsSearch,
    testing::Values(
        SearchCase{"Vcp",
                   0x10C4,
                   0xEA60,
                   std::nullopt,
                   0,
                   SearchResult::Vcp,
                   {"", "Pid: EA60", "Vid: 10C4", "VID, PID - succes"}},
        SearchCase{"UsbXpress",
                   0x10C4,
                   0xEA61,
                   std::nullopt,
                   0,
                   SearchResult::UsbXpress,
                   {"", "Pid: EA61", "Vid: 10C4", "VID, PID - succes"}},
        SearchCase{"VcpTextOtherIds",
                   0x1A2B,
                   0x00C3,
                   "Silicon Labs CP210x USB to UART Bridge",
                   0,
                   SearchResult::Vcp,
                   {"", "Pid: 00C3", "Vid: 1A2B", "Found unknown device"}},
        SearchCase{"CustomText", 0x10C4, 0xEA60, "usbxpress device", 0, SearchResult::Nothing, {}},
        SearchCase{"TwoBridges", 0x10C4, 0xEA61, std::nullopt, 1, SearchResult::Several, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceSteps, SwitchRewritesTheProductIdAndWaitsForTheBridgeToComeBack) {
    test::SimBoardBackend backend(sim::BridgeConfig::vcp());
    Device device(backend.usbXpress(), backend.manufacturing(), backend.clock());
    RecordingReport report;
    DeviceSteps steps(device, report);
    // The wait is measured on the manual clock, so the second that must pass costs the test no
    // real time.
    const auto before = backend.manualClock.now();
    EXPECT_TRUE(steps.switchDriverMode(BridgeMode::UsbXpress));
    EXPECT_EQ(report.lines, QStringList({"Change VID status: succes", "Reset Chip"}));
    // Asks the bridge what it stored, so a report line alone cannot make the test pass.
    EXPECT_EQ(backend.board.bridge().storedProductId(), CP210X_PID_USBXPRESS);
    EXPECT_GE(backend.manualClock.now() - before, std::chrono::milliseconds(1000));
}

TEST(DeviceSteps, IdentifyLeavesTheChipInItsBootloaderAndThePortClosed) {
    test::SimBoardBackend backend;
    Device device(backend.usbXpress(), backend.manufacturing(), backend.clock());
    RecordingReport report;
    DeviceSteps steps(device, report);
    ChipIdentity chip;
    ASSERT_EQ(steps.identify(chip), BootStatus::Ok);
    EXPECT_EQ(chip.chipId, 0x0410);
    EXPECT_TRUE(chip.programmed);
    EXPECT_EQ(report.lines, QStringList({"", "Conected", "Read Mem OK", "Firmware version: 3.7"}));
    EXPECT_EQ(backend.board.chip().running(), sim::SimulatedChip::Running::Bootloader);
    // The port is closed although the chip stays in its bootloader, so a later step has to call
    // openPort() but finds the bootloader still running.
    EXPECT_FALSE(backend.board.bridge().usbXpressOpen());
}

struct WriteCase {
    const char* name;
    std::optional<int> refusedBlock; // the Write Memory the bootloader refuses
    bool stopped;                    // the window closed before the first block
    BootStatus status;
    // Counts whole blocks of 256 bytes: with block 2 refused, blocks 0 and 1 make 512.
    std::size_t written;
};

class DeviceStepsWrite : public testing::TestWithParam<WriteCase> {};

// What the station records of a unit that failed: what its flash took before.
TEST_P(DeviceStepsWrite, TellsTheBytesTheChipTookBeforeTheEnd) {
    const WriteCase& c = GetParam();
    test::SimBoardBackend backend;
    Device device(backend.usbXpress(), backend.manufacturing(), backend.clock());
    // Device gets just the address, so the flag must live as long as the steps run. In the stopped
    // case it is up from the start, yet identify() and erase() must still return Ok;
    // writeAndVerify() is the step that ends with Stopped.
    const std::atomic<bool> stopping{c.stopped};
    device.stopping = &stopping;
    RecordingReport report;
    DeviceSteps steps(device, report);
    ChipIdentity chip;
    ASSERT_EQ(steps.identify(chip), BootStatus::Ok);
    // Stage 2 is the data part of Write Memory, so the bootloader has already accepted the block's
    // address when it refuses.
    if (c.refusedBlock)
        backend.bootloader->injectFault(
            {sim::BootCommand::WriteMemory, sim::BootFault::Kind::Nack, *c.refusedBlock, 2});
    std::vector<std::uint8_t> data(1024);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const ImagePlacement placed =
        placeFirmwareImage(HexImage{{{0x08000000, data}}}, device.bootloader.flashRange());
    // Has to stop the test on failure, because the image is dereferenced below.
    ASSERT_TRUE(placed.image) << placed.error;
    // The bootloader is spoken to with even parity, unlike the controller firmware, which answers
    // at 8N1.
    ASSERT_TRUE(steps.openPort(MemoPage::Program, FRAMING_8E1));
    ASSERT_EQ(steps.erase(), BootStatus::Ok);
    // No count of whole blocks can be 99, so the cases that expect 0 prove that the step sets the
    // value even when the chip took nothing.
    std::size_t written = 99;
    EXPECT_EQ(steps.writeAndVerify(*placed.image, &written), c.status);
    EXPECT_EQ(written, c.written);
    std::vector<std::uint8_t> flash(data.size());
    backend.board.flash().read(0x08000000, flash);
    std::vector<std::uint8_t> expected = data;
    // Erased flash reads as 0xFF, so everything behind the accepted blocks must still be 0xFF.
    // This also shows that a refused block left no bytes behind.
    std::fill(expected.begin() + static_cast<std::ptrdiff_t>(c.written), expected.end(), 0xFF);
    EXPECT_EQ(flash, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, DeviceStepsWrite,
    testing::Values(WriteCase{"Whole", std::nullopt, false, BootStatus::Ok, 1024},
                    WriteCase{"FirstBlockRefused", 0, false, BootStatus::Nack, 0},
                    WriteCase{"ThirdBlockRefused", 2, false, BootStatus::Nack, 512},
                    WriteCase{"StoppedBeforeTheFirst", std::nullopt, true, BootStatus::Stopped, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kiv
