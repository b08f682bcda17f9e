/*
 * Wraps the USBXpress library for a single port, mostly handing its raw status bytes straight
 * back. CP_Connect finds a bridge by its product text and leaves the index in Num; Init_CP opens
 * that index and sets baud rate and framing; transfers and line changes then go through CP_Haldle.
 * CP_State records how far this has come and marks a search in progress.
 */
#include "bridge/cp21xx.h"

#include <chrono>
#include <cstring>
#include <string_view>

namespace kiv {

namespace {

constexpr std::string_view USBXPRESS_TEXT = CP210X_TEXT_USBXPRESS;
constexpr int CONNECT_WAITS = 4;
constexpr std::chrono::milliseconds CONNECT_WAIT{100};

// The length is capped at the buffer size, so a missing terminator cannot carry the view past the
// array.
std::string_view textOf(const SI_DEVICE_STRING& text) {
    return {text.data(), strnlen(text.data(), text.size())};
}

} // namespace

TCP21xx::TCP21xx(UsbXpress& usbXpress, Cp210xManufacturing& manufacturing, Clock& clock)
    : usbXpress_(usbXpress), manufacturing_(manufacturing), clock_(clock) {}

std::uint8_t TCP21xx::Get_Num_Devices() {
    return usbXpress_.SI_GetNumDevices(NumDevices);
}

std::uint8_t TCP21xx::Get_Product_String(std::uint8_t index) {
    return usbXpress_.SI_GetProductString(index, Product_String, SI_RETURN_DESCRIPTION);
}

std::uint8_t TCP21xx::Open(std::uint8_t index) {
    const std::uint8_t status = usbXpress_.SI_Open(index, CP_Haldle);
    if (status == BRIDGE_SUCCESS)
        CP_State = CP_OPEN;
    return status;
}

std::uint8_t TCP21xx::Close() {
    const std::uint8_t status = usbXpress_.SI_Close(CP_Haldle);
    if (status == BRIDGE_SUCCESS)
        CP_State = CP_CLOSE;
    return status;
}

std::uint8_t TCP21xx::Set_BautRate() {
    // The status of the time-outs is not passed on; the caller sees only that of the baud rate.
    usbXpress_.SI_SetTimeouts(TX_Timeout, RX_Timeout);
    return usbXpress_.SI_SetBaudRate(CP_Haldle, BautRate);
}

bool TCP21xx::Init_CP(std::uint16_t conn_sett) {
    // Remembered so that the failure path closes only a handle this call has opened.
    const bool opened = Open(Num) == BRIDGE_SUCCESS;
    Set_BautRate();
    usbXpress_.SI_SetLineControl(CP_Haldle, conn_sett);
    // The flush alone decides between true and false; a refused baud rate or framing does not end
    // the set-up.
    if (Flush_IO_Buffers(1, 1) != BRIDGE_SUCCESS) {
        // Nobody closes a port whose set-up failed, so do it here rather than leak it.
        if (opened)
            usbXpress_.SI_Close(CP_Haldle);
        CP_State = CP_CLOSE;
        return false;
    }
    CP_State = CP_OPEN;
    return true;
}

std::uint8_t TCP21xx::Flush_IO_Buffers(std::uint8_t flushTransmit, std::uint8_t flushReceive) {
    return usbXpress_.SI_FlushBuffers(CP_Haldle, flushTransmit, flushReceive);
}

std::uint8_t TCP21xx::Get_Flow_Status() {
    return usbXpress_.SI_GetModemStatus(CP_Haldle, FlowControl);
}

std::uint8_t TCP21xx::Set_DTR(std::uint8_t level) {
    // Refreshes FlowControl first, because the modem call sets both lines and needs the RTS bit
    // beside the new DTR level.
    Get_Flow_Status();
    return usbXpress_.SI_SetModemLines(CP_Haldle, 0, FlowControl & 0x02, level, 0, 0, 0);
}

std::uint8_t TCP21xx::Set_RTS(std::uint8_t level) {
    // Same order as in Set_DTR, here to pass the DTR bit beside the new RTS level.
    Get_Flow_Status();
    return usbXpress_.SI_SetModemLines(CP_Haldle, 0, level, FlowControl & 0x01, 0, 0, 0);
}

std::uint8_t TCP21xx::Read_Chip_Byte(std::uint8_t& data) {
    // This count is discarded; callers that need it use the two-argument overload.
    std::uint32_t bytesReturned = 0;
    return Read_Chip_Byte(data, bytesReturned);
}

std::uint8_t TCP21xx::Read_Chip_Byte(std::uint8_t& data, std::uint32_t& bytesReturned) {
    return usbXpress_.SI_Read(CP_Haldle, std::span<std::uint8_t>(&data, 1), bytesReturned);
}

std::uint8_t TCP21xx::Send_Chip_Byte(std::uint8_t value) {
    return Send_Chip_Bytes(std::span<const std::uint8_t>(&value, 1));
}

std::uint8_t TCP21xx::Send_Chip_Bytes(std::span<const std::uint8_t> bytes) {
    // Filled by the library but not handed on: the caller gets the status alone.
    std::uint32_t bytesWritten = 0;
    return usbXpress_.SI_Write(CP_Haldle, bytes, bytesWritten);
}

std::uint8_t TCP21xx::Read_Chip_Bytes(std::span<std::uint8_t> bytes, std::uint32_t& bytesReturned) {
    return usbXpress_.SI_Read(CP_Haldle, bytes, bytesReturned);
}

bool TCP21xx::CP_Connect() {
    // Gives a search in progress up to 4 times 100 ms to finish; a state still busy then skips the
    // search and returns false.
    for (int wait = 0; wait < CONNECT_WAITS && CP_State == CP_BUSY; ++wait)
        clock_.sleep_for(CONNECT_WAIT);
    bool found = false;
    if (CP_State != CP_BUSY) {
        // Marks the search as running. A match replaces this with CP_ENABLED, so the value left
        // afterwards shows whether one was found.
        CP_State = CP_BUSY;
        if (Get_Num_Devices() == BRIDGE_SUCCESS) {
            // No early exit: with several matching bridges the last one is selected.
            for (std::int32_t index = 0; index < NumDevices && index <= 0xFF; ++index) {
                const auto deviceIndex = static_cast<std::uint8_t>(index);
                if (Get_Product_String(deviceIndex) == BRIDGE_SUCCESS &&
                    textOf(Product_String) == USBXPRESS_TEXT) {
                    CP_State = CP_ENABLED;
                    // Later matches overwrite earlier ones: with matching bridges at 0 and 2, Num
                    // ends as 2 and Init_CP opens that one.
                    Num = deviceIndex;
                    found = true;
                }
            }
        }
    }
    // Clears a busy mark that no match replaced, so that the next call can search without waiting.
    if (CP_State == CP_BUSY)
        CP_State = CP_CLOSE;
    return found;
}

} // namespace kiv
