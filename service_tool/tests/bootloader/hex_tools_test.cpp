/*
 * Compares the HEX handling with tools that are in real use. One group has objcopy or srec_cat
 * make HEX files from random binaries, writes them to the simulated chip and compares the whole
 * flash. The other builds HEX text itself and checks that binaryImage() yields the same bytes as
 * objcopy, and that the padding is counted separately. A test is skipped when its tool is not
 * installed. Random data comes from fixed seeds, so a failure can be repeated.
 */
#include "boot_bench.h"
#include "hex_text.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace kiv {
namespace {

using test::BootBench;
using test::Bytes;

// A piece of firmware that a tool places at `offset` (relative to address 0).
struct Piece {
    std::size_t size;
    std::uint32_t offset;
};

struct ToolCase {
    const char* name;
    const char* tool;
    std::vector<Piece> pieces;
    // Arguments after the inputs: %1 is the output file. Inputs go in as "pieceN.bin".
    QStringList (*arguments)(const QStringList& inputs, const std::vector<Piece>& pieces,
                             const QString& output);
    std::uint32_t placedAt; // where the tool's address 0 ends up in flash
};

// objcopy gives a raw binary the start address 0, so a shift is passed only when the data should
// lie elsewhere.
QStringList objcopyArgs(std::uint32_t change, const QStringList& inputs, const QString& output) {
    QStringList args{"-I", "binary", "-O", "ihex"};
    if (change != 0)
        args << "--change-addresses" << QString("0x%1").arg(change, 0, 16);
    return args << inputs.front() << output;
}

QStringList srecArgs(const QStringList& inputs, const std::vector<Piece>& pieces,
                     const QString& output, QStringList outputOptions) {
    QStringList args;
    // The format and offset options apply to the input file named before them, so they are
    // repeated for each piece.
    for (qsizetype i = 0; i < inputs.size(); ++i)
        args << inputs[i] << "-binary"
             << "-offset" << QString("0x%1").arg(pieces[i].offset, 0, 16);
    return args << "-o" << output << "-intel" << outputOptions;
}

// The same size and seed give the same bytes on every run.
Bytes randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (std::uint8_t& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

class ImagesFromOtherTools : public testing::TestWithParam<ToolCase> {};

TEST_P(ImagesFromOtherTools, AreWrittenWhereTheyBelong) {
    const ToolCase& c = GetParam();
    const QString tool = QStandardPaths::findExecutable(c.tool);
    if (tool.isEmpty())
        GTEST_SKIP() << c.tool << " is not installed (scripts/setup installs it)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    BootBench bench;
    // Starts as an erased flash, so the final comparison also catches bytes written into gaps or
    // past the pieces.
    Bytes expected(bench.board.flash().size(), 0xFF);
    QStringList inputs;
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
        // A different seed for each piece makes pieces that changed places show up as a
        // difference.
        const Bytes data = randomBytes(c.pieces[i].size, static_cast<unsigned>(i + 1));
        const QString path = dir.filePath(QString("piece%1.bin").arg(i));
        // The file object ends with each pass of the loop, which flushes and closes the file
        // before the tool reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(data.data()), static_cast<qint64>(data.size()));
        inputs << path;
        // Turns the tool's address into an index into the flash. A piece at 0x08004100 with
        // placedAt 0 goes to 0x4100; a piece at 0x8000 with placedAt 0x08000000 goes to 0x8000.
        std::copy(data.begin(), data.end(),
                  expected.begin() + (c.placedAt + c.pieces[i].offset - 0x08000000));
    }
    const QString output = dir.filePath("image.hex");
    QProcess process;
    process.start(tool, c.arguments(inputs, c.pieces, output));
    // Also false when the tool could not be started or takes longer than a minute, so the exit
    // code is looked at only after a completed run.
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    ASSERT_TRUE(bench.identify());
    FirmwareImage image;
    std::string error;
    ASSERT_TRUE(bench.client.readImage(output.toStdString(), image, error)) << error;
    // The erase has to come before the write, since programming cannot turn zero bits back to one.
    ASSERT_TRUE(ok(bench.client.erase(true)));
    EXPECT_TRUE(ok(bench.client.writeImage(image, {})));
    EXPECT_EQ(bench.flash(0x08000000, expected.size()), expected);
}

// The cases vary where the image is linked, how long the records are and how they are addressed.
// Images linked at 0 have to be moved to the flash start, while those linked at 0x08000000 stay
// where they are. The three bytes at 0x0801FFF0 lie in the last 16 bytes of a 128 KB flash.
INSTANTIATE_TEST_SUITE_P(
    Tools, ImagesFromOtherTools,
    testing::Values(
        // Past 64 KB, so an extended-address record sits in the middle of the data.
        ToolCase{"ObjcopyAtFlashStart",
                 "objcopy",
                 {{70000, 0x08000000}},
                 [](const QStringList& in, const std::vector<Piece>&, const QString& out) {
                     return objcopyArgs(0x08000000, in, out);
                 },
                 0},
        ToolCase{"ObjcopyLinkedAtZero",
                 "objcopy",
                 {{5000, 0}},
                 [](const QStringList& in, const std::vector<Piece>&, const QString& out) {
                     return objcopyArgs(0, in, out);
                 },
                 0x08000000},
        ToolCase{"SrecCatThirtyTwoByteRecords",
                 "srec_cat",
                 {{70001, 0x08000000}},
                 [](const QStringList& in, const std::vector<Piece>& p, const QString& out) {
                     return srecArgs(in, p, out, {"-output_block_size=32"});
                 },
                 0},
        ToolCase{"SrecCatWithGaps",
                 "srec_cat",
                 {{1000, 0x08000000}, {300, 0x08004100}, {3, 0x0801FFF0}},
                 [](const QStringList& in, const std::vector<Piece>& p, const QString& out) {
                     return srecArgs(in, p, out, {});
                 },
                 0},
        ToolCase{"SrecCatSixteenBitAddresses",
                 "srec_cat",
                 {{4096, 0}, {100, 0x8000}},
                 [](const QStringList& in, const std::vector<Piece>& p, const QString& out) {
                     return srecArgs(in, p, out, {"-address-length=2"});
                 },
                 0x08000000}),
    [](const auto& info) { return std::string(info.param.name); });

// A HEX file of data pieces: each at its address, in records of 16 bytes.
struct BinaryCase {
    const char* name;
    std::string base; // the extended-address record in front, if any
    std::vector<std::pair<std::uint16_t, std::size_t>> pieces; // address, size
    std::size_t padding; // 0xFF the chip needs after the data for whole words
};

std::string hexText(const BinaryCase& c) {
    std::string text = c.base;
    for (const auto& [address, size] : c.pieces) {
        // The piece's address serves as the seed, so pieces at different addresses hold different
        // data.
        const Bytes data = randomBytes(size, address);
        // The last record of a piece is cut at its end: 100 bytes give six records of 16 and one
        // of 4.
        for (std::size_t offset = 0; offset < size; offset += 16)
            text += test::hexData(
                static_cast<std::uint16_t>(address + offset),
                Bytes(data.begin() + static_cast<std::ptrdiff_t>(offset),
                      data.begin() + static_cast<std::ptrdiff_t>(std::min(size, offset + 16))));
    }
    return text + test::kHexEnd;
}

class BinaryImageOfAFile : public testing::TestWithParam<BinaryCase> {};

TEST_P(BinaryImageOfAFile, IsWhatObjcopyMakesOfItAndThePaddingIsCountedApart) {
    const QString objcopy = QStandardPaths::findExecutable("objcopy");
    if (objcopy.isEmpty())
        GTEST_SKIP() << "objcopy is not installed (scripts/setup installs it)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string text = hexText(GetParam());
    QFile file(dir.filePath("image.hex"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
    // Closing flushes the text to disk; objcopy would otherwise find an incomplete file.
    file.close();
    QProcess process;
    // Gaps are filled with 0xFF, the value of erased flash; objcopy's own default is zero, which
    // would not match binaryImage().
    process.start(objcopy, {"-I", "ihex", "-O", "binary", "--gap-fill", "0xff", file.fileName(),
                            dir.filePath("image.bin")});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QFile binary(dir.filePath("image.bin"));
    ASSERT_TRUE(binary.open(QIODevice::ReadOnly));
    const QByteArray peer = binary.readAll();

    const HexReadResult hex = parseIntelHex(text);
    ASSERT_TRUE(hex.ok()) << describeHexError(hex.error);
    const Bytes ours = binaryImage(*hex.image);
    // Compared before placement, so this covers the file's own bytes without the padding added for
    // the chip.
    EXPECT_EQ(
        QByteArray(reinterpret_cast<const char*>(ours.data()), static_cast<qsizetype>(ours.size())),
        peer);
    // The range ends at the first address past the flash, which makes it 128 KB.
    const ImagePlacement placed = placeFirmwareImage(*hex.image, {0x08000000, 0x08020000});
    ASSERT_TRUE(placed.image) << placed.error;
    EXPECT_EQ(placed.image->paddingBytes, GetParam().padding);
}

// Padding completes the last four-byte word: 4094 needs 2 bytes, 50 needs 2 and 61 needs 3. In the
// gap case 100 is already whole and 30 needs 2; the gap itself does not count as padding.
INSTANTIATE_TEST_SUITE_P(
    Files, BinaryImageOfAFile,
    testing::Values(
        BinaryCase{"WholeWords", test::hexLinearBase(0x0800), {{0, 4096}}, 0},
        BinaryCase{"EndNotOnAWord", test::hexLinearBase(0x0800), {{0, 4094}}, 2},
        BinaryCase{"GapBetweenPieces", test::hexLinearBase(0x0800), {{0, 100}, {0x400, 30}}, 2},
        BinaryCase{"LinkedAtZero", std::string(), {{0, 50}}, 2},
        // 0x1000 paragraphs: the data lies at 0x10000.
        BinaryCase{"SegmentAddress", test::hexRecord(0x02, 0, {0x10, 0x00}), {{0x20, 61}}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kiv
