/*
 * Tests the client that reads and writes controller parameters, down to the single bytes on the
 * wire. A call on controller_ goes through port_ to a simulated board, where the simulated
 * firmware answers; the tests then compare the wire log, the firmware's values and the client's
 * settings record. SetUp opens the port and clears the log, so the log holds only the traffic of
 * the test itself. Faults are set on the board to refuse single calls, or on the firmware to
 * shorten or withhold replies.
 */
#include "controller/config_file.h"
#include "controller/controller_client.h"
#include "controller/controller_parameters.h"
#include "simulator/controller_firmware.h"
#include "simulator/simulated_board.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kiv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The tool's controller object on a simulated board whose chip runs the controller firmware,
// with the port open at 8N1 and the wire log cleared.
class ControllerOnBoard : public testing::Test {
protected:
    void SetUp() override {
        auto program = std::make_unique<sim::ControllerFirmware>(clock_);
        // Taken before the move below, after which program is empty. The board owns the firmware;
        // this pointer only lets the tests look into it.
        firmware_ = program.get();
        board_.installFirmware(std::move(program));
        ASSERT_TRUE(port_.selectBridge());
        port_.state = CP_BUSY;
        ASSERT_TRUE(ok(port_.initPort(FRAMING_8N1)));
        // Must come last, so that bytes from opening the port cannot appear in sent() or
        // received().
        board_.wireLog().clear();
    }

    Bytes sent() const { return board_.wireLog().sentBytes(); }
    Bytes received() const { return board_.wireLog().receivedBytes(); }

    // The controller's order of a whole read and a whole write, spelled out here on purpose.
    static constexpr std::uint8_t READ_ORDER[29] = {255, 16, 17, 18,  19,  20,  21,  32,  33, 34,
                                                    35,  36, 37, 48,  49,  50,  64,  65,  83, 81,
                                                    80,  82, 85, 112, 128, 129, 130, 131, 114};
    // Differs from the read order in that 255, 48, 64, 65, 80, 81 and 82 are only read and 144 is
    // only written: 29 - 7 + 1 = 23.
    static constexpr std::uint8_t WRITE_ORDER[23] = {16,  17,  18,  19,  20,  21,  32, 33,
                                                     34,  35,  36,  37,  49,  50,  83, 85,
                                                     112, 128, 129, 130, 131, 144, 114};

    // Builds the expected bytes of the first count reads, three per request: 0xFF, 0x01 and the
    // parameter number. count may not exceed 29, the length of READ_ORDER.
    static Bytes readRequests(std::size_t count) {
        Bytes bytes;
        for (std::size_t i = 0; i < count; ++i)
            bytes.insert(bytes.end(), {0xFF, 0x01, READ_ORDER[i]});
        return bytes;
    }

    // A write frame has five bytes, with the value's high byte first: 1000 becomes 03 E8. The
    // casts keep only the low 16 bits.
    static void appendWrite(Bytes& bytes, std::uint8_t param, std::uint16_t value) {
        bytes.insert(bytes.end(),
                     {0xFF, 0x00, param, std::uint8_t(value >> 8), std::uint8_t(value)});
    }

    // Settings within the controller's 16-bit range, each one different.
    void fillWritableSettings() {
        // The settings get 107, 114, 121 and so on in write order. As no two are equal, swapped
        // parameters cannot go unnoticed.
        std::int32_t value = 100;
        for (const auto& param : CONFIG_WRITE_ORDER)
            controller_.settings.*param.field = value += 7;
    }

    // The order of these members matters: each one is built from those above it and destroyed
    // before them.
    ManualClock clock_;
    // Mutable so that the const helpers sent() and received() can reach the same wire log that
    // SetUp clears.
    mutable sim::SimulatedBoard board_{clock_};
    sim::ControllerFirmware* firmware_ = nullptr;
    BridgePort port_{board_.usbXpress(), board_.manufacturing(), clock_};
    ControllerClient controller_{port_};
};

