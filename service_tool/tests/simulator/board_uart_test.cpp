/*
 * Checks the serial side of the simulated board: which bytes the chip hears, how the modem lines
 * reset it and choose its program, and how long writes and reads take. Most tests install
 * recording programs that echo what they hear, send bytes through the port library, and compare
 * the wire log with the program's record. A successful write says only that the bridge sent the
 * bytes; whether the chip heard them is seen in the log's delivered flag.
 */
#include <gtest/gtest.h>

#include "board_fixture.h"

namespace kiv::sim {
namespace {

using namespace std::chrono_literals;
using testing::BoardTest;
using testing::RecordingProgram;

// Pairs the framing a program listens at with the line control set on the port; heard says whether
// the two match.
struct FramingCase {
    const char* name;
    Framing programFraming;
    std::uint16_t lineControl;
    bool heard;
};

class UartFraming : public BoardTest, public ::testing::WithParamInterface<FramingCase> {};

TEST_P(UartFraming, TheProgramHearsOnlyBytesAtItsOwnFraming) {
    const FramingCase& c = GetParam();
    RecordingProgram::Record record;
    board.installFirmware(std::make_unique<RecordingProgram>(c.programFraming, record));
    const SiHandle port = openPort(c.lineControl);

    EXPECT_EQ(write(port, {0x42}), BRIDGE_SUCCESS);

    const Framing line = framingOf(c.lineControl);
    // The sent byte is logged in both cases, with the port's framing, and heard decides its
    // delivered flag. An echo follows only if the program heard it, and carries the program's own
    // framing.
    std::vector<WireEntry> expected{{WireKind::ToChip, 0x42, line, c.heard}};
    if (c.heard)
        expected.push_back({WireKind::FromChip, 0x42, c.programFraming});
    EXPECT_EQ(board.wireLog().entries(), expected);
    EXPECT_EQ(drain(port), c.heard ? std::vector<std::uint8_t>{0x42} : std::vector<std::uint8_t>{});
    EXPECT_EQ(record.received.size(), c.heard ? 1u : 0u);
}

// In the line control word the high byte is the number of data bits, the next four bits the parity
// and the last four the stop bits. So 0x0820 is 8 data bits, even parity and one stop bit, while
// 0x0810 has odd parity and 0x0700 only 7 data bits.
INSTANTIATE_TEST_SUITE_P(
    Framings, UartFraming,
    ::testing::Values(FramingCase{"FirmwareAt8N1", Framing::Data8None1, 0x0800, true},
                      FramingCase{"FirmwareAt8E1", Framing::Data8None1, 0x0820, false},
                      FramingCase{"BootloaderAt8E1", Framing::Data8Even1, 0x0820, true},
                      FramingCase{"BootloaderAt8N1", Framing::Data8Even1, 0x0800, false},
                      FramingCase{"FirmwareAtSevenBits", Framing::Data8None1, 0x0700, false},
                      FramingCase{"BootloaderAtOddParity", Framing::Data8Even1, 0x0810, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The start counts cover only what happens after the reset is released; the firmware's start at
// power-up is added in the test.
struct BootCase {
    const char* name;
    bool rts;
    int bootloaderStarts;
    int firmwareStarts;
    SimulatedChip::Running running;
};

class ResetRelease : public BoardTest, public ::testing::WithParamInterface<BootCase> {};

TEST_P(ResetRelease, StartsTheProgramThatBootSelectChooses) {
    const BootCase& c = GetParam();
    RecordingProgram::Record bootloader;
    RecordingProgram::Record firmware;
    // Both programs are installed so that either could start, and each has its own record to show
    // which one did.
    board.installBootloader(std::make_unique<RecordingProgram>(Framing::Data8Even1, bootloader));
    board.installFirmware(std::make_unique<RecordingProgram>(Framing::Data8None1, firmware));
    ASSERT_EQ(firmware.starts, 1) << "powered up into the firmware";
    const SiHandle port = openPort(0x0820);
    UsbXpress& usb = board.usbXpress();

    // The third argument drives boot select and the fourth, at 1, holds the chip in reset. Nothing
    // runs until the reset is released.
    ASSERT_EQ(usb.SI_SetModemLines(port, 0, c.rts, 1, 0, 0, 0), BRIDGE_SUCCESS);
    EXPECT_EQ(board.chip().running(), SimulatedChip::Running::Nothing);
    // The write succeeds even now, because the bridge cannot tell that nobody is listening.
    EXPECT_EQ(write(port, {0x7F}), BRIDGE_SUCCESS);
    EXPECT_FALSE(board.wireLog().entries().back().delivered) << "a chip in reset hears nothing";

    // Only the reset line changes. Boot select keeps its level, since it decides at the release
    // which program starts.
    ASSERT_EQ(usb.SI_SetModemLines(port, 0, c.rts, 0, 0, 0, 0), BRIDGE_SUCCESS);
    EXPECT_EQ(board.chip().running(), c.running);
    EXPECT_EQ(bootloader.starts, c.bootloaderStarts);
    EXPECT_EQ(firmware.starts, 1 + c.firmwareStarts);

    std::uint8_t status = 0;
    ASSERT_EQ(usb.SI_GetModemStatus(port, status), BRIDGE_SUCCESS);
    // Bit 0x02 of the modem status reports RTS as it was last set.
    EXPECT_EQ(status, c.rts ? 0x02 : 0x00);
}

INSTANTIATE_TEST_SUITE_P(
    BootSelect, ResetRelease,
    ::testing::Values(BootCase{"RtsActive", true, 1, 0, SimulatedChip::Running::Bootloader},
                      BootCase{"RtsInactive", false, 0, 1, SimulatedChip::Running::Firmware}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardTest, AChipWithoutTheChosenProgramHearsNothing) {
    // Neither program was installed, so the byte goes out on the wire and is logged as not
    // delivered.
    const SiHandle port = openPort(0x0800);
    EXPECT_EQ(write(port, {0x01}), BRIDGE_SUCCESS);
    EXPECT_FALSE(board.wireLog().entries().front().delivered);
}

TEST_F(BoardTest, ABridgeWithNothingBehindItSendsIntoTheVoid) {
    RecordingProgram::Record record;
    board.installFirmware(std::make_unique<RecordingProgram>(Framing::Data8None1, record));
    board.addBridge(BridgeConfig::usbXpress());
    // Index 1 is the added bridge, which is not wired to the chip. Neither its bytes nor its reset
    // line may have any effect there.
    const SiHandle port = openPort(0x0800, 1);

    EXPECT_EQ(write(port, {0x01}), BRIDGE_SUCCESS);
    EXPECT_TRUE(record.received.empty());
    EXPECT_EQ(board.usbXpress().SI_SetModemLines(port, 0, 0, 1, 0, 0, 0), BRIDGE_SUCCESS);
    EXPECT_FALSE(board.chip().inReset());
}

// A write of a number of bytes at given port settings, with the exact time it should add to the
// manual clock.
struct TimingCase {
    const char* name;
    bool lineTiming;
    std::uint16_t lineControl;
    std::int32_t baud;
    std::size_t bytes;
    std::chrono::microseconds expected;
};

class LineTiming : public BoardTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(LineTiming, AWriteCostsTheUsbLatencyAndTheCharactersOnTheLine) {
    const TimingCase& c = GetParam();
    board.setLineTiming(c.lineTiming);
    const SiHandle port = openPort(c.lineControl);
    ASSERT_EQ(board.usbXpress().SI_SetBaudRate(port, c.baud), BRIDGE_SUCCESS);

    // Measured after the port is set up, so only the write counts. The manual clock moves only by
    // simulated costs, which allows an exact comparison.
    const auto before = clock.now();
    ASSERT_EQ(write(port, std::vector<std::uint8_t>(c.bytes, 0x55)), BRIDGE_SUCCESS);
    EXPECT_EQ(clock.now() - before, c.expected);
}

// With timing on, each write costs a fixed 1000 us plus the line time, cut to whole microseconds.
// For 10 characters at 8E1 that is 1000 + 2864 = 3864 us. One byte at 115200 baud is 10 bits, or
// 86.8 us, which gives 1086 us.
INSTANTIATE_TEST_SUITE_P(
    Settings, LineTiming,
    ::testing::Values(TimingCase{"OffByDefault", false, 0x0820, 38400, 10, 0us},
                      // 10 characters of 11 bits at 38400 baud: 2864 us
                      TimingCase{"EightEvenOne", true, 0x0820, 38400, 10, 3864us},
                      // 10 characters of 10 bits: 2604 us
                      TimingCase{"EightNoneOne", true, 0x0800, 38400, 10, 3604us},
                      TimingCase{"OneByteAt115200", true, 0x0800, 115200, 1, 1086us}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardTest, ReadsWaitTheConfiguredTimeoutForMissingBytes) {
    RecordingProgram::Record record;
    board.installFirmware(std::make_unique<RecordingProgram>(Framing::Data8None1, record));
    const SiHandle port = openPort(0x0800);
    ASSERT_EQ(board.usbXpress().SI_SetTimeouts(100, 250), BRIDGE_SUCCESS);
    write(port, {0x01, 0x02});

    // Three bytes are asked for but only two echoes are waiting. The read runs to its timeout, yet
    // still hands over those two and counts them, so a timed-out read can carry data.
    std::vector<std::uint8_t> buffer(3);
    std::uint32_t count = 0;
    const auto before = clock.now();
    EXPECT_EQ(board.usbXpress().SI_Read(port, buffer, count), BRIDGE_READ_TIMED_OUT);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(clock.now() - before, 250ms);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + 2),
              (std::vector<std::uint8_t>{0x01, 0x02}));
}

// Each rejected case has one bad value, either the framing or the baud rate, so the other setting
// cannot be the cause.
struct SettingCase {
    const char* name;
    std::uint16_t lineControl;
    std::int32_t baud;
    std::uint8_t status;
};

class PortSettings : public BoardTest, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(PortSettings, RejectsImpossibleFramingsAndBaudRates) {
    SiHandle port = 0;
    // The port is opened by hand because openPort expects its line control to be accepted.
    ASSERT_EQ(board.usbXpress().SI_Open(0, port), BRIDGE_SUCCESS);
    const std::uint8_t framing = board.usbXpress().SI_SetLineControl(port, GetParam().lineControl);
    const std::uint8_t baud = board.usbXpress().SI_SetBaudRate(port, GetParam().baud);
    // Both calls are made in every case and folded into one result: success if both succeeded,
    // otherwise BRIDGE_INVALID_PARAMETER, whatever code the failing call gave.
    EXPECT_EQ(framing == BRIDGE_SUCCESS && baud == BRIDGE_SUCCESS ? BRIDGE_SUCCESS
                                                                  : BRIDGE_INVALID_PARAMETER,
              GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, PortSettings,
    ::testing::Values(SettingCase{"Bootloader", 0x0820, 38400, BRIDGE_SUCCESS},
                      SettingCase{"NineDataBits", 0x0900, 38400, BRIDGE_INVALID_PARAMETER},
                      SettingCase{"UnknownParity", 0x0850, 38400, BRIDGE_INVALID_PARAMETER},
                      SettingCase{"ZeroBaud", 0x0800, 0, BRIDGE_INVALID_PARAMETER},
                      SettingCase{"NegativeBaud", 0x0800, -9600, BRIDGE_INVALID_PARAMETER}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardTest, StandAloneTrafficReachesTheChipAndTheLog) {
    RecordingProgram::Record record;
    board.installBootloader(std::make_unique<RecordingProgram>(Framing::Data8Even1, record));
    // The first argument is reset and the second boot select. Holding and then releasing reset
    // with boot select on starts the bootloader without any port being open.
    board.setChipLines(true, true);
    board.setChipLines(false, true);
    ASSERT_EQ(record.starts, 1);

    const std::vector<std::uint8_t> bytes{0x7F, 0x00};
    // sendToChip returns the chip's answer, here the echo. At the wrong framing the answer is
    // empty, but the bytes still count as sent, so the log holds them twice and the echo once.
    EXPECT_EQ(board.sendToChip(bytes, Framing::Data8Even1), bytes);
    EXPECT_TRUE(board.sendToChip(bytes, Framing::Data8None1).empty());
    EXPECT_EQ(board.wireLog().sentBytes(), (std::vector<std::uint8_t>{0x7F, 0x00, 0x7F, 0x00}));
    EXPECT_EQ(board.wireLog().receivedBytes(), bytes);
}

} // namespace
} // namespace kiv::sim
