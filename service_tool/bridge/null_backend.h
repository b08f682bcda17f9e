/*
 * Provides a complete back end that works without any bridge library, so callers can use the usual
 * interfaces and get a status instead of having to handle a null pointer. NullBackend owns one
 * failing object for each library and hands them out by reference. A caller can ask usable()
 * beforehand or simply react to BRIDGE_NO_BACKEND from the first call.
 */
#pragma once

#include "bridge/bridge_backend.h"
#include "bridge/cp210x_manufacturing.h"
#include "bridge/usbxpress.h"

namespace kiv {

// No usable back end: every call fails with BRIDGE_NO_BACKEND and reports nothing found.
class NullUsbXpress final : public UsbXpress {
public:
    // In these overrides the named parameters are the outputs that get cleared; the unnamed ones
    // are neither read nor written.
    std::uint8_t SI_GetNumDevices(std::int32_t& numDevices) override;
    std::uint8_t SI_GetProductString(std::uint8_t, SI_DEVICE_STRING& productString,
                                     std::uint8_t) override;
    std::uint8_t SI_Open(std::uint8_t, SiHandle&) override;
    std::uint8_t SI_Close(SiHandle) override;
    std::uint8_t SI_Read(SiHandle, std::span<std::uint8_t>, std::uint32_t& bytesReturned) override;
    std::uint8_t SI_Write(SiHandle, std::span<const std::uint8_t>,
                          std::uint32_t& bytesWritten) override;
    std::uint8_t SI_FlushBuffers(SiHandle, std::uint8_t, std::uint8_t) override;
    std::uint8_t SI_SetTimeouts(std::int32_t, std::int32_t) override;
    std::uint8_t SI_SetBaudRate(SiHandle, std::int32_t) override;
    std::uint8_t SI_SetLineControl(SiHandle, std::uint16_t) override;
    std::uint8_t SI_SetModemLines(SiHandle, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t,
                                  std::uint8_t, std::uint8_t) override;
    std::uint8_t SI_GetModemStatus(SiHandle, std::uint8_t& modemStatus) override;
};

// The same behaviour for the manufacturing library, with outputs cleared and handles left alone.
class NullCp210xManufacturing final : public Cp210xManufacturing {
public:
    std::uint8_t CP210x_GetNumDevices(std::uint32_t& numDevices) override;
    std::uint8_t CP210x_GetProductString(std::uint32_t, CP210x_PRODUCT_STRING& productString,
                                         std::uint8_t) override;
    std::uint8_t CP210x_Open(std::uint32_t, MfgHandle&) override;
    std::uint8_t CP210x_Close(MfgHandle) override;
    std::uint8_t CP210x_GetDeviceVid(MfgHandle, std::uint16_t& vendorId) override;
    std::uint8_t CP210x_GetDevicePid(MfgHandle, std::uint16_t& productId) override;
    std::uint8_t CP210x_SetPid(MfgHandle, std::uint16_t) override;
    std::uint8_t CP210x_Reset(MfgHandle) override;
};

// The stand-in back end for a selector that names none: both seams fail every call.
class NullBackend final : public BridgeBackend {
public:
    UsbXpress& usbXpress() override { return usbXpress_; }
    Cp210xManufacturing& manufacturing() override { return manufacturing_; }
    Clock& clock() override { return systemClock(); }
    bool usable() const override { return false; }

private:
    // Held by value, so references from usbXpress() and manufacturing() are valid only as long as
    // this back end lives.
    NullUsbXpress usbXpress_;
    NullCp210xManufacturing manufacturing_;
};

} // namespace kiv
