/*
 * Checks which bridge backend a selector text yields, directly and through the environment
 * variable, and that a simulated one can carry a bootloader handshake. Every selector in the table
 * gives a non-null backend, so callers ask usable() to tell a working one from one whose calls
 * report failure. The tests then work through the two interfaces a backend hands out,
 * manufacturing() and usbXpress(), the same pair BridgePort is built on.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "backends/backends.h"
#include "bridge/bridge_port.h"

namespace kiv {
namespace {

struct SelectorCase {
    const char* name;
    const char* selector;
    bool usable;
    std::uint16_t productId; // of the one bridge, when usable
};

class BackendSelection : public ::testing::TestWithParam<SelectorCase> {};

TEST_P(BackendSelection, PicksTheBoardOrTheStandInThatFailsEverything) {
    const SelectorCase& c = GetParam();
    const auto backend = makeBridgeBackend(c.selector);
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(backend->usable(), c.usable);

    Cp210xManufacturing& mfg = backend->manufacturing();
    // Starts at a value no case expects, so the zero checked for an unusable backend must have
    // been written by the failing call.
    std::uint32_t count = 99;
    const std::uint8_t status = mfg.CP210x_GetNumDevices(count);
    if (!c.usable) {
        EXPECT_NE(status, BRIDGE_SUCCESS);
        EXPECT_EQ(count, 0u);
        std::int32_t usbCount = 99;
        EXPECT_NE(backend->usbXpress().SI_GetNumDevices(usbCount), BRIDGE_SUCCESS);
        return;
    }
    ASSERT_EQ(status, BRIDGE_SUCCESS);
    ASSERT_EQ(count, 1u);
    MfgHandle handle = 0;
    ASSERT_EQ(mfg.CP210x_Open(0, handle), BRIDGE_SUCCESS);
    std::uint16_t productId = 0;
    EXPECT_EQ(mfg.CP210x_GetDevicePid(handle, productId), BRIDGE_SUCCESS);
    EXPECT_EQ(productId, c.productId);
    mfg.CP210x_Close(handle);
}

// Options follow the name after colons and can be chained, as in "sim:timed:usbxpress"; an unknown
// or empty option makes the whole selector unusable. "simulator" shows that the name is matched
// whole, not as a prefix. The productId of unusable rows is not compared.
INSTANTIATE_TEST_SUITE_P(
    Selectors, BackendSelection,
    ::testing::Values(
        SelectorCase{"Empty", "", false, 0}, SelectorCase{"Unknown", "usb-magic", false, 0},
        SelectorCase{"CaseMatters", "SIM", false, 0},
        SelectorCase{"Simulated", "sim", true, CP210X_PID_VCP},
        SelectorCase{"SimulatedInUsbXpressMode", "sim:usbxpress", true, CP210X_PID_USBXPRESS},
        SelectorCase{"TimedInUsbXpressMode", "sim:timed:usbxpress", true, CP210X_PID_USBXPRESS},
        SelectorCase{"UnknownOption", "sim:fast", false, 0},
        SelectorCase{"EmptyOption", "sim:", false, 0},
        SelectorCase{"LongerName", "simulator", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Unset and empty differ: unset falls back to a usable default, while "" is taken as a selector
// and refused like the "Empty" row above. Unsetting first keeps a value from the calling shell out
// of the first check; unsetting last keeps "sim" from reaching later tests in the process.
TEST(BackendFromEnvironment, ReadsKivTarvoBridgeAndTakesTheMachinesBridgesWhenUnset) {
    unsetenv(BRIDGE_ENVIRONMENT_VARIABLE);
    EXPECT_TRUE(makeBridgeBackendFromEnvironment()->usable());
    setenv(BRIDGE_ENVIRONMENT_VARIABLE, "", 1);
    EXPECT_FALSE(makeBridgeBackendFromEnvironment()->usable());
    setenv(BRIDGE_ENVIRONMENT_VARIABLE, "sim", 1);
    EXPECT_TRUE(makeBridgeBackendFromEnvironment()->usable());
    unsetenv(BRIDGE_ENVIRONMENT_VARIABLE);
}

TEST(SimulatedBackend, AnswersTheBootloaderHandshakeAfterAResetWithRtsActive) {
    const auto backend = makeBridgeBackend("sim:usbxpress");
    ManualClock clock; // the board's own clock never needs to run: nothing here waits
    BridgePort port(backend->usbXpress(), backend->manufacturing(), clock);
    ASSERT_TRUE(port.selectBridge());
    ASSERT_TRUE(ok(port.initPort(FRAMING_8E1)));

    // RTS must be active before DTR goes to 1 and back to 0, because the chip chooses its boot
    // source when it comes out of reset. After that the sync byte 0x7F earns the ACK 0x79.
    ASSERT_EQ(port.setRts(1), PortStatus::Ok);
    ASSERT_EQ(port.setDtr(1), PortStatus::Ok);
    ASSERT_EQ(port.setDtr(0), PortStatus::Ok);
    ASSERT_EQ(port.sendByte(0x7F), PortStatus::Ok);
    std::uint8_t answer = 0;
    ASSERT_EQ(port.readByte(answer), PortStatus::Ok);
    EXPECT_EQ(answer, 0x79);
    EXPECT_EQ(port.close(), PortStatus::Ok);
}

} // namespace
} // namespace kiv
