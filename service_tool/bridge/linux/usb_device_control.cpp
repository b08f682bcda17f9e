/*
 * Sends control requests to a USB device and resets it through libusb, turning libusb's codes into
 * UsbResult. Each successful open() yields a device with a libusb context of its own, found by bus
 * number and address. The context and the handle pass to the LibusbDevice, which releases both
 * when it is destroyed.
 */
#include "bridge/linux/usb_device_control.h"

#include <libusb.h>

namespace kiv::linux_bridge {

namespace {

// In libusb a time-out of 0 would mean waiting without limit.
constexpr unsigned CONTROL_TIMEOUT_MS = 1000;

// Also takes the return value of a transfer, which is a byte count when not negative; hence 0 and
// above are Ok. Negative codes without a case of their own, such as a time-out, become Failed.
UsbResult resultOf(int code) {
    switch (code) {
    case LIBUSB_SUCCESS:
        return UsbResult::Ok;
    case LIBUSB_ERROR_ACCESS:
        return UsbResult::AccessDenied;
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_NOT_FOUND:
        return UsbResult::NotFound;
    default:
        return code >= 0 ? UsbResult::Ok : UsbResult::Failed;
    }
}

class LibusbDevice final : public UsbDevice {
public:
    LibusbDevice(libusb_context* context, libusb_device_handle* handle)
        : context_(context), handle_(handle) {}
    ~LibusbDevice() override {
        // The handle goes first, because closing it still needs its context.
        libusb_close(handle_);
        libusb_exit(context_);
    }

    UsbResult controlTransfer(const UsbControlSetup& setup) override {
        return resultOf(libusb_control_transfer(handle_, setup.requestType, setup.request,
                                                setup.value, setup.index, nullptr, 0,
                                                CONTROL_TIMEOUT_MS));
    }

    UsbResult reset() override {
        const int code = libusb_reset_device(handle_);
        // NOT_FOUND: the device re-enumerated as a new one, which is what a new ID causes.
        return code == LIBUSB_ERROR_NOT_FOUND ? UsbResult::Ok : resultOf(code);
    }

private:
    libusb_context* context_;
    libusb_device_handle* handle_;
};

class LibusbOpener final : public UsbDeviceOpener {
public:
    std::unique_ptr<UsbDevice> open(int busNumber, int deviceAddress, UsbResult& result) override {
        libusb_context* context = nullptr;
        if (libusb_init(&context) != LIBUSB_SUCCESS) {
            result = UsbResult::Failed;
            return nullptr;
        }
        libusb_device_handle* handle = nullptr;
        // This answer stands when no device matches, and also when the list cannot be had: a
        // negative count skips the loop.
        result = UsbResult::NotFound;
        libusb_device** devices = nullptr;
        const ssize_t count = libusb_get_device_list(context, &devices);
        for (ssize_t i = 0; i < count; ++i) {
            if (libusb_get_bus_number(devices[i]) == busNumber &&
                libusb_get_device_address(devices[i]) == deviceAddress) {
                result = resultOf(libusb_open(devices[i], &handle));
                break;
            }
        }
        // The 1 also drops the list's reference to each device. An opened handle holds its own
        // reference, so its device outlives the list.
        if (count >= 0)
            libusb_free_device_list(devices, 1);
        if (!handle) {
            if (result == UsbResult::Ok)
                result = UsbResult::Failed;
            // No LibusbDevice exists to take over the context, so it has to be released here.
            libusb_exit(context);
            return nullptr;
        }
        result = UsbResult::Ok;
        return std::make_unique<LibusbDevice>(context, handle);
    }
};

} // namespace

std::unique_ptr<UsbDeviceOpener> makeLibusbOpener() {
    return std::make_unique<LibusbOpener>();
}

std::string describe(UsbResult result) {
    switch (result) {
    case UsbResult::Ok:
        return "ok";
    case UsbResult::AccessDenied:
        return "permission denied";
    case UsbResult::NotFound:
        return "no such device";
    case UsbResult::Failed:
        break;
    }
    return "input/output error";
}

} // namespace kiv::linux_bridge
