/*
 * Answers each call of the two bridge libraries with BRIDGE_NO_BACKEND and touches no device.
 * Counts, IDs and the modem status are set to 0 and product texts are blanked before the return,
 * so a caller that overlooks the status finds an empty result rather than stale data. No state is
 * kept, so the calls may come in any order.
 */
#include "bridge/null_backend.h"

namespace kiv {

std::uint8_t NullUsbXpress::SI_GetNumDevices(std::int32_t& numDevices) {
    // With 0 here, a loop over the devices makes no rounds even if the status goes unchecked.
    numDevices = 0;
    return BRIDGE_NO_BACKEND;
}

std::uint8_t NullUsbXpress::SI_GetProductString(std::uint8_t, SI_DEVICE_STRING& productString,
                                                std::uint8_t) {
    // Filling the whole array makes productText() return an empty string.
    productString.fill('\0');
    return BRIDGE_NO_BACKEND;
}

// The handle is left as the caller had it, in line with the interface's rule that it is written
// only on success.
std::uint8_t NullUsbXpress::SI_Open(std::uint8_t, SiHandle&) {
    return BRIDGE_NO_BACKEND;
}

std::uint8_t NullUsbXpress::SI_Close(SiHandle) {
    return BRIDGE_NO_BACKEND;
}

std::uint8_t NullUsbXpress::SI_Read(SiHandle, std::span<std::uint8_t>,
                                    std::uint32_t& bytesReturned) {
    // The buffer itself is left alone, so this 0 is what tells the caller that none of its bytes
    // are data.
    bytesReturned = 0;
    return BRIDGE_NO_BACKEND;
}

std::uint8_t NullUsbXpress::SI_Write(SiHandle, std::span<const std::uint8_t>,
                                     std::uint32_t& bytesWritten) {
    bytesWritten = 0;
    return BRIDGE_NO_BACKEND;
}

std::uint8_t NullUsbXpress::SI_FlushBuffers(SiHandle, std::uint8_t, std::uint8_t) {
    return BRIDGE_NO_BACKEND;
}

// The time-outs are dropped, as no call here waits.
std::uint8_t NullUsbXpress::SI_SetTimeouts(std::int32_t, std::int32_t) {
    return BRIDGE_NO_BACKEND;
}

std::uint8_t NullUsbXpress::SI_SetBaudRate(SiHandle, std::int32_t) {
    return BRIDGE_NO_BACKEND;
}

std::uint8_t NullUsbXpress::SI_SetLineControl(SiHandle, std::uint16_t) {
    return BRIDGE_NO_BACKEND;
}

std::uint8_t NullUsbXpress::SI_SetModemLines(SiHandle, std::uint8_t, std::uint8_t, std::uint8_t,
                                             std::uint8_t, std::uint8_t, std::uint8_t) {
    return BRIDGE_NO_BACKEND;
}

std::uint8_t NullUsbXpress::SI_GetModemStatus(SiHandle, std::uint8_t& modemStatus) {
    // Both bits clear: neither DTR nor RTS is reported active.
    modemStatus = 0;
    return BRIDGE_NO_BACKEND;
}

std::uint8_t NullCp210xManufacturing::CP210x_GetNumDevices(std::uint32_t& numDevices) {
    numDevices = 0;
    return BRIDGE_NO_BACKEND;
}

std::uint8_t NullCp210xManufacturing::CP210x_GetProductString(std::uint32_t,
                                                              CP210x_PRODUCT_STRING& productString,
                                                              std::uint8_t) {
    productString.fill('\0');
    return BRIDGE_NO_BACKEND;
}

// As in SI_Open, the handle is not written, so it must not be used after this failure.
std::uint8_t NullCp210xManufacturing::CP210x_Open(std::uint32_t, MfgHandle&) {
    return BRIDGE_NO_BACKEND;
}

std::uint8_t NullCp210xManufacturing::CP210x_Close(MfgHandle) {
    return BRIDGE_NO_BACKEND;
}

std::uint8_t NullCp210xManufacturing::CP210x_GetDeviceVid(MfgHandle, std::uint16_t& vendorId) {
    vendorId = 0;
    return BRIDGE_NO_BACKEND;
}

std::uint8_t NullCp210xManufacturing::CP210x_GetDevicePid(MfgHandle, std::uint16_t& productId) {
    productId = 0;
    return BRIDGE_NO_BACKEND;
}

// The ID is not remembered: CP210x_GetDevicePid still reports 0 afterwards.
std::uint8_t NullCp210xManufacturing::CP210x_SetPid(MfgHandle, std::uint16_t) {
    return BRIDGE_NO_BACKEND;
}

std::uint8_t NullCp210xManufacturing::CP210x_Reset(MfgHandle) {
    return BRIDGE_NO_BACKEND;
}

} // namespace kiv
