/*
 * Feeds Intel HEX text to parseIntelHex and ready-made chunks to placeFirmwareImage, and pins down
 * the chunks, blocks and exact error texts that come back. The two stages are tested apart: the
 * reader tests stop at address-and-bytes chunks, and the placement tests start from chunks written
 * by hand, so a reader failure does not spread to them. Refusals and placements are tables whose
 * rows hold both the input and the expected outcome, with the row's name ending the test's name.
 * Single tests cover what needs its own setup, such as address records, line ends and a file that
 * cannot be opened.
 */
#include "bootloader/firmware_image.h"
#include "bootloader/intel_hex.h"
#include "hex_text.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

using test::countingBytes;
using test::hexData;
using test::hexLinearBase;
using test::hexRecord;
using test::kHexEnd;

struct BadHexCase {
    const char* name;
    std::string text;
    // Counts from 1. It is 0 when the fault belongs to the whole text, as with a missing
    // end-of-file record, and no single line can be blamed.
    int line;
    const char* reason;
};

class IntelHexRejects : public testing::TestWithParam<BadHexCase> {};

TEST_P(IntelHexRejects, NamesTheFirstBadLineAndWhy) {
    const BadHexCase& c = GetParam();
    const HexReadResult result = parseIntelHex(c.text);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error.line, c.line);
    EXPECT_EQ(result.error.reason, c.reason);
}

const std::string kGood = hexData(0, countingBytes(16));

// Each row should break one rule that is reached before any other. In CountLongerThanData the
// checksum EE fits the false count (08+01+02+03+04 = 0x12, and 0x100 - 0x12 = 0xEE), so only the
// length can give it away. MissingColon replaces the first nine characters of kGood (colon, count,
// address, type) with eight that lack the colon. TooShort has three bytes, while even an empty
// record needs five: count, two address bytes, type and checksum.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntelHexRejects,
    testing::Values(BadHexCase{"MissingColon", kGood + "10001000" + kGood.substr(9) + kHexEnd, 2,
                               "record does not start with ':'"},
                    BadHexCase{"WrongChecksum", kGood + hexRecord(0, 0x10, {1, 2, 3}, 1) + kHexEnd,
                               2, "checksum mismatch"},
                    BadHexCase{"NotAHexDigit", ":0400000001G20304F2\n" + kHexEnd, 1,
                               "not a hex digit"},
                    BadHexCase{"OddDigitCount", ":0400000001020304F\n" + kHexEnd, 1,
                               "odd number of hex digits"},
                    BadHexCase{"CountLongerThanData", ":0800000001020304EE\n" + kHexEnd, 1,
                               "byte count does not match the record length"},
                    BadHexCase{"TooShort", ":000000\n" + kHexEnd, 1, "record too short"},
                    BadHexCase{"UnknownType", kGood + kGood + hexRecord(0x06, 0, {}) + kHexEnd, 3,
                               "unknown record type"},
                    BadHexCase{"EndOfFileWithData", kGood + hexRecord(0x01, 0, {0}), 2,
                               "end-of-file record carries data"},
                    BadHexCase{"ShortExtendedAddress", hexRecord(0x04, 0, {0x08}) + kGood + kHexEnd,
                               1, "extended address record must hold 2 bytes"},
                    BadHexCase{"ShortStartAddress", kGood + hexRecord(0x05, 0, {0, 0}) + kHexEnd, 2,
                               "start address record must hold 4 bytes"},
                    BadHexCase{"TruncatedWithoutEnd", kGood + kGood, 0, "no end-of-file record"},
                    BadHexCase{"NoData", hexLinearBase(0x0800) + kHexEnd, 0, "no data records"},
                    BadHexCase{"Empty", "", 0, "no end-of-file record"}),
    [](const auto& info) { return std::string(info.param.name); });

