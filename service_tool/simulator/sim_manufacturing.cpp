/*
 * Answers the manufacturing calls from the simulated board's state. Listing and opening run inside
 * the board's guarded() and index a fresh list of visible bridges, while calls on an open handle
 * go through onMfgBridge, which hands the lambda the bridge behind it. Opening enters the handle
 * in the board's manufacturingHandles_ table, and closing erases it there.
 */
#include <algorithm>
#include <mutex>

#include "simulator/sim_seams.h"
#include "simulator/simulated_board.h"

namespace kiv::sim {

std::uint8_t SimCp210xManufacturing::CP210x_GetNumDevices(std::uint32_t& numDevices) {
    return board_.guarded(SeamCall::CP210x_GetNumDevices, [&] {
        // False lists bridges on the bus in either mode. The port library passes true, so the same
        // index can mean a different bridge in the two libraries.
        numDevices = static_cast<std::uint32_t>(board_.visibleBridges(false).size());
        return BRIDGE_SUCCESS;
    });
}

std::uint8_t SimCp210xManufacturing::CP210x_GetProductString(std::uint32_t deviceIndex,
                                                             CP210x_PRODUCT_STRING& productString,
                                                             std::uint8_t option) {
    return board_.guarded(SeamCall::CP210x_GetProductString, [&] {
        if (option != CP210x_RETURN_DESCRIPTION)
            return BRIDGE_INVALID_PARAMETER;
        const auto bridges = board_.visibleBridges(false);
        // The list is rebuilt on each call, so an index found earlier may have shifted or gone if
        // a bridge came or left since.
        if (deviceIndex >= bridges.size())
            return BRIDGE_DEVICE_NOT_FOUND;
        // A text of 126 characters or more fills the buffer without a terminating NUL.
        const std::string text = bridges[deviceIndex]->productText();
        // Clearing first keeps the tail of an earlier, longer text from showing after a shorter
        // one.
        productString.fill('\0');
        std::copy_n(text.begin(), std::min(text.size(), productString.size()),
                    productString.begin());
        return BRIDGE_SUCCESS;
    });
}

std::uint8_t SimCp210xManufacturing::CP210x_Open(std::uint32_t deviceIndex, MfgHandle& handle) {
    return board_.guarded(SeamCall::CP210x_Open, [&] {
        const auto bridges = board_.visibleBridges(false);
        if (deviceIndex >= bridges.size())
            return BRIDGE_DEVICE_NOT_FOUND;
        handle = board_.newHandle();
        // The session is kept beside the pointer because liveBridge compares it with the bridge's
        // current one. Unlike SI_Open, this does not refuse a bridge that is already open.
        board_.manufacturingHandles_[handle] = {bridges[deviceIndex],
                                                bridges[deviceIndex]->session()};
        return BRIDGE_SUCCESS;
    });
}

std::uint8_t SimCp210xManufacturing::CP210x_Close(MfgHandle handle) {
    return board_.guarded(SeamCall::CP210x_Close, [&] {
        // A handle outlives its bridge's reset only as far as being closed.
        return board_.manufacturingHandles_.erase(handle) ? BRIDGE_SUCCESS : BRIDGE_INVALID_HANDLE;
    });
}

std::uint8_t SimCp210xManufacturing::CP210x_GetDeviceVid(MfgHandle handle,
                                                         std::uint16_t& vendorId) {
    return board_.onMfgBridge(SeamCall::CP210x_GetDeviceVid, handle,
                              [&](const SimulatedBridge& bridge) {
                                  vendorId = bridge.vendorId();
                                  return BRIDGE_SUCCESS;
                              });
}

std::uint8_t SimCp210xManufacturing::CP210x_GetDevicePid(MfgHandle handle,
                                                         std::uint16_t& productId) {
    return board_.onMfgBridge(SeamCall::CP210x_GetDevicePid, handle,
                              [&](const SimulatedBridge& bridge) {
                                  productId = bridge.productId();
                                  return BRIDGE_SUCCESS;
                              });
}

std::uint8_t SimCp210xManufacturing::CP210x_SetPid(MfgHandle handle, std::uint16_t productId) {
    return board_.onMfgBridge(SeamCall::CP210x_SetPid, handle, [&](SimulatedBridge& bridge) {
        bridge.storeProductId(productId);
        return BRIDGE_SUCCESS;
    });
}

std::uint8_t SimCp210xManufacturing::CP210x_Reset(MfgHandle handle) {
    return board_.onMfgBridge(SeamCall::CP210x_Reset, handle, [&](SimulatedBridge& bridge) {
        // Goes through the board rather than straight to the bridge, because the board also
        // releases the chip's reset and boot-select lines if the bridge was holding either.
        board_.resetBridge(bridge);
        return BRIDGE_SUCCESS;
    });
}

} // namespace kiv::sim
