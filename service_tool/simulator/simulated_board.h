#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "bridge/clock.h"
#include "bridge/cp210x_manufacturing.h"
#include "bridge/usbxpress.h"
#include "simulator/flash_image.h"
#include "simulator/simulated_bridge.h"
#include "simulator/simulated_chip.h"
#include "simulator/uart_program.h"
#include "simulator/wire_log.h"

namespace kiv::sim {

// Seam calls that a test can make fail.
enum class SeamCall {
    SI_GetNumDevices,
    SI_GetProductString,
    SI_Open,
    SI_Close,
    SI_Read,
    SI_Write,
    SI_FlushBuffers,
    SI_SetTimeouts,
    SI_SetBaudRate,
    SI_SetLineControl,
    SI_SetModemLines,
    SI_GetModemStatus,
    CP210x_GetNumDevices,
    CP210x_GetProductString,
    CP210x_Open,
    CP210x_Close,
    CP210x_GetDeviceVid,
    CP210x_GetDevicePid,
    CP210x_SetPid,
    CP210x_Reset,
};

// The controller board as the service tool sees it: bridge 0 is wired to the
// microcontroller (DTR to reset, RTS to boot select, UART to UART); further bridges
// added by tests have nothing behind them. The two seams it hands out act on it; all
// calls are serialised, so a writer thread and the window may share it.
class SimulatedBoard {
public:
    // Per transfer when line timing is on.
    static constexpr std::chrono::microseconds USB_LATENCY{1000};

    explicit SimulatedBoard(Clock& clock = systemClock(), BridgeConfig wired = {});
    ~SimulatedBoard();
    SimulatedBoard(const SimulatedBoard&) = delete;
    SimulatedBoard& operator=(const SimulatedBoard&) = delete;

    UsbXpress& usbXpress();
    Cp210xManufacturing& manufacturing();
    Clock& clock() const { return clock_; }

    SimulatedChip& chip() { return chip_; }
    FlashImage& flash() { return flash_; }
    WireLog& wireLog() { return wireLog_; }
    const WireLog& wireLog() const { return wireLog_; }
    void installBootloader(std::unique_ptr<UartProgram> program);
    void installFirmware(std::unique_ptr<UartProgram> program);

    SimulatedBridge& bridge(std::size_t index = 0) { return *bridges_.at(index); }
    // Another bridge on the bus, enumerated after the ones before it; returns its index.
    std::size_t addBridge(BridgeConfig config);

    // Faults.
    void unplug(std::size_t index = 0);
    void plugIn(std::size_t index = 0);
    // Unplugs bridge 0 once `count` more bytes crossed its UART (either direction).
    void unplugAfterWireBytes(std::size_t count);
    // The chip's replies beyond the next `count` bytes never reach the bridge.
    void stopAnsweringAfter(std::size_t count);
    void answerAgain();
    // The next `times` calls of `call` fail with `status`, doing nothing.
    void failNextCall(SeamCall call, std::uint8_t status = BRIDGE_DEVICE_IO_FAILED, int times = 1);

    // Models 1 ms USB latency per transfer plus the characters' time on the line at the
    // configured baud rate; off by default.
    void setLineTiming(bool on);
    // Bytes sent faster than `baud` reach the chip garbled, as on a part whose clock cannot
    // make the rate; 0 lifts the limit.
    void setHighestChipBaudRate(std::int32_t baud);
    // Stand-alone use: the flash work (programming, erasing) the chip did since last asked.
    std::chrono::microseconds takeChipWorkTime();

    // Stand-alone use without a bridge (a pseudo-terminal): bytes straight to the chip's
    // UART as sent at `framing`, logged like bridge traffic; returns the chip's reply.
    std::vector<std::uint8_t> sendToChip(std::span<const std::uint8_t> bytes, Framing framing);
    // Stand-alone use: drive the reset and boot-select lines directly.
    void setChipLines(bool resetActive, bool bootSelectActive);

private:
    friend class SimUsbXpress;
    friend class SimCp210xManufacturing;

