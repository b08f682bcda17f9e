/*
 * Runs a firmware update from an Intel HEX file on disk to the verified flash of the simulated
 * chip. The fixture identifies the chip first, because reading an image needs its flash range;
 * update() then reads and checks the file, erases, writes and verifies, stopping at the first
 * failure. Memo lines gather in memo_, the wire log shows which write commands went out, and the
 * simulated flash shows the result. A file that is refused must leave the flash as it was.
 */
#include "boot_bench.h"
#include "hex_text.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace kiv {
namespace {

using sim::BootCommand;
using sim::BootFault;
using test::BootBench;
using test::Bytes;
using test::countingBytes;
using test::hexData;
using test::kHexEnd;

class FirmwareUpdate : public testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on the
        // directory and the identified chip.
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(bench_.identify());
    }

    std::string writeFile(const std::string& name, const std::string& text) {
        const std::string path = dir_.filePath(QString::fromStdString(name)).toStdString();
        // Binary mode keeps the line ends as given. The unnamed stream is closed at the end of
        // this statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Reads and checks, erases, writes and verifies as the update does; memo lines collected.
    bool update(const std::string& path) {
        FirmwareImage image;
        std::string error;
        // The whole file is checked before the erase below, so a bad file costs nothing: its error
        // becomes the memo and the chip sees no command.
        if (!bench_.client.readImage(path, image, error)) {
            memo_.push_back(error);
            return false;
        }
        if (!ok(bench_.client.erase(true)))
            return false;
        WriteEvents events;
        events.memo = [this](const std::string& line) { memo_.push_back(line); };
        return ok(bench_.client.writeImage(image, events));
    }

    // Write Memory addresses and counts as they went over the wire, in order.
    std::vector<std::pair<std::uint32_t, std::size_t>> writeCommands() {
        std::vector<std::pair<std::uint32_t, std::size_t>> commands;
        const Bytes sent = bench_.sent();
        // A write frame is code pair, four address bytes, checksum, count, data, checksum, so the
        // count sits at i + 7. The loop bound leaves out a frame that broke off before its count.
        for (std::size_t i = 0; i + 7 < sent.size(); ++i) {
            if (sent[i] != 0x31 || sent[i + 1] != 0xCE)
                continue;
            const std::uint32_t address = std::uint32_t{sent[i + 2]} << 24 |
                                          std::uint32_t{sent[i + 3]} << 16 |
                                          std::uint32_t{sent[i + 4]} << 8 | sent[i + 5];
            const std::size_t length = std::size_t{sent[i + 7]} + 1;
            commands.emplace_back(address, length);
            // Jumps to the frame's last byte, and the loop's ++i moves past it. For 256 data bytes
            // that is 264 + 1 = 265. Skipping the data keeps a 31 CE inside it from passing for a
            // command.
            i += 7 + length + 1;
        }
        return commands;
    }

    QTemporaryDir dir_;
    BootBench bench_;
    std::vector<std::string> memo_;
};

// Splits data into HEX data records, the last one shorter if need be. Record addresses have 16
// bits and no base record is added, so data past 64 KB would wrap round.
std::string recordsOf(const Bytes& data, std::uint16_t address = 0, std::size_t perRecord = 16) {
    std::string text;
    for (std::size_t at = 0; at < data.size(); at += perRecord) {
        const std::size_t n = std::min(perRecord, data.size() - at);
        text += hexData(static_cast<std::uint16_t>(address + at),
                        Bytes(data.begin() + static_cast<std::ptrdiff_t>(at),
                              data.begin() + static_cast<std::ptrdiff_t>(at + n)));
    }
    return text;
}

TEST_F(FirmwareUpdate, WritesAndVerifiesFortyRecordsByteForByte) {
    const Bytes firmware = countingBytes(640, 7);
    const std::string path =
        writeFile("fw.hex", test::hexLinearBase(0x0800) + recordsOf(firmware) + kHexEnd);
    bench_.board.wireLog().clear();

    EXPECT_TRUE(update(path));
    EXPECT_EQ(memo_, std::vector<std::string>{"Verify OK"});
    EXPECT_EQ(bench_.flash(0x08000000, 640), firmware);
    // 0x280 is 640, the first byte after the image; the area behind it must still be erased.
    EXPECT_EQ(bench_.flash(0x08000280, 16), Bytes(16, 0xFF));
    // Forty records of 16 bytes are joined into blocks of up to 256: 640 = 256 + 256 + 128.
    const std::vector<std::pair<std::uint32_t, std::size_t>> expected{
        {0x08000000, 256}, {0x08000100, 256}, {0x08000200, 128}};
    EXPECT_EQ(writeCommands(), expected);
}

