/*
 * Checks which bridges the Linux back end finds in a sysfs tree, and how it opens and names them.
 * A test adds adapters to a fake tree in a temporary folder, builds a back end on that root and
 * compares what its two interfaces report: the manufacturing side lists the bridges in either
 * mode, the port side those in USBXpress mode. Further tests give each bridge a back end of its
 * own and attach bridges from a list of selectors. Opening is tried on a real pseudo-terminal, and
 * denied access in a child process.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "backends/backends.h"
#include "bridge/bridge_port.h"
#include "bridge/linux/linux_backend.h"
#include "fake_sysfs.h"

namespace kiv {
namespace {

using linux_bridge::SystemPaths;
using test::FakeAdapter;
using test::FakeSysfs;

struct Identity {
    std::string product;
    std::uint16_t vendorId;
    std::uint16_t productId;
    // Compares the text and both IDs, which lets the test check a whole list, order included, in
    // one step.
    bool operator==(const Identity&) const = default;
};

// GoogleTest prints values through this operator, so a failed comparison shows the text and the
// IDs in hexadecimal.
std::ostream& operator<<(std::ostream& out, const Identity& identity) {
    return out << '"' << identity.product << "\" " << std::hex << identity.vendorId << ':'
               << identity.productId;
}

struct EnumerationCase {
    const char* name;
    std::vector<FakeAdapter> adapters;
    std::vector<Identity> manufacturing; // every bridge, in index order
    std::vector<std::string> usbXpress;  // product texts the port library sees
};

// Both templates use the tty name ttyUSB0. Two adapters in one tree need different names, because
// the fake tree creates a link for each name and a second one of the same name fails; on() and
// withSerial() change it.
const FakeAdapter VCP{"ttyUSB0", SILICON_LABS_VID, CP210X_PID_VCP, CP210X_TEXT_VCP};
const FakeAdapter USBXPRESS{"ttyUSB0", SILICON_LABS_VID, CP210X_PID_USBXPRESS,
                            CP210X_TEXT_USBXPRESS};

// Works on a copy, so the shared templates keep their values.
FakeAdapter on(FakeAdapter adapter, const char* tty) {
    adapter.tty = tty;
    return adapter;
}

class SysfsEnumeration : public ::testing::TestWithParam<EnumerationCase> {};

TEST_P(SysfsEnumeration, ShowsEveryCp210xTtyToManufacturingAndUsbXpressModeOnesToThePort) {
    FakeSysfs sysfs;
    for (const FakeAdapter& adapter : GetParam().adapters)
        sysfs.add(adapter);
    const auto backend = linux_bridge::makeSysfsBackend(SystemPaths{sysfs.root(), "/dev"});

    Cp210xManufacturing& mfg = backend->manufacturing();
    // Starts at 99 so that a count of 0 proves the call has written it.
    std::uint32_t count = 99;
    ASSERT_EQ(mfg.CP210x_GetNumDevices(count), BRIDGE_SUCCESS);
    std::vector<Identity> seen;
    for (std::uint32_t index = 0; index < count; ++index) {
        CP210x_PRODUCT_STRING text{};
        ASSERT_EQ(mfg.CP210x_GetProductString(index, text, CP210x_RETURN_DESCRIPTION),
                  BRIDGE_SUCCESS);
        MfgHandle handle = 0;
        // The product text can be read by index, but the two IDs need an open handle.
        ASSERT_EQ(mfg.CP210x_Open(index, handle), BRIDGE_SUCCESS);
        Identity identity{text.data(), 0, 0};
        EXPECT_EQ(mfg.CP210x_GetDeviceVid(handle, identity.vendorId), BRIDGE_SUCCESS);
        EXPECT_EQ(mfg.CP210x_GetDevicePid(handle, identity.productId), BRIDGE_SUCCESS);
        EXPECT_EQ(mfg.CP210x_Close(handle), BRIDGE_SUCCESS);
        seen.push_back(identity);
    }
    EXPECT_EQ(seen, GetParam().manufacturing);
    // The index equal to the count is the first one past the end and must be refused. With no
    // bridge in the tree that is index 0.
    CP210x_PRODUCT_STRING beyond{};
    EXPECT_NE(mfg.CP210x_GetProductString(count, beyond, CP210x_RETURN_DESCRIPTION),
              BRIDGE_SUCCESS);

    UsbXpress& port = backend->usbXpress();
    std::int32_t portCount = 99;
    ASSERT_EQ(port.SI_GetNumDevices(portCount), BRIDGE_SUCCESS);
    std::vector<std::string> texts;
    // The port side numbers its bridges on its own. With a VCP bridge on ttyUSB2 and a USBXpress
    // one on ttyUSB10, the latter has index 1 on the manufacturing side and index 0 here.
    for (std::int32_t index = 0; index < portCount; ++index) {
        SI_DEVICE_STRING text{};
        ASSERT_EQ(
            port.SI_GetProductString(static_cast<std::uint8_t>(index), text, SI_RETURN_DESCRIPTION),
            BRIDGE_SUCCESS);
        texts.emplace_back(text.data());
    }
    EXPECT_EQ(texts, GetParam().usbXpress);
}

// ttyUSB10 is added first and would also come first if names were compared as text, so only an
// order by number puts ttyUSB2 ahead of it. The last two cases show that the driver decides what
// counts as a bridge, not the IDs: custom IDs under cp210x are listed, an adapter under ftdi_sio
// is not.
INSTANTIATE_TEST_SUITE_P(
    Trees, SysfsEnumeration,
    ::testing::Values(
        EnumerationCase{"NoBridge", {}, {}, {}},
        EnumerationCase{
            "OneInVcpMode", {VCP}, {{CP210X_TEXT_VCP, SILICON_LABS_VID, CP210X_PID_VCP}}, {}},
        EnumerationCase{"OneInUsbXpressMode",
                        {USBXPRESS},
                        {{CP210X_TEXT_USBXPRESS, SILICON_LABS_VID, CP210X_PID_USBXPRESS}},
                        {CP210X_TEXT_USBXPRESS}},
        EnumerationCase{"TwoInTheOrderOfTheirTtyNumbers",
                        {on(USBXPRESS, "ttyUSB10"), on(VCP, "ttyUSB2")},
                        {{CP210X_TEXT_VCP, SILICON_LABS_VID, CP210X_PID_VCP},
                         {CP210X_TEXT_USBXPRESS, SILICON_LABS_VID, CP210X_PID_USBXPRESS}},
                        {CP210X_TEXT_USBXPRESS}},
        EnumerationCase{"UnknownProductText",
                        {{"ttyUSB0", SILICON_LABS_VID, CP210X_PID_VCP, "Gadget Bridge 3000"}},
                        {{"Gadget Bridge 3000", SILICON_LABS_VID, CP210X_PID_VCP}},
                        {}},
        EnumerationCase{"CustomIdsAndNoProductText",
                        {{"ttyUSB0", 0x1234, 0x5678, ""}},
                        {{"", 0x1234, 0x5678}},
                        {}},
        EnumerationCase{"AdapterOfAnotherDriverIsNoBridge",
                        {{"ttyUSB0", 0x0403, 0x6001, "FT232R USB UART", 1, 2, "ftdi_sio"}},
                        {},
                        {}}),
    [](const auto& info) { return std::string(info.param.name); });

FakeAdapter withSerial(FakeAdapter adapter, const char* tty, const char* serial) {
    adapter.tty = tty;
    adapter.serial = serial;
    return adapter;
}

// Three bridges as a station has them: two with serial numbers, one without.
void addThreeBridges(FakeSysfs& sysfs) {
    sysfs.add(withSerial(VCP, "ttyUSB0", "0001"));
    sysfs.add(withSerial(USBXPRESS, "ttyUSB1", "0002"));
    sysfs.add(on(USBXPRESS, "ttyUSB2"));
}

struct StationBridgesCase {
    const char* name;
    std::vector<FakeAdapter> adapters;
    // The serial number if no other bridge in the tree has the same one, otherwise the path of the
    // tty.
    std::vector<std::string> ids;
    // Runs parallel to ids. A bridge in VCP mode gives 0, because its back end still offers it to
    // the manufacturing side but has no port to show.
    std::vector<std::int32_t> usbXpressPorts; // what each back end's port library sees
};

class SysfsBridgePerBackEnd : public ::testing::TestWithParam<StationBridgesCase> {};

TEST_P(SysfsBridgePerBackEnd, EachBridgeIsKnownApartAndSeenAloneByItsBackEnd) {
    const StationBridgesCase& c = GetParam();
    FakeSysfs sysfs;
    for (const FakeAdapter& adapter : c.adapters)
        sysfs.add(adapter);
    auto backends = linux_bridge::makeSysfsBackendPerBridge(SystemPaths{sysfs.root(), "/dev"});
    // Has to stop the test on a mismatch, since the loop uses the same index for the expected
    // lists.
    ASSERT_EQ(backends.size(), c.ids.size());
    for (std::size_t i = 0; i < backends.size(); ++i) {
        EXPECT_EQ(backends[i].id, c.ids[i]);
        BridgeBackend& backend = *backends[i].backend;
        std::uint32_t count = 0;
        ASSERT_EQ(backend.manufacturing().CP210x_GetNumDevices(count), BRIDGE_SUCCESS);
        // Several bridges are in the tree, yet a back end must report just its own.
        EXPECT_EQ(count, 1u) << c.ids[i];
        std::int32_t ports = 0;
        ASSERT_EQ(backend.usbXpress().SI_GetNumDevices(ports), BRIDGE_SUCCESS);
        EXPECT_EQ(ports, c.usbXpressPorts[i]) << c.ids[i];
    }
}

// When two bridges share the serial number 0001, both fall back to their tty paths, the first one
// included, as the number would be ambiguous for either. The third keeps its 0003.
INSTANTIATE_TEST_SUITE_P(
    Stations, SysfsBridgePerBackEnd,
    ::testing::Values(StationBridgesCase{"BySerialOrByTtyWithoutOne",
                                         {withSerial(VCP, "ttyUSB0", "0001"),
                                          withSerial(USBXPRESS, "ttyUSB1", "0002"),
                                          on(USBXPRESS, "ttyUSB2")},
                                         {"0001", "0002", "/dev/ttyUSB2"},
                                         {0, 1, 1}},
                      // Many CP2102 leave the factory with the same serial number.
                      StationBridgesCase{"ByTtyWhenTheSerialIsShared",
                                         {withSerial(USBXPRESS, "ttyUSB0", "0001"),
                                          withSerial(USBXPRESS, "ttyUSB1", "0001"),
                                          withSerial(VCP, "ttyUSB2", "0003")},
                                         {"/dev/ttyUSB0", "/dev/ttyUSB1", "0003"},
                                         {1, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AttachedBridgeList, ACommaListAttachesTheMachinesBridgesAndTheOthersInItsOrder) {
    FakeSysfs sysfs;
    addThreeBridges(sysfs);
    // attachBridges takes no paths, so the root of the fake tree reaches the "linux" selector
    // through the environment. The variable is removed right after the call, or later tests in
    // this process would search a folder that no longer exists.
    setenv(linux_bridge::SYSFS_ROOT_VARIABLE, sysfs.root().c_str(), 1);
    const AttachedBridges attached =
        attachBridges("sim:usbxpress,linux,tty:/dev/pts/9,sim,nothing");
    unsetenv(linux_bridge::SYSFS_ROOT_VARIABLE);
    std::vector<std::string> ids;
    for (const AttachedBridge& bridge : attached.bridges)
        ids.push_back(bridge.id);
    // The one selector "linux" expands in place to the three bridges of the tree. Simulated boards
    // are numbered among themselves, so the second is sim2 although four other bridges lie
    // between. The unknown selector is reported and doesn't stop the rest.
    EXPECT_EQ(ids, (std::vector<std::string>{"sim1", "0001", "0002", "/dev/ttyUSB2", "/dev/pts/9",
                                             "sim2"}));
    EXPECT_EQ(attached.unknownSelectors, std::vector<std::string>{"nothing"});
}

TEST(SysfsEnumeration, TreeWithoutTtysHasNoBridgeRatherThanAFailure) {
    test::TempFolder empty;
    // The root itself doesn't exist, which has to read as a machine without bridges: the call
    // succeeds and sets the count to 0.
    const auto backend =
        linux_bridge::makeSysfsBackend(SystemPaths{empty.path() / "missing", "/dev"});
    std::uint32_t count = 99;
    EXPECT_EQ(backend->manufacturing().CP210x_GetNumDevices(count), BRIDGE_SUCCESS);
    EXPECT_EQ(count, 0u);
}

TEST(SysfsEnumeration, ProductTextLongerThanTheBufferIsCutAndTerminated) {
    FakeSysfs sysfs;
    // Works as long as 300 characters fill both buffers. The expected text is one character
    // shorter than the buffer, which leaves room for the terminating zero.
    sysfs.add({"ttyUSB0", SILICON_LABS_VID, CP210X_PID_USBXPRESS, std::string(300, 'x')});
    const auto backend = linux_bridge::makeSysfsBackend(SystemPaths{sysfs.root(), "/dev"});
    CP210x_PRODUCT_STRING mfgText{};
    ASSERT_EQ(backend->manufacturing().CP210x_GetProductString(0, mfgText, 1), BRIDGE_SUCCESS);
    EXPECT_EQ(std::string(mfgText.data()), std::string(mfgText.size() - 1, 'x'));
    SI_DEVICE_STRING portText{};
    ASSERT_EQ(backend->usbXpress().SI_GetProductString(0, portText, 1), BRIDGE_SUCCESS);
    EXPECT_EQ(std::string(portText.data()), std::string(portText.size() - 1, 'x'));
}

// The tool's own connect against a tree whose one USBXpress-mode bridge sits behind a VCP one:
// it selects that bridge and opens the tty named after it in the device folder.
TEST(SysfsEnumeration, ConnectSelectsTheUsbXpressBridgeAndOpensItsTty) {
    FakeSysfs sysfs;
    sysfs.add(on(VCP, "ttyUSB0"));
    sysfs.add(on(USBXPRESS, "ttyUSB1"));
    test::TempFolder dev;
    // The test holds the master end and so plays the part of the chip. O_NOCTTY keeps the terminal
    // from becoming the controlling one of the test process.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // The other end can't be opened before both grantpt and unlockpt have succeeded.
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    // The link gives the pty the name that the back end derives from the tree. There is no ttyUSB0
    // in this folder, so picking the wrong bridge would make initPort fail.
    std::filesystem::create_symlink(ptsname(master), dev.path() / "ttyUSB1");

    const auto backend = linux_bridge::makeSysfsBackend(SystemPaths{sysfs.root(), dev.path()});
    ManualClock clock;
    BridgePort port(backend->usbXpress(), backend->manufacturing(), clock);
    ASSERT_TRUE(port.selectBridge());
    // The VCP bridge isn't counted on the port side, so the bridge on ttyUSB1 has index 0.
    EXPECT_EQ(port.selected, 0);
    ASSERT_TRUE(ok(port.initPort(FRAMING_8N1)));
    EXPECT_EQ(port.sendByte(0x5A), PortStatus::Ok);
    std::uint8_t received = 0;
    EXPECT_EQ(read(master, &received, 1), 1);
    EXPECT_EQ(received, 0x5A);
    EXPECT_EQ(port.close(), PortStatus::Ok);
    close(master);
}

// Opening as a user who may not: the memo is told why, once, while the search goes on.
void openWithoutPermission(const std::filesystem::path& sysfsRoot,
                           const std::filesystem::path& devRoot) {
    // File permissions don't hold back root, so a test run as root first becomes an ordinary user.
    // The group has to change before the user, because the right to change it is lost with setuid.
    // This affects just the child process of the death test.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
        std::exit(10);
    const auto backend = linux_bridge::makeSysfsBackend(SystemPaths{sysfsRoot, devRoot});
    SiHandle handle = 0;
    if (backend->usbXpress().SI_Open(0, handle) == BRIDGE_SUCCESS)
        std::exit(11);
    const std::vector<std::string> notices = backend->takeNotices();
    const std::string path = (devRoot / "ttyUSB0").string();
    // The exit codes tell the steps apart: 10 for the change of user, 11 for an open that
    // succeeded, 12 for wrong notices and 13 for a repeated notice.
    if (notices.size() != 2 || notices[0] != "Cannot open " + path + ": permission denied" ||
        notices[1].find("udev rule") == std::string::npos)
        std::exit(12);
    // The earlier notices were taken out of the list, so anything found after this second refusal
    // would be a repetition.
    backend->usbXpress().SI_Open(0, handle);
    if (!backend->takeNotices().empty())
        std::exit(13);
    std::exit(0);
}

TEST(SysfsEnumerationDeathTest, DeviceThatCannotBeOpenedIsExplainedOnceInTheMemo) {
    FakeSysfs sysfs;
    sysfs.add(USBXPRESS);
    test::TempFolder dev;
    test::writeFile(dev.path() / "ttyUSB0", "");
    // Both folders must be open to the user the child turns into. Otherwise the search in the tree
    // would already fail, and the denied access would not come from the device file.
    std::filesystem::permissions(dev.path(), std::filesystem::perms(0755));
    std::filesystem::permissions(sysfs.root(), std::filesystem::perms(0755));
    std::filesystem::permissions(dev.path() / "ttyUSB0", std::filesystem::perms::none);
    // Runs the function in a child process, which is needed because it gives up its rights and
    // ends with std::exit. Code 0 is reached only if each step went as expected.
    EXPECT_EXIT(openWithoutPermission(sysfs.root(), dev.path()), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace kiv
