/*
 * Drives a BridgePort against a simulated board, with a manual clock in place of real time, so
 * timeouts can be checked without waiting. Results are read from three sides that must agree: the
 * port's own fields, the state of the simulated bridge and the board's wire log. The order the
 * port needs runs through the tests: a bridge is selected, initPort opens and configures it, and
 * line or byte calls come after that. The last suite replaces the board with null back ends, where
 * the same calls have to fail.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bridge/bridge_port.h"
#include "bridge/null_backend.h"
#include "recording_program.h"
#include "simulator/simulated_board.h"

namespace kiv {
namespace {

using namespace std::chrono_literals;
using sim::BridgeConfig;
using sim::Framing;
using sim::SeamCall;
using sim::SimulatedBoard;
using sim::WireEntry;
using sim::WireKind;
using sim::testing::RecordingProgram;

class BridgePortTest : public ::testing::Test {
protected:
    // The declaration order matters: the board is built on the clock, and the port on the board's
    // two interfaces and the clock. Moving port up would hand it members that are not constructed
    // yet.
    ManualClock clock;
    SimulatedBoard board{clock};
    BridgePort port{board.usbXpress(), board.manufacturing(), clock};
    // The programs are moved into the board, so a test can't ask them anything afterwards. It
    // reads the received bytes and the number of starts from these records instead.
    RecordingProgram::Record firmware;
    RecordingProgram::Record bootloader;

    // The firmware listens at 8N1 and the bootloader at 8E1, so the framing passed to initPort
    // decides which of the two can understand the bytes. Tests that read rely on a program sending
    // back what it receives.
    void installEchoPrograms() {
        board.installFirmware(std::make_unique<RecordingProgram>(Framing::Data8None1, firmware));
        board.installBootloader(
            std::make_unique<RecordingProgram>(Framing::Data8Even1, bootloader));
    }

    // Keeps the log's order and copies the entries, so the result stays valid if the log is
    // cleared later.
    std::vector<WireEntry> lineChanges() const {
        std::vector<WireEntry> lines;
        for (const WireEntry& entry : board.wireLog().entries())
            if (entry.kind == WireKind::Lines)
                lines.push_back(entry);
        return lines;
    }
};

TEST_F(BridgePortTest, CreateStartsClosedWithTheDefaultPortSettings) {
    EXPECT_EQ(port.state, CP_CLOSE);
    EXPECT_EQ(port.rxTimeout, 500);
    EXPECT_EQ(port.txTimeout, 500);
    EXPECT_EQ(port.baudRate, 38400);
    EXPECT_EQ(port.handle, 0u);
    EXPECT_EQ(port.numDevices, 0);
    // Zero is also the index of the first bridge, so this field alone doesn't tell whether a
    // bridge was selected; the state does.
    EXPECT_EQ(port.selected, 0);
    EXPECT_EQ(port.flowControl, 0);
}

struct ConnectCase {
    const char* name;
    std::vector<BridgeConfig> bridges; // the first one is the wired bridge; none: unplugged
    bool found;
    // The expected index counts the bridges the port library can see, not the entries of the list:
    // a bridge in VCP mode ahead of a match doesn't raise it. It is ignored when found is false.
    std::uint8_t num;
};

BridgeConfig withText(std::string text) {
    BridgeConfig config;
    config.productText = std::move(text);
    return config;
}

class CpConnectSelection : public BridgePortTest,
                           public ::testing::WithParamInterface<ConnectCase> {};

TEST_P(CpConnectSelection, SelectsTheLastBridgeWhoseTextMatchesExactly) {
    const ConnectCase& c = GetParam();
    // The simulated board comes with one bridge already wired, so an empty list has to take it
    // away.
    if (c.bridges.empty())
        board.unplug();
    for (std::size_t i = 0; i < c.bridges.size(); ++i) {
        // The first entry rewrites the bridge that is already there. Adding it instead would give
        // one bridge more than the case lists and shift the expected indexes by one.
        if (i == 0) {
            board.bridge().setIds(c.bridges[0].vendorId, c.bridges[0].productId);
            board.bridge().setProductText(c.bridges[0].productText);
        } else {
            board.addBridge(c.bridges[i]);
        }
    }
    // No case expects this index, so finding it again after a failed search proves that
    // selectBridge left the old selection alone.
    port.selected = 0x55;

    EXPECT_EQ(port.selectBridge(), c.found);
    EXPECT_EQ(port.state, c.found ? CP_ENABLED : CP_CLOSE);
    EXPECT_EQ(port.selected, c.found ? c.num : 0x55);
    EXPECT_EQ(port.handle, 0u) << "selectBridge never opens the port";
}

// With two matching texts index 1 wins, because a later match replaces an earlier one. If the
// second text has a trailing space it is no match, and index 0 stays selected. The bridge behind a
// VCP one is expected at 0 rather than 1, as the VCP one is not counted.
INSTANTIATE_TEST_SUITE_P(
    Bridges, CpConnectSelection,
    ::testing::Values(
        ConnectCase{"NoBridge", {}, false, 0},
        ConnectCase{"OneUsbXpressBridge", {BridgeConfig::usbXpress()}, true, 0},
        ConnectCase{
            "TwoUsbXpressBridges", {BridgeConfig::usbXpress(), BridgeConfig::usbXpress()}, true, 1},
        ConnectCase{"SecondTextHasTrailingSpace",
                    {BridgeConfig::usbXpress(), withText("USBXpress Device ")},
                    true,
                    0},
        ConnectCase{"OnlyTextHasTrailingSpace", {withText("USBXpress Device ")}, false, 0},
        ConnectCase{"OnlyTextDiffersInCase", {withText("USBXPRESS DEVICE")}, false, 0},
        ConnectCase{"BridgeInVcpModeIsInvisible", {BridgeConfig::vcp()}, false, 0},
        ConnectCase{"VcpBridgeBeforeUsbXpressBridge",
                    {BridgeConfig::vcp(), BridgeConfig::usbXpress()},
                    true,
                    0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BridgePortTest, CpConnectGivesUpAfterFourWaitsOnABusyPort) {
    // The default board has a bridge that can be selected, as the next test shows, so the failure
    // comes from the busy state alone. The test never moves the clock itself, hence the 400 ms are
    // what selectBridge spent waiting: 100 ms for each of four equal waits.
    port.state = CP_BUSY;
    const auto before = clock.now();

    EXPECT_FALSE(port.selectBridge());
    EXPECT_EQ(port.state, CP_CLOSE);
    EXPECT_EQ(clock.now() - before, 400ms);
}

TEST_F(BridgePortTest, CpConnectDoesNotWaitOnAnIdlePort) {
    // An open state doesn't count as busy, so the search starts at once and the clock stays at
    // zero. The state is set by hand here; no handle is open.
    port.state = CP_OPEN;
    EXPECT_TRUE(port.selectBridge());
    EXPECT_EQ(clock.now(), 0us);
}

struct EnumerationFailure {
    const char* name;
    SeamCall call;
};

class CpConnectEnumerationFailure : public BridgePortTest,
                                    public ::testing::WithParamInterface<EnumerationFailure> {};

TEST_P(CpConnectEnumerationFailure, EndsClosedWithoutASelection) {
    // The failure hits one call on a board whose bridge would otherwise be selected, so nothing
    // else can explain the missing selection.
    board.failNextCall(GetParam().call);
    EXPECT_FALSE(port.selectBridge());
    EXPECT_EQ(port.state, CP_CLOSE);
}

INSTANTIATE_TEST_SUITE_P(Calls, CpConnectEnumerationFailure,
                         ::testing::Values(EnumerationFailure{"Count", SeamCall::SI_GetNumDevices},
                                           EnumerationFailure{"ProductString",
                                                              SeamCall::SI_GetProductString}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BridgePortTest, InitCpOpensAndConfiguresTheSelectedPort) {
    board.addBridge(BridgeConfig::usbXpress());
    ASSERT_TRUE(port.selectBridge());
    ASSERT_EQ(port.selected, 1);
    // This bridge gets index 2 and matches as well. If initPort searched again it would take the
    // last match and open 2; opening 1 shows that it uses the index stored by selectBridge.
    board.addBridge(BridgeConfig::usbXpress()); // must not be the one opened

    ASSERT_TRUE(ok(port.initPort(FRAMING_8E1)));
    EXPECT_EQ(port.state, CP_OPEN);
    EXPECT_NE(port.handle, 0u);
    EXPECT_TRUE(board.bridge(1).usbXpressOpen());
    EXPECT_FALSE(board.bridge(2).usbXpressOpen());
    EXPECT_EQ(board.bridge(1).lineControl(), FRAMING_8E1);
    // The test sets no baud rate, so this is the port's default of 38400 that initPort has passed
    // on to the bridge.
    EXPECT_EQ(board.bridge(1).baudRate(), 38400);
}

struct InitFailure {
    const char* name;
    bool openFails;
};

class InitCpWhoseFlushFails : public BridgePortTest,
                              public ::testing::WithParamInterface<InitFailure> {};

TEST_P(InitCpWhoseFlushFails, EndsClosedWhateverTheOpenReturned) {
    // The two cases share the failing flush and differ in the open. Both must end in the same way,
    // so a caller can rely on the state without knowing which step went wrong.
    if (GetParam().openFails)
        board.failNextCall(SeamCall::SI_Open);
    // An armed failure is used up by one call. That is why the second initPort at the end of the
    // test runs undisturbed and can succeed.
    board.failNextCall(SeamCall::SI_FlushBuffers);

    EXPECT_FALSE(ok(port.initPort(FRAMING_8N1)));
    EXPECT_EQ(port.state, CP_CLOSE);
    EXPECT_FALSE(board.bridge().usbXpressOpen()) << "a port whose set-up failed is closed";

    EXPECT_TRUE(ok(port.initPort(FRAMING_8N1))) << "the next attempt can open it again";
}

INSTANTIATE_TEST_SUITE_P(Open, InitCpWhoseFlushFails,
                         ::testing::Values(InitFailure{"OpenSucceeded", false},
                                           InitFailure{"OpenFailed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BridgePortTest, InitCpWithoutABridgeFailsOnTheFlush) {
    // Nothing was selected, so initPort works with index 0, and after the unplugging no bridge
    // answers to it.
    board.unplug();
    EXPECT_FALSE(ok(port.initPort(FRAMING_8N1)));
    EXPECT_EQ(port.state, CP_CLOSE);
}

TEST_F(BridgePortTest, CloseMarksThePortClosedOnlyWhenItSucceeds) {
    ASSERT_TRUE(ok(port.initPort(FRAMING_8N1)));
    EXPECT_EQ(port.close(), PortStatus::Ok);
    EXPECT_EQ(port.state, CP_CLOSE);

    // The state is forced while no port is open, so this close has nothing to close and fails. If
    // close wrote CP_CLOSE regardless of the result, the forced state would be gone.
    port.state = CP_ENABLED;
    EXPECT_NE(port.close(), PortStatus::Ok);
    EXPECT_EQ(port.state, CP_ENABLED);
}

enum class Line { Dtr, Rts };

// One row is the levels before, a single set call and the levels after. The line that is not named
// must be the same before and after: with both active and DTR set to 0, the row expects DTR false
// and RTS still true.
struct LineCase {
    const char* name;
    bool dtrBefore;
    bool rtsBefore;
    Line line;
    std::uint8_t level;
    bool dtrAfter;
    bool rtsAfter;
};

class ModemLineSetting : public BridgePortTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ModemLineSetting, DrivesOneLineAndKeepsTheOther) {
    const LineCase& c = GetParam();
    ASSERT_TRUE(ok(port.initPort(FRAMING_8E1)));
    ASSERT_EQ(port.setRts(c.rtsBefore), PortStatus::Ok);
    ASSERT_EQ(port.setDtr(c.dtrBefore), PortStatus::Ok);
    // The two calls that set up the starting levels may have logged changes of their own. Clearing
    // the log leaves just what the tested call does.
    board.wireLog().clear();

    const PortStatus status = c.line == Line::Dtr ? port.setDtr(c.level) : port.setRts(c.level);

    EXPECT_EQ(status, PortStatus::Ok);
    EXPECT_EQ(board.bridge().dtr(), c.dtrAfter);
    EXPECT_EQ(board.bridge().rts(), c.rtsAfter);
    // Bit 0 is DTR and bit 1 is RTS. A set call first reads the current levels, which it needs to
    // keep the other line, and doesn't refresh the field after the change. With both lines active,
    // flowControl is therefore 0x03 even after DTR was switched off.
    EXPECT_EQ(port.flowControl, (c.dtrBefore ? 0x01 : 0) | (c.rtsBefore ? 0x02 : 0))
        << "the status read just before the change";
    const bool changed = c.dtrAfter != c.dtrBefore || c.rtsAfter != c.rtsBefore;
    const auto lines = lineChanges();
    // A change must show up as exactly one entry, so the other line can't flicker on the way.
    // Setting a line to the level it already has leaves no entry at all.
    ASSERT_EQ(lines.size(), changed ? 1u : 0u);
    if (changed) {
        EXPECT_EQ(lines[0].dtr, c.dtrAfter);
        EXPECT_EQ(lines[0].rts, c.rtsAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ModemLineSetting,
    ::testing::Values(LineCase{"DtrOnKeepsRtsActive", false, true, Line::Dtr, 1, true, true},
                      LineCase{"DtrOffKeepsRtsActive", true, true, Line::Dtr, 0, false, true},
                      LineCase{"DtrOnKeepsRtsInactive", false, false, Line::Dtr, 1, true, false},
                      LineCase{"RtsOffKeepsDtrActive", true, true, Line::Rts, 0, true, false},
                      LineCase{"RtsOnKeepsDtrActive", true, false, Line::Rts, 1, true, true},
                      LineCase{"RtsOnKeepsDtrInactive", false, false, Line::Rts, 1, false, true},
                      LineCase{"RtsAgainChangesNothing", false, true, Line::Rts, 1, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BridgePortTest, GetFlowStatusReportsDtrInBitZeroAndRtsInBitOne) {
    ASSERT_TRUE(ok(port.initPort(FRAMING_8E1)));
    ASSERT_EQ(port.setRts(1), PortStatus::Ok);
    EXPECT_EQ(port.getFlowStatus(), PortStatus::Ok);
    // After setRts the field still holds the levels from before the change, so it takes
    // getFlowStatus to see the new ones: 0x02 for RTS alone, then 0x02 | 0x01 = 0x03 once DTR is
    // active too.
    EXPECT_EQ(port.flowControl, 0x02);
    ASSERT_EQ(port.setDtr(1), PortStatus::Ok);
    ASSERT_EQ(port.getFlowStatus(), PortStatus::Ok);
    EXPECT_EQ(port.flowControl, 0x03);
}

TEST_F(BridgePortTest, BytesTravelOneByOneAndAsAWholeBuffer) {
    installEchoPrograms();
    ASSERT_TRUE(ok(port.initPort(FRAMING_8N1)));

    EXPECT_EQ(port.sendByte(0x5A), PortStatus::Ok);
    const std::vector<std::uint8_t> block{0x01, 0x02, 0x03};
    EXPECT_EQ(port.sendBytes(block), PortStatus::Ok);

    std::uint8_t byte = 0;
    EXPECT_EQ(port.readByte(byte), PortStatus::Ok);
    EXPECT_EQ(byte, 0x5A);
    // The size of the buffer is the number of bytes asked for. Four echoes are waiting and
    // readByte took the first, so three remain and the read can finish without waiting.
    std::vector<std::uint8_t> rest(3);
    std::uint32_t count = 0;
    EXPECT_EQ(port.readBytes(rest, count), PortStatus::Ok);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(rest, block);

    EXPECT_EQ(board.wireLog().sentBytes(), (std::vector<std::uint8_t>{0x5A, 0x01, 0x02, 0x03}));
    // The program's record and the log must agree on four bytes, although four more came back:
    // sentBytes leaves the echoes out.
    EXPECT_EQ(firmware.received, board.wireLog().sentBytes());
    EXPECT_EQ(clock.now(), 0us) << "nothing waited for a byte that was there";
}

TEST_F(BridgePortTest, ReadWithNothingToReadFailsAfterTheReadTimeout) {
    installEchoPrograms();
    ASSERT_TRUE(ok(port.initPort(FRAMING_8N1)));
    const auto before = clock.now();

    std::uint8_t byte = 0;
    // Starts at a value other than zero, so the 0 afterwards shows that readByte writes the count
    // even when it fails.
    std::uint32_t count = 7;
    EXPECT_NE(port.readByte(byte, count), PortStatus::Ok);
    EXPECT_EQ(count, 0u);
    // This is the default rxTimeout of 500 ms, passed in full on the manual clock.
    EXPECT_EQ(clock.now() - before, 500ms);
}

TEST_F(BridgePortTest, FlushDropsWhatTheChipSentBefore) {
    installEchoPrograms();
    ASSERT_TRUE(ok(port.initPort(FRAMING_8N1)));
    ASSERT_EQ(port.sendByte(0x11), PortStatus::Ok);

    // The echo of 0x11 is waiting at this point. Without the flush the next readByte would return
    // it and succeed.
    EXPECT_EQ(port.flushBuffers(1, 1), PortStatus::Ok);
    std::uint8_t byte = 0;
    EXPECT_NE(port.readByte(byte), PortStatus::Ok);
}

TEST_F(BridgePortTest, BytesAtTheWrongFramingAreLost) {
    installEchoPrograms(); // the firmware runs and listens at 8N1
    ASSERT_TRUE(ok(port.initPort(FRAMING_8E1)));

    EXPECT_EQ(port.sendByte(0x7F), PortStatus::Ok) << "the bridge sends it anyway";
    std::uint8_t byte = 0;
    EXPECT_NE(port.readByte(byte), PortStatus::Ok);
    EXPECT_TRUE(firmware.received.empty());
    // The log holds the byte on its way to the chip and no answer. The final false marks it as not
    // taken in; the bootloader test below has true in that place for a byte that was understood.
    EXPECT_EQ(board.wireLog().entries(),
              (std::vector<WireEntry>{{WireKind::ToChip, 0x7F, Framing::Data8Even1, false}}));
}

TEST_F(BridgePortTest, ResetWithRtsActiveStartsTheBootloader) {
    installEchoPrograms();
    ASSERT_TRUE(ok(port.initPort(FRAMING_8E1)));

    // RTS goes active before the DTR pulse and stays so throughout, because its level at the reset
    // decides which program starts. Setting DTR to 1 and back to 0 is the reset itself.
    ASSERT_EQ(port.setRts(1), PortStatus::Ok);
    ASSERT_EQ(port.setDtr(1), PortStatus::Ok);
    ASSERT_EQ(port.setDtr(0), PortStatus::Ok);
    ASSERT_EQ(port.sendByte(0x7F), PortStatus::Ok);

    EXPECT_EQ(bootloader.starts, 1);
    EXPECT_EQ(bootloader.received, std::vector<std::uint8_t>{0x7F});
    // The last two values of a line entry are DTR and RTS, so the three set calls read as RTS on,
    // DTR on, DTR off. The byte and its echo follow at 8E1, the framing of the bootloader.
    EXPECT_EQ(board.wireLog().entries(),
              (std::vector<WireEntry>{
                  {WireKind::Lines, 0, Framing::Other, true, false, true},
                  {WireKind::Lines, 0, Framing::Other, true, true, true},
                  {WireKind::Lines, 0, Framing::Other, true, false, true},
                  {WireKind::ToChip, 0x7F, Framing::Data8Even1, true},
                  {WireKind::FromChip, 0x7F, Framing::Data8Even1, true},
              }));
}

struct NoBackendCall {
    const char* name;
    // The port is a parameter because the table is built before any fixture exists. The lambda
    // also hides the different arguments, so one test body can run every row.
    std::function<PortStatus(BridgePort&)> call;
};

class WithoutABackend : public ::testing::TestWithParam<NoBackendCall> {
protected:
    // These must be declared before port, which is built on them.
    NullUsbXpress usbXpress;
    NullCp210xManufacturing manufacturing;
    ManualClock clock;
    BridgePort port{usbXpress, manufacturing, clock};
};

TEST_P(WithoutABackend, EveryPortCallFails) {
    // Just the failure is fixed here; which error status a call returns is left open.
    EXPECT_NE(GetParam().call(port), PortStatus::Ok);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, WithoutABackend,
    ::testing::Values(
        NoBackendCall{"GetNumDevices", [](BridgePort& p) { return p.getNumDevices(); }},
        NoBackendCall{"GetProductString", [](BridgePort& p) { return p.getProductString(0); }},
        NoBackendCall{"Open", [](BridgePort& p) { return p.open(0); }},
        NoBackendCall{"Close", [](BridgePort& p) { return p.close(); }},
        NoBackendCall{"SetBaudRate", [](BridgePort& p) { return p.setBaudRate(); }},
        NoBackendCall{"Flush", [](BridgePort& p) { return p.flushBuffers(1, 1); }},
        NoBackendCall{"GetFlowStatus", [](BridgePort& p) { return p.getFlowStatus(); }},
        NoBackendCall{"SetDtr", [](BridgePort& p) { return p.setDtr(1); }},
        NoBackendCall{"SetRts", [](BridgePort& p) { return p.setRts(1); }},
        NoBackendCall{"Read",
                      [](BridgePort& p) {
                          // readByte needs a place for its result; the value is of no interest,
                          // since the call has to fail.
                          std::uint8_t byte = 0;
                          return p.readByte(byte);
                      }},
        NoBackendCall{"Send", [](BridgePort& p) { return p.sendByte(0x7F); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WithoutABackend, ConnectAndInitFailAndLeaveThePortClosed) {
    EXPECT_FALSE(port.selectBridge());
    EXPECT_EQ(port.state, CP_CLOSE);
    // initPort is called although the selection failed, so it has to notice the missing back end
    // by itself and must not leave the port looking open.
    EXPECT_FALSE(ok(port.initPort(FRAMING_8N1)));
    EXPECT_EQ(port.state, CP_CLOSE);
    EXPECT_EQ(port.numDevices, 0);
}

} // namespace
} // namespace kiv