TEST_F(ControllerOnBoard, StartsWithAnEmptyRecordAndNoTimeReset) {
    ControllerClient fresh{port_};
    EXPECT_FALSE(fresh.resetTime);
    EXPECT_EQ(fresh.settings, ControllerSettings{});
}

// One reply to a read: the value the firmware holds, the two bytes expected on the wire and the
// number the client must make of them.
struct ReadCase {
    std::string name;
    std::uint8_t param;
    std::uint16_t held; // by the controller
    Bytes reply;
    std::int32_t value;
};

class ParameterRead : public ControllerOnBoard, public testing::WithParamInterface<ReadCase> {};

TEST_P(ParameterRead, SendsTheRequestAndStoresTheUnsignedReply) {
    firmware_->setValue(GetParam().param, GetParam().held);
    // No unsigned 16-bit reply can give -5, so a value that was never stored is noticed.
    std::int32_t value = -5;
    ASSERT_TRUE(ok(controller_.getParam(GetParam().param, value)));
    EXPECT_EQ(sent(), (Bytes{0xFF, 0x01, GetParam().param}));
    EXPECT_EQ(received(), GetParam().reply);
    EXPECT_EQ(value, GetParam().value);
}

// The high byte counts 256 times: 12 34 gives 18 * 256 + 52 = 4660, and 01 07 gives 263. FF FF
// must give 65535, not -1, although the target is a signed 32-bit number.
INSTANTIATE_TEST_SUITE_P(
    Replies, ParameterRead,
    testing::Values(ReadCase{"AllOnesIsNotMinusOne", 130, 0xFFFF, {0xFF, 0xFF}, 65535},
                    ReadCase{"HighByteFirst", 16, 0x1234, {0x12, 0x34}, 4660},
                    ReadCase{"Zero", 50, 0, {0x00, 0x00}, 0},
                    ReadCase{"Version", 255, 0x0107, {0x01, 0x07}, 263}),
    [](const auto& info) { return info.param.name; });

TEST_F(ControllerOnBoard, StoreCommandSucceedsOnItsTwoByteAnswer) {
    std::int32_t value = 0;
    // The store command has the form of a read of parameter 96. Only its success matters, so the
    // returned value is not checked.
    ASSERT_TRUE(ok(controller_.getParam(PARAM_STORE_CONFIG, value)));
    EXPECT_EQ(sent(), (Bytes{0xFF, 0x01, 96}));
    EXPECT_EQ(received().size(), 2u);
    EXPECT_EQ(firmware_->storeCount(), 1);
}

struct ReplyFault {
    std::string name;
    sim::FirmwareFaults faults;
    std::size_t replyBytes;
};

class BrokenReply : public ControllerOnBoard, public testing::WithParamInterface<ReplyFault> {};

// Whether one byte or none arrives, the read must fail, leave the caller's value alone and send
// its request only once.
TEST_P(BrokenReply, FailsAndLeavesTheValue) {
    firmware_->setFaults(GetParam().faults);
    std::int32_t value = 77;
    EXPECT_FALSE(ok(controller_.getParam(16, value)));
    EXPECT_EQ(value, 77);
    EXPECT_EQ(sent(), (Bytes{0xFF, 0x01, 16}));
    EXPECT_EQ(received().size(), GetParam().replyBytes);
}

// The first row leaves the byte budget unset and shortens the reply to one byte; the second allows
// no reply bytes at all.
INSTANTIATE_TEST_SUITE_P(
    faults, BrokenReply,
    testing::Values(ReplyFault{"OneByteTooFew", {.replyByteBudget = {}, .shortReplies = true}, 1},
                    ReplyFault{"Silent", {.replyByteBudget = 0, .shortReplies = false}, 0}),
    [](const auto& info) { return info.param.name; });