TEST_F(FirmwareUpdate, ImageStartingWithDataKeepsItsFirstRecord) {
    const std::string path =
        writeFile("fw.hex", hexData(0x0000, {0xA1, 0xA2, 0xA3, 0xA4}) + kHexEnd);
    EXPECT_TRUE(update(path));
    EXPECT_EQ(bench_.flash(0x08000000, 4), (Bytes{0xA1, 0xA2, 0xA3, 0xA4}));
}

TEST_F(FirmwareUpdate, NackOnABlockFailsWithoutVerifying) {
    // Occurrence 1 is the second write command and stage 2 its data block, so the first 256 bytes
    // get through and the block at 0x08000100 is refused. Both commands appear on the wire, but no
    // third one does.
    bench_.bootloader->injectFault({BootCommand::WriteMemory, BootFault::Kind::Nack, 1, 2});
    const std::string path = writeFile("fw.hex", recordsOf(countingBytes(640)) + kHexEnd);
    bench_.board.wireLog().clear();

    EXPECT_FALSE(update(path));
    EXPECT_EQ(memo_, std::vector<std::string>{"Write error at 0x08000100"});
    EXPECT_EQ(writeCommands().size(), 2u);
    EXPECT_EQ(bench_.flash(0x08000100, 256), Bytes(256, 0xFF));
}

TEST_F(FirmwareUpdate, DifferenceOnReadBackFailsTheVerdict) {
    const std::string path = writeFile("fw.hex", recordsOf(countingBytes(32)) + kHexEnd);
    FirmwareImage image;
    std::string error;
    ASSERT_TRUE(bench_.client.readImage(path, image, error)) << error;
    // Not erased: a programmed cell keeps its zero bits, as on the real flash.
    bench_.board.flash().write(0x08000011, Bytes{0x00});

    WriteEvents events;
    events.memo = [this](const std::string& line) { memo_.push_back(line); };
    EXPECT_EQ(bench_.client.writeImage(image, events), BootStatus::Mismatch);
    EXPECT_EQ(memo_, std::vector<std::string>{"Verify error at 0x08000011"});
}

// An empty text means that no file is written at all, which makes the path point at nothing.
struct DamagedCase {
    const char* name;
    std::string text;
    const char* memo;
};

class FirmwareUpdateRefuses : public FirmwareUpdate,
                              public testing::WithParamInterface<DamagedCase> {};

TEST_P(FirmwareUpdateRefuses, BeforeErasingAndSaysWhy) {
    const Bytes old = countingBytes(64, 0x30);
    bench_.board.flash().write(0x08000000, old);
    const std::string path = GetParam().text.empty() ? dir_.filePath("missing.hex").toStdString()
                                                     : writeFile("fw.hex", GetParam().text);
    bench_.board.wireLog().clear();

    EXPECT_FALSE(update(path));
    EXPECT_EQ(memo_, std::vector<std::string>{GetParam().memo});
    // Nothing may have gone to the chip, not even the erase command; that is what protects the old
    // firmware.
    EXPECT_TRUE(bench_.sent().empty());
    EXPECT_EQ(bench_.flash(0x08000000, 64), old);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FirmwareUpdateRefuses,
    testing::Values(
        DamagedCase{"DamagedLine", recordsOf(countingBytes(32)) + ":10002000FF\n" + kHexEnd,
                    "Firmware file error: line 3: byte count does not match the record length"},
        DamagedCase{"BadChecksum",
                    recordsOf(countingBytes(16)) + test::hexRecord(0, 0x10, {1, 2}, 5) + kHexEnd,
                    "Firmware file error: line 2: checksum mismatch"},
        DamagedCase{"Truncated", recordsOf(countingBytes(48)),
                    "Firmware file error: no end-of-file record"},
        DamagedCase{"OutsideFlash",
                    test::hexLinearBase(0x0802) + hexData(0, {1, 2, 3, 4}) + kHexEnd,
                    "Firmware file error: data at 0x08020000 lies outside the flash (0x08000000 "
                    "to 0x0801FFFF)"},
        DamagedCase{"Missing", "", "Firmware file error: cannot open the file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FirmwareUpdateUnknownChip, IsRefused) {
    BootBench bench({.chipId = 0x413});
    ASSERT_TRUE(bench.identify());
    QTemporaryDir dir;
    const std::string path = dir.filePath("fw.hex").toStdString();
    // The file itself is well formed, so the refusal can come only from the chip having no known
    // flash range.
    std::ofstream(path) << recordsOf(countingBytes(16)) << kHexEnd;
    FirmwareImage image;
    std::string error;
    EXPECT_FALSE(bench.client.readImage(path, image, error));
    EXPECT_EQ(error, "Firmware file error: the chip's flash layout is unknown");
}

} // namespace
} // namespace kiv
