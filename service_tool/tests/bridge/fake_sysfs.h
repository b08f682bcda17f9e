#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "temp_folder.h"

namespace kiv::test {

// A USB serial adapter as the kernel lays it out under /sys.
struct FakeAdapter {
    std::string tty; // e.g. "ttyUSB0"
    std::uint16_t vendorId;
    std::uint16_t productId;
    std::string product; // empty: the device has no product text
    int busNumber = 1;
    int deviceAddress = 2;
    std::string driver = "cp210x";
    std::string serial = {}; // empty: the device has no serial number
};

// A sysfs tree in a temporary folder: devices/ with the USB device, its interface and port,
// class/tty/ with links to the ttys, bus/usb-serial/drivers/ with the drivers.
class FakeSysfs {
public:
    FakeSysfs() {
        // Serial devices that are no USB adapters are always there.
        std::filesystem::create_directories(root() / "class" / "tty" / "ttyS0");
        std::filesystem::create_directories(root() / "class" / "tty" / "tty1");
    }

    const std::filesystem::path& root() const { return folder_.path(); }

    void add(const FakeAdapter& adapter) {
        namespace fs = std::filesystem;
        const std::string port = std::to_string(adapter.busNumber) + "-" + std::to_string(++ports_);
        const fs::path usbDevice =
            root() / "devices" / "pci0000:00" / ("usb" + std::to_string(adapter.busNumber)) / port;
        writeFile(usbDevice / "idVendor", hex(adapter.vendorId));
        writeFile(usbDevice / "idProduct", hex(adapter.productId));
        if (!adapter.product.empty())
            writeFile(usbDevice / "product", adapter.product + "\n");
        if (!adapter.serial.empty())
            writeFile(usbDevice / "serial", adapter.serial + "\n");
        writeFile(usbDevice / "busnum", std::to_string(adapter.busNumber) + "\n");
        writeFile(usbDevice / "devnum", std::to_string(adapter.deviceAddress) + "\n");
        const fs::path portDevice = usbDevice / (port + ":1.0") / adapter.tty;
        const fs::path classDevice = portDevice / "tty" / adapter.tty;
        fs::create_directories(classDevice);
        const fs::path driver = root() / "bus" / "usb-serial" / "drivers" / adapter.driver;
        fs::create_directories(driver);
        fs::create_directory_symlink(driver, portDevice / "driver");
        fs::create_directory_symlink(portDevice, classDevice / "device");
        fs::create_directory_symlink(classDevice, root() / "class" / "tty" / adapter.tty);
    }

private:
    static std::string hex(std::uint16_t value) {
        char text[8];
        std::snprintf(text, sizeof text, "%04x\n", value);
        return text;
    }

    TempFolder folder_;
    int ports_ = 0;
};

} // namespace kiv::test
