/*
 * Declares the port library that maps handles to open ttys. Bridges come from a source it does not
 * own, and SI_Open adds a port to a map from which the calls on a handle fetch it. Ports are
 * shared pointers, so closing a handle in one thread does not destroy a port that another is still
 * using. The mutex guards the map and the handle counter, while the timeouts are atomics and need
 * no lock.
 */
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>

#include "bridge/linux/bridge_source.h"
#include "bridge/linux/notice_log.h"
#include "bridge/linux/tty_port.h"
#include "bridge/usbxpress.h"

namespace kiv::linux_bridge {

// The port library over ttys: it sees the bridges whose product ID is the USBXpress one.
class LinuxUsbXpress final : public UsbXpress {
public:
    // Both arguments are kept as references and must outlive this object.
    LinuxUsbXpress(const BridgeSource& source, NoticeLog& notices);

    std::uint8_t SI_GetNumDevices(std::int32_t& numDevices) override;
    std::uint8_t SI_GetProductString(std::uint8_t deviceIndex, SI_DEVICE_STRING& productString,
                                     std::uint8_t option) override;
    std::uint8_t SI_Open(std::uint8_t deviceIndex, SiHandle& handle) override;
    std::uint8_t SI_Close(SiHandle handle) override;
    std::uint8_t SI_Read(SiHandle handle, std::span<std::uint8_t> buffer,
                         std::uint32_t& bytesReturned) override;
    std::uint8_t SI_Write(SiHandle handle, std::span<const std::uint8_t> buffer,
                          std::uint32_t& bytesWritten) override;
    std::uint8_t SI_FlushBuffers(SiHandle handle, std::uint8_t flushTransmit,
                                 std::uint8_t flushReceive) override;
    std::uint8_t SI_SetTimeouts(std::int32_t writeTimeoutMs, std::int32_t readTimeoutMs) override;
    std::uint8_t SI_SetBaudRate(SiHandle handle, std::int32_t baudRate) override;
    std::uint8_t SI_SetLineControl(SiHandle handle, std::uint16_t lineControl) override;
    std::uint8_t SI_SetModemLines(SiHandle handle, std::uint8_t lineMode, std::uint8_t rts,
                                  std::uint8_t dtr, std::uint8_t setting4, std::uint8_t setting5,
                                  std::uint8_t setting6) override;
    std::uint8_t SI_GetModemStatus(SiHandle handle, std::uint8_t& modemStatus) override;

private:
    struct OpenPort {
        // Lets SI_Open recognise an earlier port on the same tty.
        std::string path;
        TtyPort tty;
    };

    std::vector<BridgeInfo> usbXpressBridges() const;
    // Null when the handle is not open. It takes mutex_ itself, so it must not be called with the
    // mutex held.
    std::shared_ptr<OpenPort> find(SiHandle handle);

    const BridgeSource& source_;
    NoticeLog& notices_;
    std::mutex mutex_;
    std::map<SiHandle, std::shared_ptr<OpenPort>> ports_;
    // Changed only under mutex_.
    SiHandle nextHandle_ = 1;
    // Set from the window's thread, read by the writer thread.
    std::atomic<std::chrono::milliseconds> writeTimeout_{std::chrono::milliseconds(500)};
    std::atomic<std::chrono::milliseconds> readTimeout_{std::chrono::milliseconds(500)};
};

} // namespace kiv::linux_bridge