// A type 04 record supplies the upper 16 address bits: 0x0800 and offset 0x3C00 give 0x08003C00.
// The type 02 record then replaces that base instead of adding to it: 0x1000 * 16 + 0x0004 =
// 0x00010004. Types 03 and 05 hold start addresses and must add no chunk. The chunks come back in
// file order here, although the second has the lower address.
TEST(IntelHexReader, AppliesExtendedAddressesAndSkipsStartRecords) {
    const std::string text = hexLinearBase(0x0800) + hexData(0x3C00, {1, 2, 3, 4}) +
                             hexRecord(0x02, 0, {0x10, 0x00}) + hexData(0x0004, {9}) +
                             hexRecord(0x03, 0, {0, 0, 0, 0}) +
                             hexRecord(0x05, 0, {0x08, 0, 0, 0}) + kHexEnd;
    const HexReadResult result = parseIntelHex(text);
    ASSERT_TRUE(result.ok()) << describeHexError(result.error);
    ASSERT_EQ(result.image->chunks.size(), 2u);
    EXPECT_EQ(result.image->chunks[0].address, 0x08003C00u);
    EXPECT_EQ(result.image->chunks[0].bytes, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(result.image->chunks[1].address, 0x00010004u);
}

// The second run starts at address 16 with value 16, so joining it to the first must equal
// countingBytes(48), while 0x100 stays a chunk of its own. When the line ends are widened, the
// inserted '\r' pushes '\n' to at + 1; searching on from at + 2 keeps the loop from finding the
// same '\n' forever.
TEST(IntelHexReader, JoinsAdjacentRecordsAndKeepsGaps) {
    std::string text = hexData(0x0000, countingBytes(16)) + hexData(0x0010, countingBytes(32, 16)) +
                       hexData(0x0100, {0xAA}) + kHexEnd;
    // Windows line ends, lower-case digits and trailing blank lines are all fine.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
        text.insert(at, "\r");
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const HexReadResult result = parseIntelHex(text + "\r\n\r\n");
    ASSERT_TRUE(result.ok()) << describeHexError(result.error);
    ASSERT_EQ(result.image->chunks.size(), 2u);
    EXPECT_EQ(result.image->chunks[0].bytes, countingBytes(48));
    EXPECT_EQ(result.image->chunks[1].address, 0x100u);
}

TEST(IntelHexReader, ReportsAFileThatCannotBeOpened) {
    const HexReadResult result = readIntelHexFile("/nonexistent/dir/image.hex");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(describeHexError(result.error), "cannot open the file");
}

// The end is exclusive: 0x08020000 is the first address past these 128 KiB, and the error texts
// below name 0x0801FFFF as the last valid one.
constexpr FlashRange kFlash{0x08000000, 0x08020000};

struct Placed {
    std::uint32_t address;
    std::size_t length;
};

struct PlacementCase {
    const char* name;
    // Must not be empty, and the first chunk decides whether the test expects the whole image to
    // be moved, because the check reads chunks.front().
    std::vector<HexChunk> chunks;
    std::vector<Placed> blocks;
};

class FirmwarePlacement : public testing::TestWithParam<PlacementCase> {};

// Compares the block list first, then works out each byte again from the chunks. An image whose
// first chunk lies below the flash is expected to move up by kFlash.start as a whole, so data
// linked at 0 is looked up at 0x08000000.
TEST_P(FirmwarePlacement, CutsAlignedBlocksFilledWithErasedBytes) {
    const PlacementCase& c = GetParam();
    const ImagePlacement placed = placeFirmwareImage({c.chunks}, kFlash);
    ASSERT_TRUE(placed.image) << placed.error;
    ASSERT_EQ(placed.image->blocks.size(), c.blocks.size());
    for (std::size_t i = 0; i < c.blocks.size(); ++i) {
        const FlashBlock& block = placed.image->blocks[i];
        EXPECT_EQ(block.address, c.blocks[i].address) << "block " << i;
        EXPECT_EQ(block.bytes.size(), c.blocks[i].length) << "block " << i;
    }
    // Every defined byte sits where its chunk puts it; every other byte is 0xFF.
    const std::uint32_t shift = c.chunks.front().address < kFlash.start ? kFlash.start : 0;
    // Only addresses inside blocks are visited, so the sizes and addresses checked above are what
    // catch a dropped block.
    for (const FlashBlock& block : placed.image->blocks) {
        for (std::size_t i = 0; i < block.bytes.size(); ++i) {
            const std::uint32_t address = block.address + static_cast<std::uint32_t>(i);
            std::uint8_t expected = 0xFF;
            for (const HexChunk& chunk : c.chunks)
                if (address >= chunk.address + shift &&
                    address < chunk.address + shift + chunk.bytes.size())
                    expected = chunk.bytes[address - chunk.address - shift];
            ASSERT_EQ(block.bytes[i], expected) << std::hex << address;
        }
    }
}

// Blocks start on 256-byte boundaries and end at the last data byte, rounded up to a multiple of
// 4. Two bytes at 0x08003C02 therefore give a block at 0x08003C00 of length 4 that begins with two
// 0xFF bytes, and 0x20 bytes from 0x080000F0 end at 0x08000110, giving 256 and 0x10. A block with
// no data at all is left out, not written as 0xFF.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirmwarePlacement,
    testing::Values(PlacementCase{"FortyRecordsOfSixteen",
                                  {{0x08000000, countingBytes(640)}},
                                  {{0x08000000, 256}, {0x08000100, 256}, {0x08000200, 128}}},
                    PlacementCase{"ThirtyTwoRecordsMakeTwoBlocks",
                                  {{0x08000000, countingBytes(512)}},
                                  {{0x08000000, 256}, {0x08000100, 256}}},
                    PlacementCase{"ShortLastRecordMakesAShortLastBlock",
                                  {{0x08000000, countingBytes(260)}},
                                  {{0x08000000, 256}, {0x08000100, 4}}},
                    PlacementCase{"LinkedAtZeroMovesToFlashStart",
                                  {{0x00000000, countingBytes(300)}},
                                  {{0x08000000, 256}, {0x08000100, 44}}},
                    PlacementCase{"GapInsideABlockIsFilled",
                                  {{0x08000010, countingBytes(4)}, {0x08000040, countingBytes(8)}},
                                  {{0x08000000, 0x48}}},
                    PlacementCase{"BlockWithoutDataIsSkipped",
                                  {{0x08000000, countingBytes(16)}, {0x08003C02, {7, 3}}},
                                  {{0x08000000, 16}, {0x08003C00, 4}}},
                    PlacementCase{"ChunkAcrossABoundarySplits",
                                  {{0x080000F0, countingBytes(0x20)}},
                                  {{0x08000000, 256}, {0x08000100, 0x10}}},
                    PlacementCase{
                        "LengthRoundedUpToAWord", {{0x08000000, {1, 2, 3}}}, {{0x08000000, 4}}},
                    PlacementCase{"LastByteOfFlash", {{0x0801FFFF, {0x42}}}, {{0x0801FF00, 256}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    std::vector<HexChunk> chunks;
    // Held per case so that one row can pass an empty range, which is refused as an unknown
    // layout.
    FlashRange flash;
    const char* error;
};

class FirmwarePlacementRefuses : public testing::TestWithParam<RefusedCase> {};

TEST_P(FirmwarePlacementRefuses, SaysWhy) {
    const RefusedCase& c = GetParam();
    const ImagePlacement placed = placeFirmwareImage({c.chunks}, c.flash);
    EXPECT_FALSE(placed.image);
    EXPECT_EQ(placed.error, c.error);
}

// The address in the message is the first offending byte, not the chunk's start: 32 bytes from
// 0x0801FFF0 first leave the flash at 0x08020000. An image that mixes low and flash addresses is
// not moved, so its error names 0x00000000. One that lies wholly low is moved first, so 0x00020000
// is reported as 0x08020000.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirmwarePlacementRefuses,
    testing::Values(
        RefusedCase{"PastFlashEnd",
                    {{0x0801FFF0, countingBytes(32)}},
                    kFlash,
                    "data at 0x08020000 lies outside the flash (0x08000000 to 0x0801FFFF)"},
        RefusedCase{"PartlyBelowFlash",
                    {{0x00000000, {1}}, {0x08000000, {2}}},
                    kFlash,
                    "data at 0x00000000 lies outside the flash (0x08000000 to 0x0801FFFF)"},
        RefusedCase{"LinkedAtZeroButTooBig",
                    {{0x00000000, countingBytes(16)}, {0x00020000, {1}}},
                    kFlash,
                    "data at 0x08020000 lies outside the flash (0x08000000 to 0x0801FFFF)"},
        RefusedCase{"Overlapping",
                    {{0x08000000, countingBytes(16)}, {0x08000008, {1}}},
                    kFlash,
                    "data overlaps at 0x08000008"},
        RefusedCase{
            "UnknownChip", {{0x08000000, {1}}}, FlashRange{}, "the chip's flash layout is unknown"},
        RefusedCase{"Nothing", {}, kFlash, "the image holds no data"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kiv