// Only the low byte arriving would otherwise pass for a value made of one reply byte.
TEST_F(ControllerOnBoard, LostHighByteFailsTheRead) {
    // The reply's high byte comes first, so failing the next SI_Read call loses that one.
    board_.failNextCall(sim::SeamCall::SI_Read, BRIDGE_READ_TIMED_OUT);
    std::int32_t value = 77;
    EXPECT_FALSE(ok(controller_.getParam(255, value)));
    EXPECT_EQ(value, 77);
}

TEST_F(ControllerOnBoard, RefusedRequestByteFailsTheReadWithoutWaitingForAReply) {
    // Fails the first byte of the request, so nothing gets onto the wire and no reply can follow.
    board_.failNextCall(sim::SeamCall::SI_Write);
    std::int32_t value = 77;
    EXPECT_FALSE(ok(controller_.getParam(255, value)));
    EXPECT_EQ(value, 77);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(received().empty());
}

TEST_F(ControllerOnBoard, BootloaderFramingGetsNoAnswer) {
    // Opens the port again with even parity in place of the 8N1 set in SetUp, which the controller
    // firmware does not answer.
    port_.state = CP_BUSY;
    ASSERT_TRUE(ok(port_.initPort(FRAMING_8E1)));
    std::int32_t value = 0;
    EXPECT_FALSE(ok(controller_.getParam(255, value)));
    EXPECT_TRUE(received().empty());
}

// One write: the field set in the record and the two value bytes expected on the wire. The member
// pointer lets each row name its own field.
struct WriteCase {
    std::string name;
    std::uint8_t param;
    std::int32_t ControllerSettings::*field;
    std::int32_t held; // by the record
    std::uint8_t high, low;
};

class ParameterWrite : public ControllerOnBoard, public testing::WithParamInterface<WriteCase> {};

TEST_P(ParameterWrite, SendsTheLowSixteenBitsOfItsField) {
    controller_.settings.*GetParam().field = GetParam().held;
    ASSERT_TRUE(ok(controller_.setParam(GetParam().param)));
    EXPECT_EQ(sent(), (Bytes{0xFF, 0x00, GetParam().param, GetParam().high, GetParam().low}));
    EXPECT_TRUE(received().empty());
    // The shift binds tighter than the bitwise or, so this joins the two bytes: 0x11 and 0x70 give
    // 0x1170.
    EXPECT_EQ(firmware_->value(GetParam().param), GetParam().high << 8 | GetParam().low);
}

// 70000 is 0x11170; the top digit does not fit in 16 bits, so 11 70 is sent. In the same way -1
// becomes FF FF.
INSTANTIATE_TEST_SUITE_P(
    Values, ParameterWrite,
    testing::Values(WriteCase{"Above16Bits", 16, &ControllerSettings::PWM_IN_0, 70000, 0x11, 0x70},
                    WriteCase{"MinusOne", 130, &ControllerSettings::MAX_DIFF, -1, 0xFF, 0xFF},
                    WriteCase{"HighByteFirst", 37, &ControllerSettings::PWM_OUT_H, 1000, 0x03,
                              0xE8},
                    WriteCase{"Mode", 144, &ControllerSettings::mode, 1, 0x00, 0x01},
                    WriteCase{"Humidity", 114, &ControllerSettings::H_Lvl, 65, 0x00, 65}),
    [](const auto& info) { return info.param.name; });

TEST_F(ControllerOnBoard, TimeResetSendsZerosAndClearsTheCounter) {
    // Gives parameter 83 a value other than zero, so that the effect of writing to 84 can be seen
    // in it.
    firmware_->setValue(83, 900);
    ASSERT_TRUE(ok(controller_.setParam(PARAM_RESET_TIME)));
    EXPECT_EQ(sent(), (Bytes{0xFF, 0x00, 84, 0x00, 0x00}));
    EXPECT_EQ(firmware_->value(83), 0);
}

