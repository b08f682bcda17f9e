#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace kiv::linux_bridge {

enum class UsbResult { Ok, AccessDenied, NotFound, Failed };

// A vendor control transfer without a data stage.
struct UsbControlSetup {
    std::uint8_t requestType = 0;
    std::uint8_t request = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
    bool operator==(const UsbControlSetup&) const = default;
};

// One opened USB device node.
class UsbDevice {
public:
    virtual ~UsbDevice() = default;
    virtual UsbResult controlTransfer(const UsbControlSetup& setup) = 0;
    // The device leaves the bus and enumerates anew; Ok also when it came back as a new device.
    virtual UsbResult reset() = 0;
};

class UsbDeviceOpener {
public:
    virtual ~UsbDeviceOpener() = default;
    // The device at `busNumber`/`deviceAddress`; null with `result` telling why.
    virtual std::unique_ptr<UsbDevice> open(int busNumber, int deviceAddress,
                                            UsbResult& result) = 0;
};

// The opener on libusb-1.0.
std::unique_ptr<UsbDeviceOpener> makeLibusbOpener();

std::string describe(UsbResult result);

} // namespace kiv::linux_bridge
