/*
 * Checks how the two libraries list the same bridges and what a reset or a changed product ID does
 * to the lists and to open handles. The manufacturing library sees a bridge whatever its IDs,
 * while the port library sees only those in USBXpress mode. The switch tests follow the required
 * order: set the ID, reset, let the bridge's time off the bus pass on the manual clock, then open
 * a new handle.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board_fixture.h"

namespace kiv::sim {
namespace {

using namespace std::chrono_literals;
using testing::BoardTest;

// A bridge configuration with the text the manufacturing library should show for it and the number
// of bridges the port library should find.
struct ModeCase {
    const char* name;
    BridgeConfig config;
    std::int32_t usbXpressCount;
    const char* text;
};

class DriverModes : public BoardTest, public ::testing::WithParamInterface<ModeCase> {
protected:
    // The board needs its configuration when it is built, so the parameter is passed on here and
    // not in the test body.
    DriverModes() : BoardTest(GetParam().config) {}
};

TEST_P(DriverModes, ManufacturingSeesEveryBridgeAndThePortLibraryOnlyUsbXpressOnes) {
    EXPECT_EQ(manufacturingCount(), 1u);
    EXPECT_EQ(manufacturingText(0), GetParam().text);
    EXPECT_EQ(usbXpressCount(), GetParam().usbXpressCount);
}

// Without a text of its own a bridge shows the default for its mode, and unknown IDs get the same
// text as VCP. A custom text replaces the default but does not make the bridge visible to the port
// library.
INSTANTIATE_TEST_SUITE_P(
    Modes, DriverModes,
    ::testing::Values(
        ModeCase{"Vcp", BridgeConfig::vcp(), 0, "Silicon Labs CP210x USB to UART Bridge"},
        ModeCase{"UsbXpress", BridgeConfig::usbXpress(), 1, "USBXpress Device"},
        ModeCase{"UnknownIds", BridgeConfig{0x1234, 0x5678, std::nullopt}, 0,
                 "Silicon Labs CP210x USB to UART Bridge"},
        ModeCase{"CustomText", BridgeConfig{SILICON_LABS_VID, CP210X_PID_VCP, "Tarvo Bridge"}, 0,
                 "Tarvo Bridge"}),
    [](const auto& info) { return std::string(info.param.name); });

class PidSwitch : public BoardTest {
protected:
    PidSwitch() : BoardTest(BridgeConfig::vcp()) {}

    std::uint16_t productIdOf(MfgHandle handle) {
        std::uint16_t productId = 0;
        EXPECT_EQ(board.manufacturing().CP210x_GetDevicePid(handle, productId), BRIDGE_SUCCESS);
        return productId;
    }
};

TEST_F(PidSwitch, TakesEffectOnlyAfterTheResetAndTheSecondOffTheBus) {
    Cp210xManufacturing& mfg = board.manufacturing();
    MfgHandle handle = 0;
    ASSERT_EQ(mfg.CP210x_Open(0, handle), BRIDGE_SUCCESS);
    ASSERT_EQ(mfg.CP210x_SetPid(handle, CP210X_PID_USBXPRESS), BRIDGE_SUCCESS);
    // The new ID is only stored so far; the bridge still answers with the old one until it has
    // been reset.
    EXPECT_EQ(productIdOf(handle), CP210X_PID_VCP);
    EXPECT_EQ(usbXpressCount(), 0);

    ASSERT_EQ(mfg.CP210x_Reset(handle), BRIDGE_SUCCESS);
    // One millisecond short of the full second, the bridge is still missing from both libraries.
    // The next advance of 1 ms brings it back.
    clock.advance(999ms);
    EXPECT_EQ(manufacturingCount(), 0u);
    EXPECT_EQ(usbXpressCount(), 0);
    std::uint16_t productId = 0;
    EXPECT_NE(mfg.CP210x_GetDevicePid(handle, productId), BRIDGE_SUCCESS);

    clock.advance(1ms);
    EXPECT_NE(mfg.CP210x_GetDevicePid(handle, productId), BRIDGE_SUCCESS)
        << "a handle from before the reset stays dead";
    // A dead manufacturing handle can still be closed with success, though it is no longer good
    // for queries.
    EXPECT_EQ(mfg.CP210x_Close(handle), BRIDGE_SUCCESS);
    EXPECT_EQ(manufacturingCount(), 1u);
    EXPECT_EQ(usbXpressCount(), 1);
    EXPECT_EQ(manufacturingText(0), "USBXpress Device");
    MfgHandle again = 0;
    ASSERT_EQ(mfg.CP210x_Open(0, again), BRIDGE_SUCCESS);
    EXPECT_EQ(productIdOf(again), CP210X_PID_USBXPRESS);
}

TEST_F(PidSwitch, ResetClosesTheOpenPortAndReleasesTheChip) {
    // Sets the IDs on the bridge itself, which takes effect without a reset, because a VCP bridge
    // could not be opened through the port library.
    board.bridge().setIds(SILICON_LABS_VID, CP210X_PID_USBXPRESS);
    const SiHandle port = openPort(0x0820);
    // Turns on both boot select and reset, so the test can tell that the bridge's reset lets go of
    // both lines.
    ASSERT_EQ(board.usbXpress().SI_SetModemLines(port, 0, 1, 1, 0, 0, 0), BRIDGE_SUCCESS);
    ASSERT_TRUE(board.chip().inReset());

    MfgHandle handle = 0;
    board.manufacturing().CP210x_Open(0, handle);
    board.manufacturing().CP210x_Reset(handle);
    clock.advance(SimulatedBridge::OFF_BUS_AFTER_RESET);

    EXPECT_FALSE(board.chip().inReset());
    EXPECT_FALSE(board.chip().bootSelect());
    std::uint8_t status = 0;
    EXPECT_EQ(board.usbXpress().SI_GetModemStatus(port, status), BRIDGE_INVALID_HANDLE);
    // Unlike the manufacturing library, the port library refuses to close a handle that died with
    // the reset. The port is free all the same, as the next open shows.
    EXPECT_EQ(board.usbXpress().SI_Close(port), BRIDGE_INVALID_HANDLE);
    SiHandle reopened = 0;
    EXPECT_EQ(board.usbXpress().SI_Open(0, reopened), BRIDGE_SUCCESS);
}

TEST_F(BoardTest, ProductTextsAreCutToEachLibrarysBuffer) {
    const std::string longText(300, 'x');
    board.bridge().setProductText(longText);

    CP210x_PRODUCT_STRING mfgText;
    // The filler would show up in the comparison if the library left part of the buffer unwritten.
    mfgText.fill('?');
    ASSERT_EQ(board.manufacturing().CP210x_GetProductString(0, mfgText, 1), BRIDGE_SUCCESS);
    // This library fills the whole buffer and leaves no room for a terminating zero.
    EXPECT_EQ(std::string(mfgText.data(), mfgText.size()), longText.substr(0, mfgText.size()));

    SI_DEVICE_STRING siText;
    siText.fill('?');
    ASSERT_EQ(board.usbXpress().SI_GetProductString(0, siText, 1), BRIDGE_SUCCESS);
    // The port library keeps the last place for the zero, so one character less fits and the
    // buffer can be read as a C string.
    EXPECT_EQ(std::string(siText.data()), longText.substr(0, siText.size() - 1));
}

// A query that both libraries must turn down with the same status.
struct BadQuery {
    const char* name;
    std::uint8_t index;
    std::uint8_t option;
    std::uint8_t status;
};

class ProductStringQuery : public BoardTest, public ::testing::WithParamInterface<BadQuery> {};

TEST_P(ProductStringQuery, RejectsAnUnknownIndexOrOption) {
    CP210x_PRODUCT_STRING mfgText{};
    SI_DEVICE_STRING siText{};
    EXPECT_EQ(
        board.manufacturing().CP210x_GetProductString(GetParam().index, mfgText, GetParam().option),
        GetParam().status);
    EXPECT_EQ(board.usbXpress().SI_GetProductString(GetParam().index, siText, GetParam().option),
              GetParam().status);
}

// The board has one bridge, so index 1 is already past the end. Option 1 asks for the product text
// and is valid, which leaves the index as the only fault in the first case.
INSTANTIATE_TEST_SUITE_P(
    Queries, ProductStringQuery,
    ::testing::Values(BadQuery{"IndexPastTheEnd", 1, 1, BRIDGE_DEVICE_NOT_FOUND},
                      BadQuery{"SerialNumberOption", 0, 0, BRIDGE_INVALID_PARAMETER}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardTest, APortOpensOnlyOnceAtATime) {
    SiHandle first = 0;
    SiHandle second = 0;
    ASSERT_EQ(board.usbXpress().SI_Open(0, first), BRIDGE_SUCCESS);
    EXPECT_NE(board.usbXpress().SI_Open(0, second), BRIDGE_SUCCESS);
    // A refused open leaves the caller's handle at zero. The first handle stays valid and has to
    // be closed before the port can be opened again.
    EXPECT_EQ(second, 0u);
    ASSERT_EQ(board.usbXpress().SI_Close(first), BRIDGE_SUCCESS);
    EXPECT_EQ(board.usbXpress().SI_Open(0, second), BRIDGE_SUCCESS);
}

} // namespace
} // namespace kiv::sim
