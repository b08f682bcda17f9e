/*
 * Drives the simulated controller firmware byte by byte, with no serial line in between, and
 * checks its replies, its stored settings and the readings that change with time. The fixture's
 * feed() is the way in for all bytes: read() and write() build their frames on top of it, and the
 * table of frames goes through it as well. Time passes when a test advances the manual clock given
 * to the firmware, so hours of running cost no real waiting.
 */
#include "simulator/controller_firmware.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace kiv::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

class FirmwareModel : public testing::Test {
protected:
    Bytes feed(const Bytes& bytes) {
        Bytes reply;
        for (std::uint8_t b : bytes)
            firmware_.receive(b, reply);
        return reply;
    }
    // Joins the two reply bytes high byte first, so 0x01 0xF4 reads as 500. A reply of another
    // length fails the test but still returns 0, which keeps the indexing in bounds and lets the
    // test go on.
    std::uint16_t read(std::uint8_t param) {
        const Bytes reply = feed({0xFF, 0x01, param});
        EXPECT_EQ(reply.size(), 2u);
        return reply.size() == 2 ? std::uint16_t(reply[0] << 8 | reply[1]) : 0;
    }
    void write(std::uint8_t param, std::uint16_t value) {
        EXPECT_TRUE(
            feed({0xFF, 0x00, param, std::uint8_t(value >> 8), std::uint8_t(value)}).empty());
    }

    ManualClock clock_;
    // Has to stay declared after clock_, which its constructor takes, because members are
    // initialised in the order of declaration.
    ControllerFirmware firmware_{clock_};
};

TEST_F(FirmwareModel, AnswersOnlyAtEightNoneOne) {
    EXPECT_EQ(firmware_.framing(), Framing::Data8None1);
}

struct FrameCase {
    std::string name;
    Bytes input;
    Bytes reply;
};

class FirmwareFrames : public FirmwareModel, public testing::WithParamInterface<FrameCase> {};

TEST_P(FirmwareFrames, RepliesAsTheFrameAsks) {
    EXPECT_EQ(feed(GetParam().input), GetParam().reply);
}

// The expected reply is what the whole input draws, so one case can write and read back. An
// unknown command ends its frame at once: after 0xFF 0x07, the next 0xFF already starts the read
// of 114.
INSTANTIATE_TEST_SUITE_P(
    Frames, FirmwareFrames,
    testing::Values(
        FrameCase{"VersionHighByteFirst", {0xFF, 0x01, 0xFF}, {0x02, 0x03}},
        FrameCase{"WriteIsSilentThenReadsBack",
                  {0xFF, 0x00, 16, 0x01, 0xF4, 0xFF, 0x01, 16},
                  {0x01, 0xF4}},
        FrameCase{"ValueBytesMayBeStartBytes",
                  {0xFF, 0x00, 130, 0xFF, 0xFF, 0xFF, 0x01, 130},
                  {0xFF, 0xFF}},
        FrameCase{"NoiseBeforeStartIsIgnored", {0x00, 0x12, 0x01, 0xFF, 0x01, 49}, {0x00, 0x01}},
        FrameCase{"RepeatedStartResynchronises", {0xFF, 0xFF, 0x01, 50}, {0x00, 0x00}},
        FrameCase{"UnknownCommandDropsTheFrame", {0xFF, 0x07, 0xFF, 0x01, 114}, {0x00, 60}},
        FrameCase{"StatusValuesCannotBeWritten",
                  {0xFF, 0x00, 0xFF, 0x12, 0x34, 0xFF, 0x01, 0xFF},
                  {0x02, 0x03}},
        FrameCase{"StoreAnswersTwoBytes", {0xFF, 0x01, 96}, {0x00, 0x01}}),
    [](const auto& info) { return info.param.name; });

TEST_F(FirmwareModel, OnlyStoredSettingsSurviveAReset) {
    write(16, 111);
    // Reading 96 performs the store. 16 is written before it and comes back as 111; 17 is written
    // after it and falls back to 400.
    feed({0xFF, 0x01, 96});
    write(17, 222);
    EXPECT_EQ(firmware_.storeCount(), 1);
    firmware_.start();
    EXPECT_EQ(read(16), 111);
    EXPECT_EQ(read(17), 400);
}

TEST_F(FirmwareModel, RunningTimeCountsThirtyPerHourAndResetsWithEightyFour) {
    // Two hours at 30 per hour turn 100 into 160; later, 4 minutes add 2 to the cleared count.
    write(83, 100);
    clock_.advance(2h);
    EXPECT_EQ(read(83), 160);
    write(84, 0);
    EXPECT_EQ(read(83), 0);
    clock_.advance(4min);
    EXPECT_EQ(read(83), 2);
}

TEST_F(FirmwareModel, TachometersFollowTheCommandedSpeed) {
    EXPECT_EQ(read(64), 0);
    clock_.advance(1s);
    // After one second the fans are still speeding up, so the reading lies strictly between
    // standstill and the final 40.
    const std::uint16_t spinning = read(64);
    EXPECT_GT(spinning, 0);
    EXPECT_LT(spinning, 40);
    clock_.advance(60s);
    EXPECT_EQ(read(64), 40); // step S1 at 40 % of full speed
    EXPECT_EQ(read(65), 38);

    write(144, 1); // calibration runs the fans at full speed
    clock_.advance(60s);
    EXPECT_EQ(read(64), 100);
    EXPECT_EQ(read(65), 94);
}

TEST_F(FirmwareModel, ReadingsArePlausible) {
    EXPECT_EQ(read(81), 41); // 21 degrees
    EXPECT_EQ(read(80), 1500);
    EXPECT_EQ(read(48), 1); // warmer than Temp Off: bypass open
    write(112, 25);
    EXPECT_EQ(read(48), 0);
}

TEST_F(FirmwareModel, FallsSilentAfterItsReplyBudget) {
    // The budget runs across replies: the first takes two of the three bytes, the second gets one,
    // the third none.
    firmware_.setFaults({.replyByteBudget = 3});
    EXPECT_EQ(feed({0xFF, 0x01, 0xFF}), (Bytes{0x02, 0x03}));
    EXPECT_EQ(feed({0xFF, 0x01, 49}), (Bytes{0x00}));
    EXPECT_TRUE(feed({0xFF, 0x01, 49}).empty());
    write(16, 5); // still listening
    firmware_.setFaults({});
    EXPECT_EQ(read(16), 5);
}

TEST_F(FirmwareModel, ShortRepliesLackTheLowByte) {
    firmware_.setFaults({.replyByteBudget = {}, .shortReplies = true});
    EXPECT_EQ(feed({0xFF, 0x01, 0xFF}), (Bytes{0x02}));
}

} // namespace
} // namespace kiv::sim