// 96 is the store command, 255 the version and 64 a value that is only read; 7 is in neither
// order. Each must be refused before a byte is sent.
TEST_F(ControllerOnBoard, NumbersThatAreNoSettingAreNotWritten) {
    for (std::uint8_t param :
         {std::uint8_t{96}, std::uint8_t{255}, std::uint8_t{64}, std::uint8_t{7}})
        EXPECT_FALSE(ok(controller_.setParam(param))) << int(param);
    EXPECT_TRUE(sent().empty());
}

TEST_F(ControllerOnBoard, RefusedByteFailsTheWriteAndEndsTheFrame) {
    board_.failNextCall(sim::SeamCall::SI_Write);
    controller_.settings.PWM_IN_0 = 500;
    EXPECT_FALSE(ok(controller_.setParam(16)));
    EXPECT_TRUE(sent().empty());
}

TEST_F(ControllerOnBoard, ConfigurationReadAsksTwentyNineInOrderAndScalesTachometers) {
    // The record holds these two readings multiplied by 60: 1000 becomes 60000 and 7 becomes 420.
    // The other parameters are stored as received.
    firmware_->setValue(64, 1000);
    firmware_->setValue(65, 7);
    // Neither of these fields is filled by a configuration read, so values set beforehand must
    // still be there afterwards.
    controller_.settings.mode = 3;
    controller_.settings.Time_Al = 11;
    ASSERT_TRUE(ok(controller_.readConfiguration()));
    EXPECT_EQ(sent(), readRequests(29));
    // Two reply bytes for each of the 29 requests.
    EXPECT_EQ(received().size(), 58u);

    EXPECT_EQ(controller_.settings.T_O_IN, 60000);
    EXPECT_EQ(controller_.settings.T_O_OUT, 420);
    EXPECT_EQ(controller_.settings.FirmW, firmware_->value(255));
    for (const auto& param : CONFIG_READ_ORDER)
        if (param.number != 64 && param.number != 65) {
            EXPECT_EQ(controller_.settings.*param.field, firmware_->value(param.number))
                << int(param.number);
        }
    EXPECT_EQ(controller_.settings.mode, 3); // written, never read back
    EXPECT_EQ(controller_.settings.Time_Al, 11);
}

TEST_F(ControllerOnBoard, ConfigurationReadStopsWhereTheControllerFallsSilent) {
    // Eight bytes are enough for four replies. The fifth request is still sent but stays
    // unanswered, and the read ends there.
    firmware_->setFaults({.replyByteBudget = 8, .shortReplies = false});
    firmware_->setValue(64, 50);
    // Marks the first field without a reply. H_Lvl below does the same for the last parameter in
    // the order.
    controller_.settings.PWM_IN_3 = -9;
    // Equal to what the firmware holds. Scaling after a failed read would turn it into 3000.
    controller_.settings.T_O_IN = 50;
    controller_.settings.H_Lvl = -9;
    EXPECT_FALSE(ok(controller_.readConfiguration()));
    EXPECT_EQ(sent(), readRequests(5));
    EXPECT_EQ(controller_.settings.FirmW, firmware_->value(255));
    EXPECT_EQ(controller_.settings.PWM_IN_0, firmware_->value(16));
    EXPECT_EQ(controller_.settings.PWM_IN_1, firmware_->value(17));
    EXPECT_EQ(controller_.settings.PWM_IN_2, firmware_->value(18));
    EXPECT_EQ(controller_.settings.PWM_IN_3, -9);
    EXPECT_EQ(controller_.settings.T_O_IN, 50); // not scaled
    EXPECT_EQ(controller_.settings.H_Lvl, -9);
}

