#include "controller/config_file.h"
#include "controller/controller_parameters.h"
#include "controller/controller_client.h"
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
        firmware_ = program.get();
        board_.installFirmware(std::move(program));
        ASSERT_TRUE(port_.CP_Connect());
        port_.CP_State = CP_BUSY;
        ASSERT_TRUE(ok(port_.Init_CP(FRAMING_8N1)));
        board_.wireLog().clear();
    }

    Bytes sent() const { return board_.wireLog().sentBytes(); }
    Bytes received() const { return board_.wireLog().receivedBytes(); }

    // The controller's order of a whole read and a whole write, spelled out here on purpose.
    static constexpr std::uint8_t Read_Order[29] = {255, 16, 17, 18,  19,  20,  21,  32,  33, 34,
                                                    35,  36, 37, 48,  49,  50,  64,  65,  83, 81,
                                                    80,  82, 85, 112, 128, 129, 130, 131, 114};
    static constexpr std::uint8_t Write_Order[23] = {16,  17,  18,  19,  20,  21,  32, 33,
                                                     34,  35,  36,  37,  49,  50,  83, 85,
                                                     112, 128, 129, 130, 131, 144, 114};

    static Bytes Read_Requests(std::size_t count) {
        Bytes bytes;
        for (std::size_t i = 0; i < count; ++i)
            bytes.insert(bytes.end(), {0xFF, 0x01, Read_Order[i]});
        return bytes;
    }

    static void Append_Write(Bytes& bytes, std::uint8_t param, std::uint16_t value) {
        bytes.insert(bytes.end(),
                     {0xFF, 0x00, param, std::uint8_t(value >> 8), std::uint8_t(value)});
    }

    // Settings within the controller's 16-bit range, each one different.
    void Fill_Writable_Settings() {
        std::int32_t value = 100;
        for (const auto& param : Config_Write_Order)
            controller_.Prop.*param.Field = value += 7;
    }

    ManualClock clock_;
    mutable sim::SimulatedBoard board_{clock_};
    sim::ControllerFirmware* firmware_ = nullptr;
    BridgePort port_{board_.usbXpress(), board_.manufacturing(), clock_};
    ControllerClient controller_{port_};
};

TEST_F(ControllerOnBoard, StartsWithAnEmptyRecordAndNoTimeReset) {
    ControllerClient fresh{port_};
    EXPECT_FALSE(fresh.ResTime);
    EXPECT_EQ(fresh.Prop, ControllerSettings{});
}

struct ReadCase {
    std::string Name;
    std::uint8_t Param;
    std::uint16_t Held; // by the controller
    Bytes Reply;
    std::int32_t Value;
};

class ParameterRead : public ControllerOnBoard, public testing::WithParamInterface<ReadCase> {};

TEST_P(ParameterRead, SendsTheRequestAndStoresTheUnsignedReply) {
    firmware_->Set_Value(GetParam().Param, GetParam().Held);
    std::int32_t value = -5;
    ASSERT_TRUE(ok(controller_.GetParam(GetParam().Param, value)));
    EXPECT_EQ(sent(), (Bytes{0xFF, 0x01, GetParam().Param}));
    EXPECT_EQ(received(), GetParam().Reply);
    EXPECT_EQ(value, GetParam().Value);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ParameterRead,
    testing::Values(ReadCase{"AllOnesIsNotMinusOne", 130, 0xFFFF, {0xFF, 0xFF}, 65535},
                    ReadCase{"HighByteFirst", 16, 0x1234, {0x12, 0x34}, 4660},
                    ReadCase{"Zero", 50, 0, {0x00, 0x00}, 0},
                    ReadCase{"Version", 255, 0x0107, {0x01, 0x07}, 263}),
    [](const auto& info) { return info.param.Name; });

TEST_F(ControllerOnBoard, StoreCommandSucceedsOnItsTwoByteAnswer) {
    std::int32_t value = 0;
    ASSERT_TRUE(ok(controller_.GetParam(Param_Store_Config, value)));
    EXPECT_EQ(sent(), (Bytes{0xFF, 0x01, 96}));
    EXPECT_EQ(received().size(), 2u);
    EXPECT_EQ(firmware_->Store_Count(), 1);
}

struct ReplyFault {
    std::string Name;
    sim::FirmwareFaults Faults;
    std::size_t Reply_Bytes;
};

class BrokenReply : public ControllerOnBoard, public testing::WithParamInterface<ReplyFault> {};

