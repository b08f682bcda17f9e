/*
 * Answers the port library's calls from the simulated board's state. Opening a bridge enters a
 * handle in usbXpressHandles_, and the calls on that handle reach the bridge through onSiBridge. A
 * write pushes its bytes through the board to the chip, whose replies land in the bridge's receive
 * queue before the write returns; a read then drains that queue. Both work out how long the
 * transfer would take and sleep on the board's clock afterwards.
 */
#include <algorithm>
#include <mutex>

#include "bridge/product_text.h"
#include "simulator/sim_seams.h"
#include "simulator/simulated_board.h"

namespace kiv::sim {

namespace {

constexpr std::int32_t MAX_BAUD_RATE = 2'000'000;

// The word holds data bits in the high byte, then a parity code and a stop-bit code of four bits
// each. 0x0800 splits into 8, 0 and 0 and passes; 0x0900 fails on its 9 data bits.
bool validLineControl(std::uint16_t word) {
    const int dataBits = (word >> 8) & 0xFF;
    const int parity = (word >> 4) & 0x0F;
    const int stopBits = word & 0x0F;
    return dataBits >= 5 && dataBits <= 8 && parity <= 4 && stopBits <= 2;
}

} // namespace

std::uint8_t SimUsbXpress::SI_GetNumDevices(std::int32_t& numDevices) {
    return board_.guarded(SeamCall::SI_GetNumDevices, [&] {
        numDevices = static_cast<std::int32_t>(board_.visibleBridges(true).size());
        return BRIDGE_SUCCESS;
    });
}

std::uint8_t SimUsbXpress::SI_GetProductString(std::uint8_t deviceIndex,
                                               SI_DEVICE_STRING& productString,
                                               std::uint8_t option) {
    return board_.guarded(SeamCall::SI_GetProductString, [&] {
        if (option != SI_RETURN_DESCRIPTION)
            return BRIDGE_INVALID_PARAMETER;
        const auto bridges = board_.visibleBridges(true);
        if (deviceIndex >= bridges.size())
            return BRIDGE_DEVICE_NOT_FOUND;
        storeProductText(bridges[deviceIndex]->productText(), productString);
        return BRIDGE_SUCCESS;
    });
}

std::uint8_t SimUsbXpress::SI_Open(std::uint8_t deviceIndex, SiHandle& handle) {
    return board_.guarded(SeamCall::SI_Open, [&] {
        const auto bridges = board_.visibleBridges(true);
        if (deviceIndex >= bridges.size())
            return BRIDGE_DEVICE_NOT_FOUND;
        SimulatedBridge* bridge = bridges[deviceIndex];
        // A port has one owner at a time: a second open fails until SI_Close clears the flag.
        if (bridge->usbXpressOpen())
            return BRIDGE_DEVICE_IO_FAILED;
        bridge->setUsbXpressOpen(true);
        handle = board_.newHandle();
        // Storing the session lets liveBridge tell this opening from a later session of the same
        // bridge.
        board_.usbXpressHandles_[handle] = {bridge, bridge->session()};
        return BRIDGE_SUCCESS;
    });
}

std::uint8_t SimUsbXpress::SI_Close(SiHandle handle) {
    return board_.guarded(SeamCall::SI_Close, [&] {
        // Looked up before the erase, since the lookup needs the table entry. The entry goes even
        // when the bridge is no longer live, so a stale handle is cleared although the caller is
        // told it is invalid.
        SimulatedBridge* bridge = board_.usbXpressBridge(handle);
        board_.usbXpressHandles_.erase(handle);
        if (!bridge)
            return BRIDGE_INVALID_HANDLE;
        bridge->setUsbXpressOpen(false);
        return BRIDGE_SUCCESS;
    });
}

// The line time is slept after the board's lock is let go, so other calls are not held up.
std::uint8_t SimUsbXpress::SI_Read(SiHandle handle, std::span<std::uint8_t> buffer,
                                   std::uint32_t& bytesReturned) {
    // Set before the lambda so that it reads 0 whenever the call fails before any byte is copied.
    bytesReturned = 0;
    std::chrono::microseconds wait{0};
    const std::uint8_t status =
        board_.onSiBridge(SeamCall::SI_Read, handle, [&](SimulatedBridge& bridge) {
            if (buffer.empty())
                return BRIDGE_INVALID_PARAMETER;
            // The chip answers as soon as it is written to, so whatever is not queued now will
            // not come before the time-out either.
            auto& queue = bridge.receiveQueue();
            // With 3 bytes queued and a buffer of 8, the caller gets 3 bytes and
            // BRIDGE_READ_TIMED_OUT, and the rest stays unfilled. With 8 queued and room for 3,
            // the other 5 wait for the next read.
            const std::size_t count = std::min(queue.size(), buffer.size());
            std::copy_n(queue.begin(), count, buffer.begin());
            queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(count));
            bytesReturned = static_cast<std::uint32_t>(count);
            wait = board_.transferTime(bridge, count);
            if (count == buffer.size())
                return BRIDGE_SUCCESS;
            // A short read costs the full time-out on top of the transfer time, even when line
            // timing is off and transferTime gives zero.
            wait += std::chrono::milliseconds(board_.readTimeoutMs_);
            return BRIDGE_READ_TIMED_OUT;
        });
    board_.clock_.sleep_for(wait);
    return status;
}

