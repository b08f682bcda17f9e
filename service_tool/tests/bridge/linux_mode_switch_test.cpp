/*
 * Checks how the Linux back end changes a bridge's product ID over USB and what it tells the memo
 * when it can't. A fake sysfs tree supplies the bridge, while a recording opener and the devices
 * it hands out note each request in one UsbRecord owned by the fixture. The tests then compare
 * that record, the returned status codes and the notices. The last tests use the back end for a
 * plain tty path, which reports one bridge but refuses to change its ID.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/backends.h"
#include "bridge/linux/linux_backend.h"
#include "fake_sysfs.h"

namespace kiv {
namespace {

using linux_bridge::UsbControlSetup;
using linux_bridge::UsbResult;

// What the bridge's USB device node was asked, in order.
struct UsbRecord {
    std::vector<std::string> opens; // "bus/address"
    std::vector<UsbControlSetup> transfers;
    int resets = 0;
};

// Answers transfers with a result fixed at construction. The record is a reference because the
// device belongs to the back end, and the test still needs the notes after the device is closed.
class RecordingUsbDevice final : public linux_bridge::UsbDevice {
public:
    RecordingUsbDevice(UsbRecord& record, UsbResult transferResult)
        : record_(record), transferResult_(transferResult) {}
    UsbResult controlTransfer(const UsbControlSetup& setup) override {
        record_.transfers.push_back(setup);
        return transferResult_;
    }
    // Succeeds whatever the transfer result is, so a failing CP210x_Reset in these tests can only
    // come from a node that didn't open.
    UsbResult reset() override {
        ++record_.resets;
        return UsbResult::Ok;
    }

private:
    UsbRecord& record_;
    UsbResult transferResult_;
};

class RecordingUsbOpener final : public linux_bridge::UsbDeviceOpener {
public:
    RecordingUsbOpener(UsbRecord& record, UsbResult openResult, UsbResult transferResult)
        : record_(record), openResult_(openResult), transferResult_(transferResult) {}
    std::unique_ptr<linux_bridge::UsbDevice> open(int busNumber, int deviceAddress,
                                                  UsbResult& result) override {
        // Noted before the result is looked at, so refused attempts count too. The test for
        // repeated refusals depends on this when it expects three opens.
        record_.opens.push_back(std::to_string(busNumber) + "/" + std::to_string(deviceAddress));
        result = openResult_;
        if (openResult_ != UsbResult::Ok)
            return nullptr;
        return std::make_unique<RecordingUsbDevice>(record_, transferResult_);
    }

private:
    UsbRecord& record_;
    UsbResult openResult_;
    UsbResult transferResult_;
};

struct SwitchCase {
    const char* name;
    UsbResult openResult;
    UsbResult transferResult;
    // True needs both results to be Ok: the node has to open and the bridge has to accept the
    // transfer.
    bool pidWritten;
    std::vector<std::string> notices; // the beginnings of the memo lines
};

// One bridge in VCP mode at bus 3, address 7; its USB node answers as the test sets.
class BridgeOnBus : public ::testing::Test {
protected:
    BridgeOnBus() {
        // Bus 3 and address 7 come back in two forms: as "3/7" in the recorded opens, and padded
        // to three digits as 003/007 in the notices.
        sysfs_.add({"ttyUSB0", SILICON_LABS_VID, CP210X_PID_VCP, CP210X_TEXT_VCP, 3, 7});
    }

    // Combines the real sysfs search with the recording opener. The opener refers to the fixture's
    // record, so the returned back end must not outlive the fixture.
    std::unique_ptr<linux_bridge::LinuxBackend> backend(UsbResult openResult,
                                                        UsbResult transferResult) {
        return std::make_unique<linux_bridge::LinuxBackend>(
            std::make_unique<linux_bridge::SysfsBridgeSource>(
                linux_bridge::SystemPaths{sysfs_.root(), "/dev"}),
            std::make_unique<RecordingUsbOpener>(record_, openResult, transferResult));
    }

    test::FakeSysfs sysfs_;
    UsbRecord record_;
};

class ModeSwitch : public BridgeOnBus, public ::testing::WithParamInterface<SwitchCase> {};

// The way the tool switches: open, write the ID, reset, close.
TEST_P(ModeSwitch, WritesTheProductIdWithOneVendorRequestThenResetsTheDevice) {
    const SwitchCase& c = GetParam();
    const auto bridges = backend(c.openResult, c.transferResult);
    Cp210xManufacturing& mfg = bridges->manufacturing();
    MfgHandle handle = 0;
    // Opening a handle succeeds in all the cases, even where the USB node is refused or gone. That
    // failure shows up later, in CP210x_SetPid and CP210x_Reset.
    ASSERT_EQ(mfg.CP210x_Open(0, handle), BRIDGE_SUCCESS);
    EXPECT_EQ(mfg.CP210x_SetPid(handle, CP210X_PID_USBXPRESS) == BRIDGE_SUCCESS, c.pidWritten);
    const std::uint8_t resetStatus = mfg.CP210x_Reset(handle);
    EXPECT_EQ(mfg.CP210x_Close(handle), BRIDGE_SUCCESS);

    // This branch also covers the bridge that refuses the transfer: the ID is not written then,
    // but the reset is still sent and succeeds.
    if (c.openResult == UsbResult::Ok) {
        EXPECT_EQ(resetStatus, BRIDGE_SUCCESS);
        // One open for two requests: the ID write and the reset share the same USB device.
        EXPECT_EQ(record_.opens, std::vector<std::string>{"3/7"});
        // The new product ID travels in the setup values themselves, as the last of the four. The
        // comparison with a list of one also rules out a second transfer.
        const UsbControlSetup expected{0x40, 0xFF, 0x3702, CP210X_PID_USBXPRESS};
        EXPECT_EQ(record_.transfers, std::vector<UsbControlSetup>{expected});
        EXPECT_EQ(record_.resets, 1);
    } else {
        EXPECT_NE(resetStatus, BRIDGE_SUCCESS);
        EXPECT_TRUE(record_.transfers.empty());
        EXPECT_EQ(record_.resets, 0);
    }
    const std::vector<std::string> notices = bridges->takeNotices();
    // Has to be an ASSERT, because the loop below uses the same index for both lists.
    ASSERT_EQ(notices.size(), c.notices.size());
    for (std::size_t i = 0; i < notices.size(); ++i)
        EXPECT_TRUE(notices[i].starts_with(c.notices[i])) << notices[i];
}

// A transfer refused by the bridge yields no notice, just the failed status. Denied access yields
// two lines, the reason and the advice about the udev rule; a device that is gone yields the
// reason alone.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ModeSwitch,
    ::testing::Values(
        SwitchCase{"Written", UsbResult::Ok, UsbResult::Ok, true, {}},
        SwitchCase{"RefusedByTheBridge", UsbResult::Ok, UsbResult::Failed, false, {}},
        SwitchCase{"NodeNotWritable",
                   UsbResult::AccessDenied,
                   UsbResult::Ok,
                   false,
                   {"Cannot open USB device /dev/bus/usb/003/007: permission denied",
                    "Changing the driver mode needs write access to it: install the udev rule"}},
        SwitchCase{"DeviceGone",
                   UsbResult::NotFound,
                   UsbResult::Ok,
                   false,
                   {"Cannot open USB device /dev/bus/usb/003/007: no such device"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BridgeOnBus, RepeatedRefusalIsToldOnceUntilTheDeviceOpens) {
    const auto bridges = backend(UsbResult::AccessDenied, UsbResult::Ok);
    Cp210xManufacturing& mfg = bridges->manufacturing();
    // Each round takes a new handle, so the node is tried three times. The two lines of the first
    // refusal must not be repeated by the second and third.
    for (int attempt = 0; attempt < 3; ++attempt) {
        MfgHandle handle = 0;
        ASSERT_EQ(mfg.CP210x_Open(0, handle), BRIDGE_SUCCESS);
        mfg.CP210x_SetPid(handle, CP210X_PID_USBXPRESS);
        mfg.CP210x_Close(handle);
    }
    EXPECT_EQ(record_.opens.size(), 3u);
    EXPECT_EQ(bridges->takeNotices().size(), 2u);
    // Taking the notices empties the list, so the second call finds nothing.
    EXPECT_TRUE(bridges->takeNotices().empty());
}

TEST(TtyBridge, ReportsOneUsbXpressBridgeWhoseIdCannotBeRewritten) {
    const auto backend = makeBridgeBackend("tty:/dev/null");
    ASSERT_TRUE(backend->usable());
    Cp210xManufacturing& mfg = backend->manufacturing();
    std::uint32_t count = 0;
    ASSERT_EQ(mfg.CP210x_GetNumDevices(count), BRIDGE_SUCCESS);
    EXPECT_EQ(count, 1u);
    CP210x_PRODUCT_STRING text{};
    ASSERT_EQ(mfg.CP210x_GetProductString(0, text, CP210x_RETURN_DESCRIPTION), BRIDGE_SUCCESS);
    EXPECT_STREQ(text.data(), CP210X_TEXT_USBXPRESS);
    MfgHandle handle = 0;
    ASSERT_EQ(mfg.CP210x_Open(0, handle), BRIDGE_SUCCESS);
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    mfg.CP210x_GetDeviceVid(handle, vendorId);
    mfg.CP210x_GetDevicePid(handle, productId);
    EXPECT_EQ(vendorId, SILICON_LABS_VID);
    EXPECT_EQ(productId, CP210X_PID_USBXPRESS);
    EXPECT_NE(mfg.CP210x_SetPid(handle, CP210X_PID_VCP), BRIDGE_SUCCESS);
    // CP210x_SetPid and CP210x_Reset both fail, yet a single notice is expected below for the two
    // of them.
    EXPECT_NE(mfg.CP210x_Reset(handle), BRIDGE_SUCCESS);
    mfg.CP210x_Close(handle);
    EXPECT_EQ(backend->takeNotices(),
              std::vector<std::string>{"/dev/null is no USB device: its product ID cannot be "
                                       "changed"});

    std::int32_t portCount = 0;
    // The port library must see the bridge as well, or the tool could not select it and open the
    // tty.
    ASSERT_EQ(backend->usbXpress().SI_GetNumDevices(portCount), BRIDGE_SUCCESS);
    EXPECT_EQ(portCount, 1);
}

TEST(TtyBridge, SelectorWithoutAPathIsTheStandIn) {
    // The factory returns an object even for a selector without a path, so callers have to ask
    // usable() before they work with it.
    EXPECT_FALSE(makeBridgeBackend("tty:")->usable());
}

} // namespace
} // namespace kiv