TEST_P(BrokenReply, FailsAndLeavesTheValue) {
    firmware_->Set_Faults(GetParam().Faults);
    std::int32_t value = 77;
    EXPECT_FALSE(ok(controller_.GetParam(16, value)));
    EXPECT_EQ(value, 77);
    EXPECT_EQ(sent(), (Bytes{0xFF, 0x01, 16}));
    EXPECT_EQ(received().size(), GetParam().Reply_Bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenReply,
    testing::Values(
        ReplyFault{"OneByteTooFew", {.Reply_Byte_Budget = {}, .Short_Replies = true}, 1},
        ReplyFault{"Silent", {.Reply_Byte_Budget = 0, .Short_Replies = false}, 0}),
    [](const auto& info) { return info.param.Name; });

// Only the low byte arriving would otherwise pass for a value made of one reply byte.
TEST_F(ControllerOnBoard, LostHighByteFailsTheRead) {
    board_.failNextCall(sim::SeamCall::SI_Read, BRIDGE_READ_TIMED_OUT);
    std::int32_t value = 77;
    EXPECT_FALSE(ok(controller_.GetParam(255, value)));
    EXPECT_EQ(value, 77);
}

TEST_F(ControllerOnBoard, RefusedRequestByteFailsTheReadWithoutWaitingForAReply) {
    board_.failNextCall(sim::SeamCall::SI_Write);
    std::int32_t value = 77;
    EXPECT_FALSE(ok(controller_.GetParam(255, value)));
    EXPECT_EQ(value, 77);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(received().empty());
}

TEST_F(ControllerOnBoard, BootloaderFramingGetsNoAnswer) {
    port_.CP_State = CP_BUSY;
    ASSERT_TRUE(ok(port_.Init_CP(FRAMING_8E1)));
    std::int32_t value = 0;
    EXPECT_FALSE(ok(controller_.GetParam(255, value)));
    EXPECT_TRUE(received().empty());
}

struct WriteCase {
    std::string Name;
    std::uint8_t Param;
    std::int32_t ControllerSettings::*Field;
    std::int32_t Held; // by the record
    std::uint8_t High, Low;
};

class ParameterWrite : public ControllerOnBoard, public testing::WithParamInterface<WriteCase> {};

TEST_P(ParameterWrite, SendsTheLowSixteenBitsOfItsField) {
    controller_.Prop.*GetParam().Field = GetParam().Held;
    ASSERT_TRUE(ok(controller_.SetParam(GetParam().Param)));
    EXPECT_EQ(sent(), (Bytes{0xFF, 0x00, GetParam().Param, GetParam().High, GetParam().Low}));
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(firmware_->Value(GetParam().Param), GetParam().High << 8 | GetParam().Low);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ParameterWrite,
    testing::Values(WriteCase{"Above16Bits", 16, &ControllerSettings::PWM_IN_0, 70000, 0x11, 0x70},
                    WriteCase{"MinusOne", 130, &ControllerSettings::MAX_DIFF, -1, 0xFF, 0xFF},
                    WriteCase{"HighByteFirst", 37, &ControllerSettings::PWM_OUT_H, 1000, 0x03, 0xE8},
                    WriteCase{"Mode", 144, &ControllerSettings::mode, 1, 0x00, 0x01},
                    WriteCase{"Humidity", 114, &ControllerSettings::H_Lvl, 65, 0x00, 65}),
    [](const auto& info) { return info.param.Name; });

TEST_F(ControllerOnBoard, TimeResetSendsZerosAndClearsTheCounter) {
    firmware_->Set_Value(83, 900);
    ASSERT_TRUE(ok(controller_.SetParam(Param_Reset_Time)));
    EXPECT_EQ(sent(), (Bytes{0xFF, 0x00, 84, 0x00, 0x00}));
    EXPECT_EQ(firmware_->Value(83), 0);
}

TEST_F(ControllerOnBoard, NumbersThatAreNoSettingAreNotWritten) {
    for (std::uint8_t param :
         {std::uint8_t{96}, std::uint8_t{255}, std::uint8_t{64}, std::uint8_t{7}})
        EXPECT_FALSE(ok(controller_.SetParam(param))) << int(param);
    EXPECT_TRUE(sent().empty());
}

TEST_F(ControllerOnBoard, RefusedByteFailsTheWriteAndEndsTheFrame) {
    board_.failNextCall(sim::SeamCall::SI_Write);
    controller_.Prop.PWM_IN_0 = 500;
    EXPECT_FALSE(ok(controller_.SetParam(16)));
    EXPECT_TRUE(sent().empty());
}

TEST_F(ControllerOnBoard, ConfigurationReadAsksTwentyNineInOrderAndScalesTachometers) {
    firmware_->Set_Value(64, 1000);
    firmware_->Set_Value(65, 7);
    controller_.Prop.mode = 3;
    controller_.Prop.Time_Al = 11;
    ASSERT_TRUE(ok(controller_.GetConfigIO()));
    EXPECT_EQ(sent(), Read_Requests(29));
    EXPECT_EQ(received().size(), 58u);

    EXPECT_EQ(controller_.Prop.T_O_IN, 60000);
    EXPECT_EQ(controller_.Prop.T_O_OUT, 420);
    EXPECT_EQ(controller_.Prop.FirmW, firmware_->Value(255));
    for (const auto& param : Config_Read_Order)
        if (param.Number != 64 && param.Number != 65) {
            EXPECT_EQ(controller_.Prop.*param.Field, firmware_->Value(param.Number))
                << int(param.Number);
        }
    EXPECT_EQ(controller_.Prop.mode, 3); // written, never read back
    EXPECT_EQ(controller_.Prop.Time_Al, 11);
}

TEST_F(ControllerOnBoard, ConfigurationReadStopsWhereTheControllerFallsSilent) {
    firmware_->Set_Faults({.Reply_Byte_Budget = 8, .Short_Replies = false});
    firmware_->Set_Value(64, 50);
    controller_.Prop.PWM_IN_3 = -9;
    controller_.Prop.T_O_IN = 50;
    controller_.Prop.H_Lvl = -9;
    EXPECT_FALSE(ok(controller_.GetConfigIO()));
    EXPECT_EQ(sent(), Read_Requests(5));
    EXPECT_EQ(controller_.Prop.FirmW, firmware_->Value(255));
    EXPECT_EQ(controller_.Prop.PWM_IN_0, firmware_->Value(16));
    EXPECT_EQ(controller_.Prop.PWM_IN_1, firmware_->Value(17));
    EXPECT_EQ(controller_.Prop.PWM_IN_2, firmware_->Value(18));
    EXPECT_EQ(controller_.Prop.PWM_IN_3, -9);
    EXPECT_EQ(controller_.Prop.T_O_IN, 50); // not scaled
    EXPECT_EQ(controller_.Prop.H_Lvl, -9);
}

TEST_F(ControllerOnBoard, ConfigurationWriteSendsTwentyThreeInOrderThenTheRequestedReset) {
    Fill_Writable_Settings();
    controller_.ResTime = true;
    ASSERT_TRUE(ok(controller_.SetConfigIO()));
    Bytes expected;
    for (std::uint8_t param : Write_Order)
        Append_Write(expected, param, std::uint16_t(controller_.Prop.*Writable_Field(param)));
    Append_Write(expected, 84, 0);
    EXPECT_EQ(sent(), expected);
    EXPECT_FALSE(controller_.ResTime);
    for (const auto& param : Config_Write_Order)
        if (param.Number != 83) {
            EXPECT_EQ(firmware_->Value(param.Number), controller_.Prop.*param.Field);
        }
    EXPECT_EQ(firmware_->Value(83), 0);
}

TEST_F(ControllerOnBoard, ConfigurationWriteWithoutResetEndsWithHumidity) {
    Fill_Writable_Settings();
    ASSERT_TRUE(ok(controller_.SetConfigIO()));
    const Bytes bytes = sent();
    ASSERT_EQ(bytes.size(), 23u * 5);
    EXPECT_EQ(Bytes(bytes.end() - 10, bytes.end() - 7), (Bytes{0xFF, 0x00, 144}));
    EXPECT_EQ(Bytes(bytes.end() - 5, bytes.end() - 2), (Bytes{0xFF, 0x00, 114}));
}

TEST_F(ControllerOnBoard, FailedFirstWriteStillSendsTheRequestedReset) {
    Fill_Writable_Settings();
    controller_.ResTime = true;
    firmware_->Set_Value(83, 500);
    board_.failNextCall(sim::SeamCall::SI_Write);
    EXPECT_FALSE(ok(controller_.SetConfigIO()));
    EXPECT_EQ(sent(), (Bytes{0xFF, 0x00, 84, 0x00, 0x00}));
    EXPECT_FALSE(controller_.ResTime);
    EXPECT_EQ(firmware_->Value(83), 0);
}

TEST_F(ControllerOnBoard, WrittenSettingsReadBackUnchanged) {
    Fill_Writable_Settings();
    const ControllerSettings written = controller_.Prop;
    ASSERT_TRUE(ok(controller_.SetConfigIO()));
    controller_.Prop = ControllerSettings{};
    ASSERT_TRUE(ok(controller_.GetConfigIO()));
    for (const auto& param : Config_Write_Order)
        if (param.Number != 144) {
            EXPECT_EQ(controller_.Prop.*param.Field, written.*param.Field) << int(param.Number);
        }
}

TEST_F(ControllerOnBoard, LoadedFileSendsSpeedsModuloSixteenBits) {
    QTemporaryDir dir;
    ControllerSettings saved;
    saved.PWM_IN_0 = 70000;
    saved.PWM_OUT_3 = 400;
    const QString path = dir.filePath("unit.cnf");
    ASSERT_TRUE(Save_Config_File(path, saved).ok());
    ASSERT_TRUE(Load_Config_File(path, controller_.Prop).ok());
    ASSERT_TRUE(ok(controller_.SetConfigIO()));
    const Bytes bytes = sent();
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 5), (Bytes{0xFF, 0x00, 16, 0x11, 0x70}));
    EXPECT_EQ(firmware_->Value(16), 4464);
    EXPECT_EQ(firmware_->Value(35), 400);
}

} // namespace
} // namespace kiv