std::uint8_t SimUsbXpress::SI_Write(SiHandle handle, std::span<const std::uint8_t> buffer,
                                    std::uint32_t& bytesWritten) {
    bytesWritten = 0;
    std::chrono::microseconds wait{0};
    const std::uint8_t status =
        board_.onSiBridge(SeamCall::SI_Write, handle, [&](SimulatedBridge& bridge) {
            if (buffer.empty())
                return BRIDGE_INVALID_PARAMETER;
            for (const std::uint8_t byte : buffer) {
                // transmit refuses a byte once the bridge is off the bus, which can happen midway.
                // If the wired bridge is set to unplug after 3 wire bytes and the chip stays
                // silent, a 5-byte write sends 3, fails on the fourth, and returns
                // BRIDGE_WRITE_FAILED with bytesWritten at 3.
                if (!board_.transmit(bridge, byte))
                    break;
                ++bytesWritten;
            }
            // The reply waits for the flash work the bytes started.
            wait = board_.transferTime(bridge, bytesWritten) + board_.chipWorkTime();
            return bytesWritten == buffer.size() ? BRIDGE_SUCCESS : BRIDGE_WRITE_FAILED;
        });
    board_.clock_.sleep_for(wait);
    return status;
}

std::uint8_t SimUsbXpress::SI_FlushBuffers(SiHandle handle, std::uint8_t,
                                           std::uint8_t flushReceive) {
    return board_.onSiBridge(SeamCall::SI_FlushBuffers, handle, [&](SimulatedBridge& bridge) {
        // Writes leave at once, so only the receive side can hold anything.
        if (flushReceive)
            bridge.receiveQueue().clear();
        return BRIDGE_SUCCESS;
    });
}

std::uint8_t SimUsbXpress::SI_SetTimeouts(std::int32_t writeTimeoutMs, std::int32_t readTimeoutMs) {
    return board_.guarded(SeamCall::SI_SetTimeouts, [&] {
        // Both values are checked before either is stored, so a rejected pair leaves the old
        // time-outs in force. Zero is accepted.
        if (writeTimeoutMs < 0 || readTimeoutMs < 0)
            return BRIDGE_INVALID_PARAMETER;
        board_.writeTimeoutMs_ = writeTimeoutMs;
        board_.readTimeoutMs_ = readTimeoutMs;
        return BRIDGE_SUCCESS;
    });
}

std::uint8_t SimUsbXpress::SI_SetBaudRate(SiHandle handle, std::int32_t baudRate) {
    return board_.onSiBridge(SeamCall::SI_SetBaudRate, handle, [&](SimulatedBridge& bridge) {
        // The limit itself is accepted: 2,000,000 passes and 2,000,001 is refused. A refused rate
        // leaves the bridge at its earlier one.
        if (baudRate <= 0 || baudRate > MAX_BAUD_RATE)
            return BRIDGE_INVALID_PARAMETER;
        bridge.setBaudRate(baudRate);
        return BRIDGE_SUCCESS;
    });
}

std::uint8_t SimUsbXpress::SI_SetLineControl(SiHandle handle, std::uint16_t lineControl) {
    return board_.onSiBridge(SeamCall::SI_SetLineControl, handle, [&](SimulatedBridge& bridge) {
        if (!validLineControl(lineControl))
            return BRIDGE_INVALID_PARAMETER;
        bridge.setLineControl(lineControl);
        return BRIDGE_SUCCESS;
    });
}

std::uint8_t SimUsbXpress::SI_SetModemLines(SiHandle handle, std::uint8_t, std::uint8_t rts,
                                            std::uint8_t dtr, std::uint8_t, std::uint8_t,
                                            std::uint8_t) {
    return board_.onSiBridge(SeamCall::SI_SetModemLines, handle, [&](SimulatedBridge& bridge) {
        // Any nonzero value counts as active. The order switches to dtr, rts here: dtr drives the
        // chip's reset and rts its boot select.
        board_.applyLines(bridge, dtr != 0, rts != 0);
        return BRIDGE_SUCCESS;
    });
}

std::uint8_t SimUsbXpress::SI_GetModemStatus(SiHandle handle, std::uint8_t& modemStatus) {
    return board_.onSiBridge(
        SeamCall::SI_GetModemStatus, handle, [&](const SimulatedBridge& bridge) {
            // Reports the bridge's own output lines, DTR in bit 0 and RTS in bit 1, so both active
            // give 0x03.
            modemStatus =
                static_cast<std::uint8_t>((bridge.dtr() ? 0x01 : 0) | (bridge.rts() ? 0x02 : 0));
            return BRIDGE_SUCCESS;
        });
}

} // namespace kiv::sim
