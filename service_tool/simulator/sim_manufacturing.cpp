#include <algorithm>
#include <mutex>

#include "simulator/sim_seams.h"
#include "simulator/simulated_board.h"

namespace kiv::sim {

std::uint8_t SimCp210xManufacturing::CP210x_GetNumDevices(std::uint32_t& numDevices) {
    std::lock_guard lock(board_.mutex_);
    if (const std::uint8_t failure = board_.injectedFailure(SeamCall::CP210x_GetNumDevices))
        return failure;
    numDevices = static_cast<std::uint32_t>(board_.visibleBridges(false).size());
    return BRIDGE_SUCCESS;
}

std::uint8_t SimCp210xManufacturing::CP210x_GetProductString(std::uint32_t deviceIndex,
                                                             CP210x_PRODUCT_STRING& productString,
                                                             std::uint8_t option) {
    std::lock_guard lock(board_.mutex_);
    if (const std::uint8_t failure = board_.injectedFailure(SeamCall::CP210x_GetProductString))
        return failure;
    if (option != CP210x_RETURN_DESCRIPTION)
        return BRIDGE_INVALID_PARAMETER;
    const auto bridges = board_.visibleBridges(false);
    if (deviceIndex >= bridges.size())
        return BRIDGE_DEVICE_NOT_FOUND;
    // A text of 126 characters or more fills the buffer without a terminating NUL.
    const std::string text = bridges[deviceIndex]->productText();
    productString.fill('\0');
    std::copy_n(text.begin(), std::min(text.size(), productString.size()), productString.begin());
    return BRIDGE_SUCCESS;
}

std::uint8_t SimCp210xManufacturing::CP210x_Open(std::uint32_t deviceIndex, MfgHandle& handle) {
    std::lock_guard lock(board_.mutex_);
    if (const std::uint8_t failure = board_.injectedFailure(SeamCall::CP210x_Open))
        return failure;
    const auto bridges = board_.visibleBridges(false);
    if (deviceIndex >= bridges.size())
        return BRIDGE_DEVICE_NOT_FOUND;
    handle = board_.newHandle();
    board_.manufacturingHandles_[handle] = {bridges[deviceIndex], bridges[deviceIndex]->session()};
    return BRIDGE_SUCCESS;
}

std::uint8_t SimCp210xManufacturing::CP210x_Close(MfgHandle handle) {
    std::lock_guard lock(board_.mutex_);
    if (const std::uint8_t failure = board_.injectedFailure(SeamCall::CP210x_Close))
        return failure;
    // A handle outlives its bridge's reset only as far as being closed.
    return board_.manufacturingHandles_.erase(handle) ? BRIDGE_SUCCESS : BRIDGE_INVALID_HANDLE;
}

std::uint8_t SimCp210xManufacturing::CP210x_GetDeviceVid(MfgHandle handle,
                                                         std::uint16_t& vendorId) {
    std::lock_guard lock(board_.mutex_);
    if (const std::uint8_t failure = board_.injectedFailure(SeamCall::CP210x_GetDeviceVid))
        return failure;
    const SimulatedBridge* bridge = board_.manufacturingBridge(handle);
    if (!bridge)
        return BRIDGE_INVALID_HANDLE;
    vendorId = bridge->vendorId();
    return BRIDGE_SUCCESS;
}

std::uint8_t SimCp210xManufacturing::CP210x_GetDevicePid(MfgHandle handle,
                                                         std::uint16_t& productId) {
    std::lock_guard lock(board_.mutex_);
    if (const std::uint8_t failure = board_.injectedFailure(SeamCall::CP210x_GetDevicePid))
        return failure;
    const SimulatedBridge* bridge = board_.manufacturingBridge(handle);
    if (!bridge)
        return BRIDGE_INVALID_HANDLE;
    productId = bridge->productId();
    return BRIDGE_SUCCESS;
}

std::uint8_t SimCp210xManufacturing::CP210x_SetPid(MfgHandle handle, std::uint16_t productId) {
    std::lock_guard lock(board_.mutex_);
    if (const std::uint8_t failure = board_.injectedFailure(SeamCall::CP210x_SetPid))
        return failure;
    SimulatedBridge* bridge = board_.manufacturingBridge(handle);
    if (!bridge)
        return BRIDGE_INVALID_HANDLE;
    bridge->storeProductId(productId);
    return BRIDGE_SUCCESS;
}

std::uint8_t SimCp210xManufacturing::CP210x_Reset(MfgHandle handle) {
    std::lock_guard lock(board_.mutex_);
    if (const std::uint8_t failure = board_.injectedFailure(SeamCall::CP210x_Reset))
        return failure;
    SimulatedBridge* bridge = board_.manufacturingBridge(handle);
    if (!bridge)
        return BRIDGE_INVALID_HANDLE;
    board_.resetBridge(*bridge);
    return BRIDGE_SUCCESS;
}

} // namespace kiv::sim
