/*
 * Drives one USBXpress port through the library interface and turns its status bytes into
 * PortStatus. The usual order is selectBridge, which stores the index of a matching bridge, then
 * initPort, which opens and configures it, then transfers and line changes on the shared handle,
 * and finally release. The state member follows these steps and doubles as a busy mark during the
 * search.
 */
#include "bridge/bridge_port.h"

#include <chrono>
#include <cstring>
#include <string_view>

namespace kiv {

namespace {

constexpr std::string_view USBXPRESS_TEXT = CP210X_TEXT_USBXPRESS;
constexpr int CONNECT_WAITS = 4;
constexpr std::chrono::milliseconds CONNECT_WAIT{100};

// strnlen stops at the end of the buffer, so text that fills it without a terminator is not read
// past.
std::string_view textOf(const SI_DEVICE_STRING& text) {
    return {text.data(), strnlen(text.data(), text.size())};
}

} // namespace

BridgePort::BridgePort(UsbXpress& usbXpress, Cp210xManufacturing& manufacturing, Clock& clock)
    : usbXpress_(usbXpress), manufacturing_(manufacturing), clock_(clock) {}

PortStatus BridgePort::getNumDevices() {
    return portStatus(usbXpress_.SI_GetNumDevices(numDevices));
}

PortStatus BridgePort::getProductString(std::uint8_t index) {
    return portStatus(usbXpress_.SI_GetProductString(index, productString, SI_RETURN_DESCRIPTION));
}

PortStatus BridgePort::open(std::uint8_t index) {
    const PortStatus status = portStatus(usbXpress_.SI_Open(index, handle));
    if (ok(status))
        state = CP_OPEN;
    return status;
}

PortStatus BridgePort::close() {
    const PortStatus status = portStatus(usbXpress_.SI_Close(handle));
    if (ok(status))
        state = CP_CLOSE;
    return status;
}

void BridgePort::release() {
    // Handle 0 counts as nothing to close, which makes a second release harmless. A close that
    // fails keeps the handle, so the next release tries again.
    if (handle != 0 && ok(close()))
        handle = 0;
    state = CP_CLOSE;
}

PortStatus BridgePort::setBaudRate() {
    // The time-outs are the library's own, shared by every port: their status says nothing
    // about this one.
    static_cast<void>(usbXpress_.SI_SetTimeouts(txTimeout, rxTimeout));
    return portStatus(usbXpress_.SI_SetBaudRate(handle, baudRate));
}

PortStatus BridgePort::initPort(std::uint16_t framing) {
    const PortStatus opened = open(selected);
    // A refused baud rate or framing shows as the failed exchange that follows: a pty refuses
    // parity, yet carries the bytes.
    static_cast<void>(setBaudRate());
    static_cast<void>(portStatus(usbXpress_.SI_SetLineControl(handle, framing)));
    // This flush decides the outcome: once it succeeds the port counts as open. It also clears
    // both directions before the first exchange.
    const PortStatus flushed = flushBuffers(1, 1);
    if (!ok(flushed)) {
        // Nobody closes a port whose set-up failed, so do it here rather than leak it.
        if (ok(opened))
            static_cast<void>(usbXpress_.SI_Close(handle));
        state = CP_CLOSE;
        // A failed open is the earlier cause, so its status is reported ahead of the flush's.
        return ok(opened) ? flushed : opened;
    }
    state = CP_OPEN;
    return PortStatus::Ok;
}

PortStatus BridgePort::flushBuffers(std::uint8_t flushTransmit, std::uint8_t flushReceive) {
    return portStatus(usbXpress_.SI_FlushBuffers(handle, flushTransmit, flushReceive));
}

PortStatus BridgePort::getFlowStatus() {
    return portStatus(usbXpress_.SI_GetModemStatus(handle, flowControl));
}

PortStatus BridgePort::setDtr(std::uint8_t level) {
    // The other line keeps its last known level when the status cannot be read.
    static_cast<void>(getFlowStatus());
    // The library call takes both lines at once, so the RTS bit from flowControl goes along with
    // the new DTR level.
    return portStatus(usbXpress_.SI_SetModemLines(handle, 0, flowControl & 0x02, level, 0, 0, 0));
}

// Mirror of setDtr: bit 0 of flowControl carries DTR along while RTS takes the new level.
PortStatus BridgePort::setRts(std::uint8_t level) {
    static_cast<void>(getFlowStatus());
    return portStatus(usbXpress_.SI_SetModemLines(handle, 0, level, flowControl & 0x01, 0, 0, 0));
}

PortStatus BridgePort::readByte(std::uint8_t& data, std::uint32_t& bytesReturned) {
    return readBytes(std::span<std::uint8_t>(&data, 1), bytesReturned);
}

PortStatus BridgePort::readByte(std::uint8_t& data) {
    std::uint32_t bytesReturned = 0;
    return readByte(data, bytesReturned);
}

PortStatus BridgePort::sendByte(std::uint8_t value) {
    return sendBytes(std::span<const std::uint8_t>(&value, 1));
}

PortStatus BridgePort::sendBytes(std::span<const std::uint8_t> bytes) {
    std::uint32_t bytesWritten = 0;
    return portStatus(usbXpress_.SI_Write(handle, bytes, bytesWritten));
}

PortStatus BridgePort::readBytes(std::span<std::uint8_t> bytes, std::uint32_t& bytesReturned) {
    return portStatus(usbXpress_.SI_Read(handle, bytes, bytesReturned));
}

bool BridgePort::selectBridge() {
    // Waits at most 4 times 100 ms for a running search to end. If the state is still busy after
    // that, no search is made and the result is false.
    for (int wait = 0; wait < CONNECT_WAITS && state == CP_BUSY; ++wait)
        clock_.sleep_for(CONNECT_WAIT);
    bool found = false;
    if (state != CP_BUSY) {
        state = CP_BUSY;
        if (ok(getNumDevices())) {
            // No early exit: with several matching bridges the last one is selected.
            for (std::int32_t index = 0; index < numDevices && index <= 0xFF; ++index) {
                // The loop stops at 0xFF, so this cast to the library's one-byte index loses
                // nothing.
                const auto deviceIndex = static_cast<std::uint8_t>(index);
                if (ok(getProductString(deviceIndex)) && textOf(productString) == USBXPRESS_TEXT) {
                    state = CP_ENABLED;
                    selected = deviceIndex;
                    found = true;
                }
            }
        }
    }
    // Still busy here means that nothing matched or the wait ran out. Leaving the mark set would
    // make the next call wait in vain.
    if (state == CP_BUSY)
        state = CP_CLOSE;
    return found;
}

} // namespace kiv