TEST_F(ControllerOnBoard, ConfigurationWriteSendsTwentyThreeInOrderThenTheRequestedReset) {
    fillWritableSettings();
    controller_.resetTime = true;
    ASSERT_TRUE(ok(controller_.writeConfiguration()));
    // Built from the order spelled out in this fixture, so a change to the client's own table
    // shows up as a difference. The frame for parameter 84 must follow the whole record.
    Bytes expected;
    for (std::uint8_t param : WRITE_ORDER)
        appendWrite(expected, param, std::uint16_t(controller_.settings.*writableField(param)));
    appendWrite(expected, 84, 0);
    EXPECT_EQ(sent(), expected);
    // The request holds for one write only, so a second write does not reset the time again.
    EXPECT_FALSE(controller_.resetTime);
    for (const auto& param : CONFIG_WRITE_ORDER)
        if (param.number != 83) {
            // Parameter 83 is left out because the reset that follows the record sets it back to
            // zero, as checked below.
            EXPECT_EQ(firmware_->value(param.number), controller_.settings.*param.field);
        }
    EXPECT_EQ(firmware_->value(83), 0);
}

TEST_F(ControllerOnBoard, ConfigurationWriteWithoutResetEndsWithHumidity) {
    fillWritableSettings();
    ASSERT_TRUE(ok(controller_.writeConfiguration()));
    const Bytes bytes = sent();
    ASSERT_EQ(bytes.size(), 23u * 5);
    // The log is 23 * 5 = 115 bytes long. Its last ten are the frames for 144 and 114, and the
    // first three bytes of each are compared; no frame for 84 may follow.
    EXPECT_EQ(Bytes(bytes.end() - 10, bytes.end() - 7), (Bytes{0xFF, 0x00, 144}));
    EXPECT_EQ(Bytes(bytes.end() - 5, bytes.end() - 2), (Bytes{0xFF, 0x00, 114}));
}

TEST_F(ControllerOnBoard, FailedFirstWriteStillSendsTheRequestedReset) {
    fillWritableSettings();
    controller_.resetTime = true;
    firmware_->setValue(83, 500);
    // Only the next call fails. The record stops at its first byte, while the reset frame sent
    // afterwards goes through.
    board_.failNextCall(sim::SeamCall::SI_Write);
    EXPECT_FALSE(ok(controller_.writeConfiguration()));
    EXPECT_EQ(sent(), (Bytes{0xFF, 0x00, 84, 0x00, 0x00}));
    // The flag is cleared although the write as a whole reports failure.
    EXPECT_FALSE(controller_.resetTime);
    EXPECT_EQ(firmware_->value(83), 0);
}

TEST_F(ControllerOnBoard, WrittenSettingsReadBackUnchanged) {
    fillWritableSettings();
    const ControllerSettings written = controller_.settings;
    ASSERT_TRUE(ok(controller_.writeConfiguration()));
    // Clears the record, so the values compared below can only come from the controller.
    controller_.settings = ControllerSettings{};
    ASSERT_TRUE(ok(controller_.readConfiguration()));
    // 144 is skipped because a configuration read does not ask for it. The scaled readings 64 and
    // 65 are not in the write order, so a plain comparison is enough.
    for (const auto& param : CONFIG_WRITE_ORDER)
        if (param.number != 144) {
            EXPECT_EQ(controller_.settings.*param.field, written.*param.field) << int(param.number);
        }
}

TEST_F(ControllerOnBoard, LoadedFileSendsSpeedsModuloSixteenBits) {
    QTemporaryDir dir;
    ControllerSettings saved;
    saved.PWM_IN_0 = 70000;
    saved.PWM_OUT_3 = 400;
    const QString path = dir.filePath("unit.cnf");
    ASSERT_TRUE(saveConfigFile(path, saved).ok());
    ASSERT_TRUE(loadConfigFile(path, controller_.settings).ok());
    ASSERT_TRUE(ok(controller_.writeConfiguration()));
    const Bytes bytes = sent();
    // Parameter 16 comes first in the write order, so its frame is the first five bytes of the
    // log.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 5), (Bytes{0xFF, 0x00, 16, 0x11, 0x70}));
    // The file keeps all 32 bits, and only the wire format cuts the value: 70000 - 65536 = 4464.
    // The 400 below fits and arrives unchanged.
    EXPECT_EQ(firmware_->value(16), 4464);
    EXPECT_EQ(firmware_->value(35), 400);
}

} // namespace
} // namespace kiv