    // A handle's bridge and the bridge's session when the handle was issued.
    using HandleTable = std::map<std::uintptr_t, std::pair<SimulatedBridge*, unsigned>>;

    std::uint8_t injectedFailure(SeamCall call); // 0 when the call may run
    std::vector<SimulatedBridge*> visibleBridges(bool usbXpressOnly);
    // Null when the handle is unknown or its bridge has left the bus since it was issued.
    SimulatedBridge* usbXpressBridge(SiHandle handle) {
        return liveBridge(usbXpressHandles_, handle);
    }
    SimulatedBridge* liveBridge(const HandleTable& handles, std::uintptr_t handle);
    // Runs a seam call's `body` under the lock unless a fault was injected into `call`.
    template <typename Body> std::uint8_t guarded(SeamCall call, Body body) {
        std::lock_guard lock(mutex_);
        if (const std::uint8_t failure = injectedFailure(call))
            return failure;
        return body();
    }
    // The same on the bridge live behind a handle; an unknown or stale handle is refused.
    template <typename Body>
    std::uint8_t onBridge(SeamCall call, const HandleTable& handles, std::uintptr_t handle,
                          Body body) {
        return guarded(call, [&]() -> std::uint8_t {
            SimulatedBridge* bridge = liveBridge(handles, handle);
            return bridge ? body(*bridge) : BRIDGE_INVALID_HANDLE;
        });
    }
    template <typename Body> std::uint8_t onSiBridge(SeamCall call, SiHandle handle, Body body) {
        return onBridge(call, usbXpressHandles_, handle, body);
    }
    template <typename Body> std::uint8_t onMfgBridge(SeamCall call, MfgHandle handle, Body body) {
        return onBridge(call, manufacturingHandles_, handle, body);
    }
    std::uintptr_t newHandle() { return nextHandle_++; }
    bool isWired(const SimulatedBridge& bridge) const { return &bridge == bridges_.front().get(); }
    void applyLines(SimulatedBridge& bridge, bool dtr, bool rts);
    // The bridge lost its state (reset, unplug): its modem lines fell inactive.
    void linesDropped(SimulatedBridge& bridge, bool dtrBefore, bool rtsBefore);
    void resetBridge(SimulatedBridge& bridge);
    void unplugLocked(std::size_t index);
    // Sends one byte out of `bridge`; false once the bridge is gone.
    bool transmit(SimulatedBridge& bridge, std::uint8_t byte);
    void deliverReply(SimulatedBridge* bridge, const std::vector<std::uint8_t>& reply);
    void countWireByte();
    // The chip's flash work since last asked, when line timing is on.
    std::chrono::microseconds chipWorkTime();
    // USB latency plus the characters' time on the line, when line timing is on.
    std::chrono::microseconds transferTime(const SimulatedBridge& bridge,
                                           std::size_t characters) const;

    Clock& clock_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<SimulatedBridge>> bridges_;
    SimulatedChip chip_;
    FlashImage flash_;
    WireLog wireLog_;
    std::unique_ptr<UsbXpress> usbXpress_;
    std::unique_ptr<Cp210xManufacturing> manufacturing_;

    std::int32_t writeTimeoutMs_ = 500;
    std::int32_t readTimeoutMs_ = 500;
    bool lineTiming_ = false;
    std::int32_t highestChipBaud_ = 0;
    std::size_t bytesUntilUnplug_ = 0;
    bool unplugPending_ = false;
    std::size_t answerBudget_ = 0;
    bool answerLimited_ = false;
    std::map<SeamCall, std::pair<std::uint8_t, int>> failures_;
    HandleTable usbXpressHandles_;
    HandleTable manufacturingHandles_;
    std::uintptr_t nextHandle_ = 0x100;
};

} // namespace kiv::sim
