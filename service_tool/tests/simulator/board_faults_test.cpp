/*
 * Checks how the simulated board behaves when things go wrong: the plug is pulled, the controller
 * falls silent, or a library call is made to fail. Tests open a port to a program that echoes each
 * byte, arm a fault on the board, and then compare call results with the wire log and with what
 * the program recorded. A last test covers how extra bridges are counted.
 */
#include <gtest/gtest.h>

#include <functional>

#include "board_fixture.h"

namespace kiv::sim {
namespace {

using testing::BoardTest;
using testing::RecordingProgram;

class Faults : public BoardTest {
protected:
    // Filled by the installed program, so a test can see what reached the chip even when no answer
    // came back.
    RecordingProgram::Record record;

    // The program's framing and the line control 0x0800 must agree, because a program hears
    // nothing sent at another framing.
    SiHandle openEchoingPort() {
        board.installFirmware(std::make_unique<RecordingProgram>(Framing::Data8None1, record));
        return openPort(0x0800);
    }
};

TEST_F(Faults, AnUnplugKillsTheOpenPortUntilThePlugReturns) {
    const SiHandle port = openEchoingPort();
    board.unplug();

    EXPECT_EQ(write(port, {0x01}), BRIDGE_INVALID_HANDLE);
    EXPECT_EQ(manufacturingCount(), 0u);
    EXPECT_EQ(usbXpressCount(), 0);

    board.plugIn();
    EXPECT_EQ(manufacturingCount(), 1u);
    EXPECT_EQ(write(port, {0x01}), BRIDGE_INVALID_HANDLE) << "the old handle stays dead";
    // Plugging in again does not revive a handle; the port has to be opened anew.
    const SiHandle again = openPort(0x0800);
    EXPECT_EQ(write(again, {0x01}), BRIDGE_SUCCESS);
}

TEST_F(Faults, AnUnplugAfterSomeWireBytesCutsAWriteShort) {
    const SiHandle port = openEchoingPort();
    board.unplugAfterWireBytes(3); // 0x01, its echo, 0x02

    std::uint32_t written = 0;
    EXPECT_EQ(write(port, {0x01, 0x02, 0x03, 0x04}, &written), BRIDGE_WRITE_FAILED);
    // 0x02 left before the plug went, so it counts as written, but its echo would have been the
    // fourth wire byte and never came. That is why two bytes were sent and only one was received.
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(board.wireLog().sentBytes(), (std::vector<std::uint8_t>{0x01, 0x02}));
    EXPECT_EQ(board.wireLog().receivedBytes(), std::vector<std::uint8_t>{0x01});
    EXPECT_EQ(manufacturingCount(), 0u);
}

TEST_F(Faults, AControllerThatStopsAnsweringStillHearsEverything) {
    const SiHandle port = openEchoingPort();
    // Only the first two echoes get through. 0x03 and 0x04 still reach the program and are
    // recorded, but their echoes are dropped.
    board.stopAnsweringAfter(2);

    EXPECT_EQ(write(port, {0x01, 0x02, 0x03, 0x04}), BRIDGE_SUCCESS);
    EXPECT_EQ(record.received, (std::vector<std::uint8_t>{0x01, 0x02, 0x03, 0x04}));
    EXPECT_EQ(drain(port), (std::vector<std::uint8_t>{0x01, 0x02}));

    board.answerAgain();
    write(port, {0x05});
    // Only the new echo arrives: the answers held back earlier are lost, not delayed.
    EXPECT_EQ(drain(port), std::vector<std::uint8_t>{0x05});
}

// One library call to be made to fail: call tells the board which one to arm, and invoke makes
// that same call and returns its status. The name becomes part of the test's name.
struct InjectedCall {
    const char* name;
    SeamCall call;
    std::function<std::uint8_t(SimulatedBoard&, SiHandle)> invoke;
};

class InjectedFailure : public Faults, public ::testing::WithParamInterface<InjectedCall> {};

TEST_P(InjectedFailure, FailsTheNextCallsOnlyAndDoesNothing) {
    const SiHandle port = openEchoingPort();
    // With the log emptied here, any entry found later must come from the calls under test.
    board.wireLog().clear();
    // The first two calls return 0x42 and leave no trace on the wire; the third runs normally.
    board.failNextCall(GetParam().call, 0x42, 2);

    EXPECT_EQ(GetParam().invoke(board, port), 0x42);
    EXPECT_EQ(GetParam().invoke(board, port), 0x42);
    EXPECT_TRUE(board.wireLog().entries().empty());
    EXPECT_EQ(GetParam().invoke(board, port), BRIDGE_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, InjectedFailure,
    ::testing::Values(InjectedCall{"Write", SeamCall::SI_Write,
                                   [](SimulatedBoard& b, SiHandle h) {
                                       const std::uint8_t byte = 0x7F;
                                       std::uint32_t count = 0;
                                       return b.usbXpress().SI_Write(h, std::span(&byte, 1), count);
                                   }},
                      InjectedCall{"Flush", SeamCall::SI_FlushBuffers,
                                   [](SimulatedBoard& b, SiHandle h) {
                                       return b.usbXpress().SI_FlushBuffers(h, 1, 1);
                                   }},
                      InjectedCall{"ModemLines", SeamCall::SI_SetModemLines,
                                   [](SimulatedBoard& b, SiHandle h) {
                                       return b.usbXpress().SI_SetModemLines(h, 0, 1, 0, 0, 0, 0);
                                   }},
                      InjectedCall{"SetPid", SeamCall::CP210x_SetPid,
                                   [](SimulatedBoard& b, SiHandle) {
                                       // CP210x_SetPid needs a manufacturing handle, so each run
                                       // opens and closes its own. Only SetPid is armed to fail,
                                       // and its status is kept before the close so that the close
                                       // cannot hide it.
                                       MfgHandle handle = 0;
                                       b.manufacturing().CP210x_Open(0, handle);
                                       const std::uint8_t status = b.manufacturing().CP210x_SetPid(
                                           handle, CP210X_PID_USBXPRESS);
                                       b.manufacturing().CP210x_Close(handle);
                                       return status;
                                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Faults, ASecondBridgeIsCountedByBothLibraries) {
    board.addBridge(BridgeConfig::usbXpress());
    board.addBridge(BridgeConfig::vcp());
    EXPECT_EQ(manufacturingCount(), 3u);
    EXPECT_EQ(usbXpressCount(), 2);
    // Bridges are numbered in the order they were added: the fixture's own is 0, the USBXpress one
    // 1 and the VCP one 2. Only the VCP bridge is left out of the port library's count.
    EXPECT_EQ(manufacturingText(2), "Silicon Labs CP210x USB to UART Bridge");
}

} // namespace
} // namespace kiv::sim
