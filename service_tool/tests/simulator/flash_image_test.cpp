/*
 * Checks which address ranges a FlashImage accepts and what an erase leaves behind. The
 * table-driven test asks contains, write and read about the same range and expects all three to
 * agree. gtest builds a new fixture for each row, so no row sees bytes written by another.
 */
#include <gtest/gtest.h>

#include <vector>

#include "simulator/flash_image.h"

namespace kiv::sim {
namespace {

struct RangeCase {
    const char* name;
    std::uint32_t address;
    std::size_t length;
    bool inside;
};

class FlashRanges : public ::testing::TestWithParam<RangeCase> {
protected:
    FlashImage flash{0x08000000, 0x400};
};

TEST_P(FlashRanges, ReadAndWriteOnlyInsideTheFlash) {
    const RangeCase& c = GetParam();
    // 0xA5 differs from the erased 0xFF and from the zeros in the read buffer, so a write or read
    // that reports success without copying is noticed.
    const std::vector<std::uint8_t> data(c.length, 0xA5);
    std::vector<std::uint8_t> back(c.length, 0);

    EXPECT_EQ(flash.contains(c.address, c.length), c.inside);
    EXPECT_EQ(flash.write(c.address, data), c.inside);
    EXPECT_EQ(flash.read(c.address, back), c.inside);
    if (c.inside)
        EXPECT_EQ(back, data);
    else
        for (const std::uint8_t byte : flash.bytes())
            ASSERT_EQ(byte, 0xFF) << "a refused write touches nothing";
}

// The 0x400 bytes end just before 0x08000400. RunsPastTheEnd reaches 0x080003F0 + 17 = 0x08000401,
// one byte too far. AddressWrapsAround sums to 0x10 in 32 bits, so a check that compared the
// wrapped end would let it through.
INSTANTIATE_TEST_SUITE_P(Ranges, FlashRanges,
                         ::testing::Values(RangeCase{"Start", 0x08000000, 16, true},
                                           RangeCase{"WholeFlash", 0x08000000, 0x400, true},
                                           RangeCase{"LastByte", 0x080003FF, 1, true},
                                           RangeCase{"BeforeStart", 0x07FFFFFF, 2, false},
                                           RangeCase{"RunsPastTheEnd", 0x080003F0, 17, false},
                                           RangeCase{"PastTheEnd", 0x08000400, 1, false},
                                           RangeCase{"AddressWrapsAround", 0xFFFFFFF0, 0x20,
                                                     false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FlashImage, EraseReturnsEveryByteToFF) {
    FlashImage flash;
    const std::vector<std::uint8_t> data{0x00, 0x01};
    ASSERT_TRUE(flash.write(FlashImage::DEFAULT_BASE + 0x3C02, data));
    flash.erase();
    std::vector<std::uint8_t> back(2);
    ASSERT_TRUE(flash.read(FlashImage::DEFAULT_BASE + 0x3C02, back));
    EXPECT_EQ(back, (std::vector<std::uint8_t>{0xFF, 0xFF}));
    EXPECT_EQ(flash.end(), 0x08020000u);
}

} // namespace
} // namespace kiv::sim
