/*
 * Runs the tool's own device classes against a board that sits behind a pseudo-terminal.
 * BoardOnPty starts from a list of options and gives the path of its tty; ToolOnPtyBoard makes a
 * back end for that path and connects. A test first checks that the path is not empty, connects at
 * the framing of the program running on the board, talks to it and closes the port. Covered are
 * identification, a complete firmware update and the round trip of the controller settings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backends/backends.h"
#include "board_on_pty.h"
#include "session/device.h"
#include "temp_folder.h"

namespace kiv {
namespace {

// The tool's class chain on the tty back end, talking to the board on a pty: the real tty
// code end to end. The chain's own waits run on a manual clock; the line is real.
class ToolOnPtyBoard {
public:
    // Members are constructed in the order of their declaration, not of this list. device_ works
    // with interfaces that belong to backend_, so backend_ has to stay declared before it, which
    // also makes it the last of the two to go.
    explicit ToolOnPtyBoard(const std::string& path)
        : backend_(makeBridgeBackend("tty:" + path)),
          device_(backend_->usbXpress(), backend_->manufacturing(), clock_) {}

    Device& device() { return device_; }

    // As the tool connects: select the one bridge, open it at the given framing.
    bool connect(std::uint16_t framing) {
        if (!device_.port.selectBridge())
            return false;
        // initPort replaces the busy state with open or closed, depending on its result. If the
        // state stayed busy, the next selectBridge would wait and give up.
        device_.port.state = CP_BUSY;
        return ok(device_.port.initPort(framing));
    }

private:
    ManualClock clock_;
    std::unique_ptr<BridgeBackend> backend_;
    Device device_;
};

struct IdentityCase {
    const char* name;
    // Given as text for the board's option; the client returns it as two bytes. "0x410" becomes
    // idHigh 0x04 and idLow 0x10, which is pidLow.
    const char* chipId;
    std::uint8_t pidLow;
    const char* version;
    std::uint8_t major;
    std::uint8_t minor;
};

class PtyBoardIdentity : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(PtyBoardIdentity, BootloaderGivesTheChipIdAndTheFirmwareVersionThroughTheTty) {
    const IdentityCase& c = GetParam();
    // Declared before the tool, so that the tool lets go of the tty before the board ends.
    test::BoardOnPty board({"--chip-id", c.chipId, "--firmware-version", c.version});
    ASSERT_FALSE(board.path().empty());
    ToolOnPtyBoard tool(board.path());
    // 8E1 is refused by the pty, the reset and boot lines too; the link works all the same.
    ASSERT_TRUE(tool.connect(FRAMING_8E1));
    BootloaderClient& chip = tool.device().bootloader;
    ASSERT_TRUE(ok(chip.getHeader()));
    EXPECT_EQ(chip.idHigh, 0x04);
    EXPECT_EQ(chip.idLow, c.pidLow);
    std::uint8_t versionBytes[80]{};
    ASSERT_TRUE(ok(chip.getMemory(0x08003C02, 80, versionBytes)));
    // The version is stored with the minor number first: "3.7" is expected as 7 in byte 0 and 3 in
    // byte 1.
    EXPECT_EQ(versionBytes[1], c.major);
    EXPECT_EQ(versionBytes[0], c.minor);
    EXPECT_EQ(tool.device().port.close(), PortStatus::Ok);
}

// A pty has no reset line: the bootloader of the first identification still listens when the
// window identifies the board again, and answers the new sync byte with a NACK.
TEST(PtyBoardBootloader, IsIdentifiedAgainWithoutAReset) {
    test::BoardOnPty board({});
    ASSERT_FALSE(board.path().empty());
    ToolOnPtyBoard tool(board.path());
    // The first round meets a fresh bootloader, the later two meet one that is already in step.
    // Closing at the end of a round is what lets the next connect select the bridge again.
    for (int identification = 0; identification < 3; ++identification) {
        ASSERT_TRUE(tool.connect(FRAMING_8E1));
        EXPECT_EQ(tool.device().bootloader.getHeader(), BootStatus::Ok) << identification;
        EXPECT_EQ(tool.device().port.close(), PortStatus::Ok);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boards, PtyBoardIdentity,
    ::testing::Values(IdentityCase{"MediumDensity", "0x410", 0x10, "3.7", 3, 7},
                      IdentityCase{"HighDensity", "0x414", 0x14, "12.0", 12, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds one line of an Intel HEX file: length, address with the high byte first, type, data and
// checksum. The length field is one byte, so data must not exceed 255 bytes.
std::string hexRecord(std::uint8_t type, std::uint16_t address,
                      const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(data.size()),
                                    static_cast<std::uint8_t>(address >> 8),
                                    static_cast<std::uint8_t>(address), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    std::uint8_t sum = 0;
    for (const std::uint8_t byte : bytes)
        sum = static_cast<std::uint8_t>(sum + byte);
    // The checksum makes the whole record add up to 0 modulo 256. For the bytes 02 00 00 04 08 00
    // the sum is 0x0E, so 0xF2 follows and the line is :020000040800F2.
    bytes.push_back(static_cast<std::uint8_t>(-sum));
    std::string line = ":";
    for (const std::uint8_t byte : bytes) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", byte);
        line += digits;
    }
    return line + "\n";
}

// An image at the start of flash, 16 bytes a record.
std::string hexImage(const std::vector<std::uint8_t>& image) {
    // A type 04 record supplies the upper 16 bits of the addresses after it, here 0x0800 for
    // 0x08000000. It is written once, so an image must not be longer than 64 KiB, or the 16-bit
    // offsets below would wrap around.
    std::string text = hexRecord(0x04, 0, {0x08, 0x00});
    for (std::size_t offset = 0; offset < image.size(); offset += 16) {
        // The last record may be shorter. An image of 3000 bytes gives 187 full records and one of
        // 8 bytes at offset 2992.
        const auto end = image.begin() + std::min(offset + 16, image.size());
        text += hexRecord(0x00, static_cast<std::uint16_t>(offset),
                          std::vector<std::uint8_t>(image.begin() + offset, end));
    }
    return text + ":00000001FF\n";
}

TEST(PtyBoardFirmware, FullUpdateThroughTheTtyLandsInTheBoardsFlash) {
    test::TempFolder folder;
    std::vector<std::uint8_t> image(3000);
    // The pattern starts 5, 36, 67 and repeats only after 256 bytes, so a record that lands a few
    // places off would not match.
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 31 + 5);
    const auto hexFile = folder.path() / "firmware.hex";
    test::writeFile(hexFile, hexImage(image));
    const auto flashFile = folder.path() / "flash.bin";

    test::BoardOnPty board({"--flash-out", flashFile.string()});
    ASSERT_FALSE(board.path().empty());
    {
        // The scope ends the tool, and with it the use of the tty, before the board is stopped.
        ToolOnPtyBoard tool(board.path());
        ASSERT_TRUE(tool.connect(FRAMING_8E1));
        ASSERT_TRUE(ok(tool.device().bootloader.getHeader()));
        std::vector<std::string> memo;
        WriteEvents events;
        events.memo = [&memo](const std::string& line) { memo.push_back(line); };
        EXPECT_TRUE(ok(tool.device().bootloader.writeFromFile(hexFile.string(), events)));
        EXPECT_NE(std::find(memo.begin(), memo.end(), "Verify OK"), memo.end());
        EXPECT_EQ(tool.device().port.close(), PortStatus::Ok);
    }
    // The flash file is read only after the board has stopped, since a running board may not have
    // written it yet.
    ASSERT_TRUE(board.stop());
    std::ifstream in(flashFile, std::ios::binary);
    const std::vector<std::uint8_t> flash{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    // The file may be longer than the image, so only the first 3000 bytes are compared. This check
    // keeps the iterators below in range.
    ASSERT_GE(flash.size(), image.size());
    EXPECT_EQ(std::vector<std::uint8_t>(flash.begin(), flash.begin() + image.size()), image);
}

TEST(PtyBoardFirmware, ConfigurationWrittenThroughTheTtyReadsBackUnchanged) {
    test::BoardOnPty board({"--firmware"});
    ASSERT_FALSE(board.path().empty());
    ToolOnPtyBoard tool(board.path());
    ASSERT_TRUE(tool.connect(FRAMING_8N1));
    ControllerClient& controller = tool.device().controller;
    // The lines a pty lacks: tolerated, the firmware already runs.
    tool.device().bootloader.disconnectChip();
    // Reading first fills the settings that the test doesn't touch with the board's own values, so
    // the write doesn't replace them with defaults.
    ASSERT_TRUE(ok(controller.readConfiguration()));

    // Pointers to members let one list serve both the filling and the later comparison.
    std::int32_t ControllerSettings::*const speeds[] = {
        &ControllerSettings::PWM_IN_0,  &ControllerSettings::PWM_IN_1,
        &ControllerSettings::PWM_IN_2,  &ControllerSettings::PWM_IN_3,
        &ControllerSettings::PWM_OUT_0, &ControllerSettings::PWM_OUT_1,
        &ControllerSettings::PWM_OUT_2, &ControllerSettings::PWM_OUT_3};
    std::int32_t value = 21;
    // The fields get 28, 35 and so on up to 77. As the eight values differ, two fields swapped on
    // the way would be noticed.
    for (const auto field : speeds)
        controller.settings.*field = value += 7;
    const ControllerSettings written = controller.settings;
    ASSERT_TRUE(ok(controller.writeConfiguration()));

    // Wipes the tool's copy, so the values compared below can only come from the second read.
    controller.settings = ControllerSettings{};
    ASSERT_TRUE(ok(controller.readConfiguration()));
    for (const auto field : speeds)
        EXPECT_EQ(controller.settings.*field, written.*field);
    EXPECT_EQ(tool.device().port.close(), PortStatus::Ok);
}

} // namespace
} // namespace kiv
