/*
 * Carries out the port library's calls on ttys. Enumeration filters the source's bridges by
 * product ID, and SI_Open turns a position in that filtered list into a handle for an open tty.
 * The other calls on a handle find its port under the mutex, release the mutex and then work on
 * the tty, turning its errno values into status bytes. The two timeouts are shared by the whole
 * object and apply to every port.
 */
#include "bridge/linux/linux_usbxpress.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "bridge/cp210x_manufacturing.h"
#include "bridge/product_text.h"

namespace kiv::linux_bridge {

namespace {

std::uint8_t ioStatus(int error) {
    return error == 0 ? BRIDGE_SUCCESS : BRIDGE_DEVICE_IO_FAILED;
}

// Gives the technician a remedy where permissions are at fault, names a busy port as such, and
// falls back to the system's own text for other errors.
std::vector<std::string> openFailureLines(const std::string& path, int error) {
    if (error == EACCES || error == EPERM)
        return {"Cannot open " + path + ": permission denied",
                "Give your user access to it (the dialout group, or the udev rule in README.md)"};
    if (error == EBUSY)
        return {"Cannot open " + path + ": it is in use by another program"};
    return {"Cannot open " + path + ": " + std::strerror(error)};
}

} // namespace

LinuxUsbXpress::LinuxUsbXpress(const BridgeSource& source, NoticeLog& notices)
    : source_(source), notices_(notices) {}

// Device indices count positions in this filtered list, so the same bridge can have another index
// in the manufacturing library, which lists the source unfiltered.
std::vector<BridgeInfo> LinuxUsbXpress::usbXpressBridges() const {
    std::vector<BridgeInfo> bridges = source_.bridges();
    std::erase_if(
        bridges, [](const BridgeInfo& bridge) { return bridge.productId != CP210X_PID_USBXPRESS; });
    return bridges;
}

// The returned copy of the shared pointer keeps the port alive if another thread closes the handle
// during a read or write. The lock covers just the lookup, so a read waiting for its timeout does
// not hold up other calls.
std::shared_ptr<LinuxUsbXpress::OpenPort> LinuxUsbXpress::find(SiHandle handle) {
    const std::lock_guard lock(mutex_);
    const auto found = ports_.find(handle);
    return found == ports_.end() ? nullptr : found->second;
}

std::uint8_t LinuxUsbXpress::SI_GetNumDevices(std::int32_t& numDevices) {
    numDevices = static_cast<std::int32_t>(usbXpressBridges().size());
    return BRIDGE_SUCCESS;
}

std::uint8_t LinuxUsbXpress::SI_GetProductString(std::uint8_t deviceIndex,
                                                 SI_DEVICE_STRING& productString,
                                                 std::uint8_t option) {
    if (option != SI_RETURN_DESCRIPTION)
        return BRIDGE_INVALID_PARAMETER;
    const auto bridges = usbXpressBridges();
    // The bridges are searched again on each call, so one unplugged since the count was taken may
    // leave this index without a device.
    if (deviceIndex >= bridges.size())
        return BRIDGE_DEVICE_NOT_FOUND;
    storeProductText(bridges[deviceIndex].product, productString);
    return BRIDGE_SUCCESS;
}

// On failure `handle` keeps its former value, but an earlier handle to the same tty has already
// been dropped by then.
std::uint8_t LinuxUsbXpress::SI_Open(std::uint8_t deviceIndex, SiHandle& handle) {
    const auto bridges = usbXpressBridges();
    if (deviceIndex >= bridges.size())
        return BRIDGE_DEVICE_NOT_FOUND;
    const std::string& path = bridges[deviceIndex].ttyPath;
    {
        // The tool opens its one port again without closing it first; the old handle is
        // abandoned then, so let it go rather than keep the device open twice.
        const std::lock_guard lock(mutex_);
        // This drops the map's reference only; a call still running on the old port holds its own
        // until it returns.
        std::erase_if(ports_, [&](const auto& entry) { return entry.second->path == path; });
    }
    auto port = std::make_shared<OpenPort>();
    port->path = path;
    // Opened without holding the mutex, so a slow open does not block calls on other ports. A
    // result other than 0 is an errno value.
    if (const int error = port->tty.open(path)) {
        notices_.report("open " + path, openFailureLines(path, error));
        return BRIDGE_DEVICE_IO_FAILED;
    }
    // The next failure on this path is told again.
    notices_.clear("open " + path);
    const std::lock_guard lock(mutex_);
    handle = nextHandle_++;
    ports_.emplace(handle, std::move(port));
    return BRIDGE_SUCCESS;
}

std::uint8_t LinuxUsbXpress::SI_Close(SiHandle handle) {
    const std::lock_guard lock(mutex_);
    return ports_.erase(handle) == 1 ? BRIDGE_SUCCESS : BRIDGE_INVALID_HANDLE;
}

std::uint8_t LinuxUsbXpress::SI_Read(SiHandle handle, std::span<std::uint8_t> buffer,
                                     std::uint32_t& bytesReturned) {
    // Set before the handle is checked, so the caller sees 0 for an invalid handle too.
    bytesReturned = 0;
    const auto port = find(handle);
    if (!port)
        return BRIDGE_INVALID_HANDLE;
    std::size_t received = 0;
    const int error = port->tty.read(buffer, readTimeout_.load(), received);
    // Stored before the error is judged: a read that times out after 3 of 8 bytes can still report
    // those 3.
    bytesReturned = static_cast<std::uint32_t>(received);
    if (error == ETIMEDOUT)
        return BRIDGE_READ_TIMED_OUT;
    return ioStatus(error);
}

std::uint8_t LinuxUsbXpress::SI_Write(SiHandle handle, std::span<const std::uint8_t> buffer,
                                      std::uint32_t& bytesWritten) {
    bytesWritten = 0;
    const auto port = find(handle);
    if (!port)
        return BRIDGE_INVALID_HANDLE;
    std::size_t written = 0;
    const int error = port->tty.write(buffer, writeTimeout_.load(), written);
    bytesWritten = static_cast<std::uint32_t>(written);
    // A line that will not take the bytes in time is a failed write; a hang-up or an I/O error
    // means the device has gone.
    if (error == ETIMEDOUT)
        return BRIDGE_WRITE_FAILED;
    return ioStatus(error);
}

std::uint8_t LinuxUsbXpress::SI_FlushBuffers(SiHandle handle, std::uint8_t flushTransmit,
                                             std::uint8_t flushReceive) {
    const auto port = find(handle);
    if (!port)
        return BRIDGE_INVALID_HANDLE;
    return ioStatus(port->tty.flush(flushTransmit != 0, flushReceive != 0));
}

// Takes no handle: the values hold for all ports from their next read or write. Both are checked
// before either is stored, so a refused call changes nothing.
std::uint8_t LinuxUsbXpress::SI_SetTimeouts(std::int32_t writeTimeoutMs,
                                            std::int32_t readTimeoutMs) {
    if (writeTimeoutMs < 0 || readTimeoutMs < 0)
        return BRIDGE_INVALID_PARAMETER;
    writeTimeout_ = std::chrono::milliseconds(writeTimeoutMs);
    readTimeout_ = std::chrono::milliseconds(readTimeoutMs);
    return BRIDGE_SUCCESS;
}

std::uint8_t LinuxUsbXpress::SI_SetBaudRate(SiHandle handle, std::int32_t baudRate) {
    const auto port = find(handle);
    if (!port)
        return BRIDGE_INVALID_HANDLE;
    return ioStatus(port->tty.setBaudRate(baudRate));
}

// The high byte holds the data bits, the next four bits the parity and the lowest four the stop
// code. FRAMING_8E1, 0x0820, gives 8, 2 and 0, which is even parity with one stop bit;
// FRAMING_8N1, 0x0800, gives 8, 0 and 0.
std::uint8_t LinuxUsbXpress::SI_SetLineControl(SiHandle handle, std::uint16_t lineControl) {
    const auto port = find(handle);
    if (!port)
        return BRIDGE_INVALID_HANDLE;
    const int dataBits = lineControl >> 8;
    const int parity = (lineControl >> 4) & 0x0F;
    const int stopCode = lineControl & 0x0F; // 0 one, 2 two; 1 (one and a half) has no termios
    // Parity codes above 2 are refused along with the sizes and stop codes the tty is not asked
    // for.
    if (dataBits < 5 || dataBits > 8 || parity > 2 || (stopCode != 0 && stopCode != 2))
        return BRIDGE_INVALID_PARAMETER;
    return ioStatus(port->tty.setFraming(dataBits, parity, stopCode == 0 ? 1 : 2));
}

// Only RTS and DTR reach the tty; the four unnamed settings are ignored. RTS comes before DTR in
// the parameters, the reverse of their bit order in SI_GetModemStatus.
std::uint8_t LinuxUsbXpress::SI_SetModemLines(SiHandle handle, std::uint8_t, std::uint8_t rts,
                                              std::uint8_t dtr, std::uint8_t, std::uint8_t,
                                              std::uint8_t) {
    const auto port = find(handle);
    if (!port)
        return BRIDGE_INVALID_HANDLE;
    return ioStatus(port->tty.setModemLines(rts != 0, dtr != 0));
}

std::uint8_t LinuxUsbXpress::SI_GetModemStatus(SiHandle handle, std::uint8_t& modemStatus) {
    const auto port = find(handle);
    if (!port)
        return BRIDGE_INVALID_HANDLE;
    bool rts = false;
    bool dtr = false;
    if (const int error = port->tty.modemLines(rts, dtr))
        return ioStatus(error);
    // DTR alone gives 0x01, RTS alone 0x02 and both 0x03. After an error the caller's value is
    // left as it was.
    modemStatus = static_cast<std::uint8_t>((dtr ? 0x01 : 0) | (rts ? 0x02 : 0));
    return BRIDGE_SUCCESS;
}

} // namespace kiv::linux_bridge
