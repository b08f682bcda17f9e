/*
 * Declares the two library interfaces that are answered from one simulated board. Neither class
 * has state beyond a reference to that board, so handles, time-outs and injected failures live
 * there and are reached from both. The board creates the two objects in its constructor and hands
 * them out by reference. Methods return a status byte and deliver results through reference
 * parameters.
 */
#pragma once

#include "bridge/cp210x_manufacturing.h"
#include "bridge/usbxpress.h"

namespace kiv::sim {

// A forward declaration is enough here, as only a reference is kept; the .cpp files include the
// full board.
class SimulatedBoard;

// The port library as the simulated board answers it.
class SimUsbXpress final : public UsbXpress {
public:
    // Called while the board is still being constructed, so it may store the reference but must
    // not use the board yet.
    explicit SimUsbXpress(SimulatedBoard& board) : board_(board) {}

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
    // Takes no handle: the time-outs belong to the board and apply to reads on whichever port is
    // open.
    std::uint8_t SI_SetTimeouts(std::int32_t writeTimeoutMs, std::int32_t readTimeoutMs) override;
    std::uint8_t SI_SetBaudRate(SiHandle handle, std::int32_t baudRate) override;
    std::uint8_t SI_SetLineControl(SiHandle handle, std::uint16_t lineControl) override;
    // Here rts comes before dtr, while the board's applyLines takes dtr first, so a mix-up would
    // compile without complaint.
    std::uint8_t SI_SetModemLines(SiHandle handle, std::uint8_t lineMode, std::uint8_t rts,
                                  std::uint8_t dtr, std::uint8_t setting4, std::uint8_t setting5,
                                  std::uint8_t setting6) override;
    std::uint8_t SI_GetModemStatus(SiHandle handle, std::uint8_t& modemStatus) override;

private:
    // Not owned. The board owns this object, so the reference stays good for as long as the object
    // exists.
    SimulatedBoard& board_;
};

// The manufacturing library as the simulated board answers it.
class SimCp210xManufacturing final : public Cp210xManufacturing {
public:
    explicit SimCp210xManufacturing(SimulatedBoard& board) : board_(board) {}

    std::uint8_t CP210x_GetNumDevices(std::uint32_t& numDevices) override;
    std::uint8_t CP210x_GetProductString(std::uint32_t deviceIndex,
                                         CP210x_PRODUCT_STRING& productString,
                                         std::uint8_t option) override;
    std::uint8_t CP210x_Open(std::uint32_t deviceIndex, MfgHandle& handle) override;
    std::uint8_t CP210x_Close(MfgHandle handle) override;
    std::uint8_t CP210x_GetDeviceVid(MfgHandle handle, std::uint16_t& vendorId) override;
    std::uint8_t CP210x_GetDevicePid(MfgHandle handle, std::uint16_t& productId) override;
    std::uint8_t CP210x_SetPid(MfgHandle handle, std::uint16_t productId) override;
    std::uint8_t CP210x_Reset(MfgHandle handle) override;

private:
    SimulatedBoard& board_;
};

} // namespace kiv::sim
