/*
 * Runs the `tty:` bridge back end against a pseudo-terminal, with no real adapter attached. Each
 * fixture test gets a pty pair: the back end opens the slave by its path, and the test writes and
 * reads the master as the device would. SetUp has to make the master and unlock the slave before
 * the back end can open it, and TearDown closes what is still open. The tests share the master
 * descriptor and the port handle, so one that closes either must also reset the member.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "backends/backends.h"

namespace kiv {
namespace {

// The tty back end on the slave side of a fresh pty; the test plays the device on the master.
class TtyOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        // ptsname returns a static buffer, so the path is joined into a string of its own at once.
        backend_ = makeBridgeBackend(std::string("tty:") + ptsname(master_));
        // The first value bounds writes and the second reads: the large write test raises the
        // first, the slow read tests the second.
        ASSERT_EQ(port().SI_SetTimeouts(500, 50), BRIDGE_SUCCESS);
        ASSERT_EQ(port().SI_Open(0, handle_), BRIDGE_SUCCESS);
    }
    void TearDown() override {
        // TearDown also runs after a fatal failure in SetUp, so 0 and -1 mark what was never
        // opened or is already closed.
        if (handle_ != 0)
            port().SI_Close(handle_);
        if (master_ >= 0)
            close(master_);
    }

    UsbXpress& port() { return backend_->usbXpress(); }

    // A failed ASSERT in here leaves only this helper; the calling test goes on.
    void deviceSends(const std::vector<std::uint8_t>& bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }

    // Bytes the tool sent, as far as they have arrived.
    std::vector<std::uint8_t> deviceReceives(std::size_t count) {
        // The result is short when the bytes stop coming, so a lost byte shows as a failed
        // comparison and not as a hang.
        std::vector<std::uint8_t> bytes;
        while (bytes.size() < count) {
            // The two seconds start again for each chunk; they limit silence, not the whole
            // transfer.
            pollfd watch{master_, POLLIN, 0};
            if (poll(&watch, 1, 2000) <= 0)
                break;
            std::uint8_t chunk[4096];
            // Capped at what is still due, so bytes beyond `count` stay in the pty for the next
            // call.
            const ssize_t n = read(master_, chunk, std::min(sizeof chunk, count - bytes.size()));
            if (n <= 0)
                break;
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
        return bytes;
    }

    void expectBytesBothWays() {
        const std::uint8_t out[] = {0x7F, 0x00, 0xFF};
        std::uint32_t written = 0;
        ASSERT_EQ(port().SI_Write(handle_, out, written), BRIDGE_SUCCESS);
        EXPECT_EQ(written, 3u);
        EXPECT_EQ(deviceReceives(3), (std::vector<std::uint8_t>{0x7F, 0x00, 0xFF}));
        // One byte without a line end: a tty left in canonical mode would hold it back and the
        // read would time out.
        deviceSends({0x79});
        std::uint8_t in = 0;
        std::uint32_t received = 0;
        EXPECT_EQ(port().SI_Read(handle_, std::span(&in, 1), received), BRIDGE_SUCCESS);
        EXPECT_EQ(in, 0x79);
    }

    int master_ = -1;
    std::unique_ptr<BridgeBackend> backend_;
    SiHandle handle_ = 0;
};

// `word` holds the data bits in its high byte, then a digit for parity and one for stop bits:
// 0x0820 is 8 data bits, parity 2 (even), stop 0 (one). `name` becomes part of the test name, so
// it must be unique and alphanumeric.
struct FramingCase {
    const char* name;
    std::uint16_t word;
    std::uint8_t status;
};

class TtyFraming : public TtyOnPty, public ::testing::WithParamInterface<FramingCase> {};

// A pty has no parity: the bootloader's 8E1 fails that one call and the port stays usable.
TEST_P(TtyFraming, RefusedFramingFailsOnlyThatCall) {
    EXPECT_EQ(port().SI_SetLineControl(handle_, GetParam().word), GetParam().status);
    expectBytesBothWays();
}

INSTANTIATE_TEST_SUITE_P(
    Words, TtyFraming,
    ::testing::Values(FramingCase{"Firmware8N1", 0x0800, BRIDGE_SUCCESS},
                      FramingCase{"Bootloader8E1", 0x0820, BRIDGE_DEVICE_IO_FAILED},
                      FramingCase{"OneAndAHalfStopBits", 0x0801, BRIDGE_INVALID_PARAMETER},
                      FramingCase{"NineDataBits", 0x0900, BRIDGE_INVALID_PARAMETER},
                      FramingCase{"MarkParity", 0x0830, BRIDGE_INVALID_PARAMETER}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TtyOnPty, ModemLinesAPtyLacksFailTheirCallsOnly) {
    EXPECT_EQ(port().SI_SetBaudRate(handle_, 38400), BRIDGE_SUCCESS);
    // Just a failure is asked for here, not a particular code.
    EXPECT_NE(port().SI_SetModemLines(handle_, 0, 1, 0, 0, 0, 0), BRIDGE_SUCCESS);
    std::uint8_t status = 0xAA;
    EXPECT_NE(port().SI_GetModemStatus(handle_, status), BRIDGE_SUCCESS);
    EXPECT_EQ(port().SI_FlushBuffers(handle_, 1, 1), BRIDGE_SUCCESS);
    expectBytesBothWays();
}

TEST_F(TtyOnPty, UnsupportedBaudRateIsRefused) {
    // 12345 is none of the termios speed constants, while 38400 is.
    EXPECT_EQ(port().SI_SetBaudRate(handle_, 12345), BRIDGE_DEVICE_IO_FAILED);
}

TEST_F(TtyOnPty, ShortReadTimesOutAndTellsHowManyArrived) {
    deviceSends({0x01, 0x02});
    std::uint8_t in[4]{};
    std::uint32_t received = 0;
    // Four bytes are asked for and two are there, so the read must wait out its limit and still
    // hand over the two.
    EXPECT_EQ(port().SI_Read(handle_, in, received), BRIDGE_READ_TIMED_OUT);
    EXPECT_EQ(received, 2u);
    EXPECT_EQ(in[0], 0x01);
    EXPECT_EQ(in[1], 0x02);
}

TEST_F(TtyOnPty, ReadCollectsBytesThatArriveInPieces) {
    std::thread device([this] {
        for (std::uint8_t byte = 1; byte <= 3; ++byte) {
            deviceSends({byte});
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // The wait is far longer than the 5 ms gaps, so a slow thread does not turn into a timeout.
    ASSERT_EQ(port().SI_SetTimeouts(500, 2000), BRIDGE_SUCCESS);
    std::uint8_t in[3]{};
    std::uint32_t received = 0;
    EXPECT_EQ(port().SI_Read(handle_, in, received), BRIDGE_SUCCESS);
    device.join();
    EXPECT_EQ(received, 3u);
    EXPECT_EQ(std::vector<std::uint8_t>(in, in + 3), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(TtyOnPty, WriteLargerThanTheTtyBufferGoesOutWhole) {
    std::vector<std::uint8_t> image(256 * 1024);
    // 7 is odd, so the pattern runs through all 256 byte values before it repeats: 0, 7, 14, up to
    // 252, then 3.
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_EQ(port().SI_SetTimeouts(5000, 50), BRIDGE_SUCCESS);
    std::vector<std::uint8_t> arrived;
    // The reader must run beside the write: a pty holds far less than 256 KiB, and an undrained
    // one would stall the write. `arrived` may be looked at only after the join.
    std::thread device([&] { arrived = deviceReceives(image.size()); });
    std::uint32_t written = 0;
    EXPECT_EQ(port().SI_Write(handle_, image, written), BRIDGE_SUCCESS);
    device.join();
    EXPECT_EQ(written, image.size());
    EXPECT_EQ(arrived, image);
}

TEST_F(TtyOnPty, DeviceThatGoesAwayFailsTheReadInsteadOfWaiting) {
    // A read that missed the hang-up would sit here for the long limit and then report a timeout,
    // not an I/O failure.
    ASSERT_EQ(port().SI_SetTimeouts(500, 60000), BRIDGE_SUCCESS);
    close(master_);
    master_ = -1;
    std::uint8_t in = 0;
    std::uint32_t received = 0;
    EXPECT_EQ(port().SI_Read(handle_, std::span(&in, 1), received), BRIDGE_DEVICE_IO_FAILED);
    EXPECT_EQ(received, 0u);
}

TEST_F(TtyOnPty, ClosedHandleIsRefused) {
    ASSERT_EQ(port().SI_Close(handle_), BRIDGE_SUCCESS);
    // Zeroing the member keeps TearDown from closing the handle again, while the copy serves the
    // calls below.
    const SiHandle closed = std::exchange(handle_, 0);
    std::uint8_t byte = 0;
    std::uint32_t count = 0;
    EXPECT_EQ(port().SI_Write(closed, std::span(&byte, 1), count), BRIDGE_INVALID_HANDLE);
    EXPECT_EQ(port().SI_Read(closed, std::span(&byte, 1), count), BRIDGE_INVALID_HANDLE);
    EXPECT_EQ(port().SI_Close(closed), BRIDGE_INVALID_HANDLE);
}

TEST(TtyBridge, MissingDeviceFailsToOpenWithAMemoLine) {
    // Making the back end succeeds even for a missing device; the failure comes with SI_Open, and
    // the notice names the path without its `tty:` prefix.
    const auto backend = makeBridgeBackend("tty:/nonexistent/ttyKIV");
    SiHandle handle = 0;
    EXPECT_NE(backend->usbXpress().SI_Open(0, handle), BRIDGE_SUCCESS);
    EXPECT_EQ(
        backend->takeNotices(),
        std::vector<std::string>{"Cannot open /nonexistent/ttyKIV: No such file or directory"});
}

} // namespace
} // namespace kiv
