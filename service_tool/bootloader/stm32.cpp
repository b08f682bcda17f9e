/*
 * Speaks the STM32 serial bootloader protocol over the bridge's serial port and modem lines.
 * Chip_Get_Header must come first: it resets the chip into the bootloader, fetches the command
 * codes and identifies the chip, and the later commands use the codes and memory map stored then.
 * Each command goes out in stages, and a stage is sent only after the one before it was
 * acknowledged. For a file write, a TFirmUpdTrear thread is started here and later collected by
 * Chip_Release_Writer.
 */
#include "bootloader/stm32.h"

#include "bootloader/chip_table.h"
#include "bootloader/firm_upd_trear.h"

#include <algorithm>
#include <chrono>

namespace kiv {
namespace {

using namespace std::chrono_literals;

constexpr auto kLineSettle = 400ms;
constexpr std::uint8_t kSync = 0x7F;
constexpr std::uint8_t kGetCommand = 0x00;
constexpr std::uint8_t kGlobalErase = 0xFF;
constexpr std::size_t kGetReplyLength = 13;

} // namespace

TSTM32::TSTM32(UsbXpress& usbXpress, Cp210xManufacturing& manufacturing, Clock& clock)
    : TCP21xx(usbXpress, manufacturing, clock) {}

// Waits while the members are still alive, because the writer thread may be using them.
TSTM32::~TSTM32() {
    if (FirmUpdTrear)
        FirmUpdTrear->wait();
}

// A value that fits one byte, such as a command code or a count, gets its complement: 0x00 gives
// 0xFF. A larger one gets the XOR of its four bytes: 0x08000100 gives 0x09.
std::uint8_t TSTM32::CRC8_(std::uint32_t data) const {
    if (data <= 0xFF)
        return static_cast<std::uint8_t>(data ^ 0xFF);
    return static_cast<std::uint8_t>(Get_Byte(data, 0) ^ Get_Byte(data, 1) ^ Get_Byte(data, 2) ^
                                     Get_Byte(data, 3));
}

// Expects the block in byteArray already. `size_buf` is the length minus one, as sent to the chip,
// so the loop includes that index; the wider counter lets it end at 255.
std::uint8_t TSTM32::CRC8_Block_(std::uint8_t size_buf) const {
    std::uint8_t sum = size_buf;
    for (std::size_t i = 0; i <= size_buf; ++i)
        sum ^= byteArray[i];
    return sum;
}

std::uint8_t TSTM32::Get_Byte(std::uint32_t data, std::uint8_t pos) {
    if (pos > 3)
        return 0;
    return static_cast<std::uint8_t>(data >> (8 * pos) & 0xFF);
}

bool TSTM32::Chip_ASK() {
    std::uint8_t reply = 0;
    std::uint32_t received = 0;
    Read_Chip_Byte(reply, received);
    // No byte at all counts the same as a refusal.
    return received > 0 && reply == STM_ACK;
}

// A port without modem lines (a pseudo-terminal) refuses the change: there is no reset or
// boot select to wait for then.
void TSTM32::settle_after(std::uint8_t lineStatus) {
    if (lineStatus == BRIDGE_SUCCESS)
        clock().sleep_for(kLineSettle);
}

void TSTM32::Chip_Reset() {
    settle_after(Set_DTR(1));
    settle_after(Set_DTR(0));
}

// The boot select line is set before the reset because the chip samples it on leaving reset.
// Flushing comes after the reset, so stale bytes cannot pass for the answer to the sync byte.
// Returns 0 on success and 0xFF otherwise.
std::uint8_t TSTM32::Chip_Connect() {
    settle_after(Set_RTS(1));
    Chip_Reset();
    Flush_IO_Buffers(1, 1);
    Send_Chip_Byte(kSync);
    if (Chip_ASK()) {
        STM_State = ST_OPEN;
        return 0;
    }
    STM_State = ST_CLOSE;
    return 0xFF;
}

// Boot select is released before the reset, so the chip starts its own program again.
void TSTM32::Chip_Disconnect() {
    settle_after(Set_RTS(0));
    Chip_Reset();
    STM_State = ST_CLOSE;
}

bool TSTM32::send_command(std::uint8_t code) {
    const std::uint8_t frame[] = {code, CRC8_(code)};
    Send_Chip_Bytes(frame);
    return Chip_ASK();
}

bool TSTM32::send_address(std::uint32_t address) {
    const std::uint8_t frame[] = {Get_Byte(address, 3), Get_Byte(address, 2), Get_Byte(address, 1),
                                  Get_Byte(address, 0), CRC8_(address)};
    Send_Chip_Bytes(frame);
    return Chip_ASK();
}

bool TSTM32::read_exact(std::uint8_t* data, std::size_t length) {
    std::uint32_t received = 0;
    const std::uint8_t status = Read_Chip_Bytes(std::span(data, length), received);
    return status == BRIDGE_SUCCESS && received == length;
}

bool TSTM32::Chip_Get_Command() {
    if (!send_command(kGetCommand))
        return false;
    std::uint8_t reply[kGetReplyLength]{};
    if (!read_exact(reply, kGetReplyLength))
        return false;
    // The order follows the reply: count, version, then the command codes. The codes stored here
    // are what the other commands send, so this must run before them.
    std::uint8_t* const fields[kGetReplyLength] = {
        &NofBytes_, &Boot_ver_, &Get_Comm_,  &BV_RPS_,       &Get_ID_,    &R_Mem_,       &Go_To_,
        &W_Mem_,    &Erace_,    &W_Protect_, &W_Un_Protect_, &R_Protect_, &R_Un_Protect_};
    for (std::size_t i = 0; i < kGetReplyLength; ++i)
        *fields[i] = reply[i];
    return Chip_ASK();
}

bool TSTM32::Chip_Get_ID() {
    if (!send_command(Get_ID_))
        return false;
    std::uint8_t reply[3]{};
    if (!read_exact(reply, 3))
        return false;
    PID_M_ = reply[1];
    PID_L_ = reply[2];
    if (PID_M_ != kChipIdHigh)
        return false;
    if (const auto chip = findChip(PID_L_)) {
        Name_ = std::string(chip->name);
        RAM_S_ = chip->ram_start;
        RAM_F_ = chip->ram_end;
        Flash_S_ = kFlashStart;
        Flash_F_ = chip->flash_end;
        Flash_SS_ = kFlashSectorKb;
        C_Page_ = chip->pages_per_sector;
        Size_C_P_ = chip->page_size_kb;
        OByte_S_ = kOptionBytesStart;
        OByte_F_ = kOptionBytesLast;
        SysM_S_ = chip->sysmem_start;
        SysM_F_ = kSysMemEnd;
    } else {
        // The memory map of an earlier chip stays in the fields, which is why Chip_Flash_Range
        // looks at the name before it trusts them.
        Name_ = "Unknown";
    }
    return Chip_ASK();
}

bool TSTM32::Chip_Get_Header() {
    STM_State = ST_CLOSE;
    if (Chip_Connect() != 0)
        return false;
    if (!Chip_Get_Command() || !Chip_Get_ID())
        return false;
    STM_State = ST_OPEN;
    return true;
}

// The chip is asked for count1 + 1 bytes. The local block takes the extra one, so `data` needs
// room for count1 only and is left alone on failure.
bool TSTM32::Chip_Get_Memory(std::uint32_t Adr_S, std::uint8_t count1, std::uint8_t* data) {
    if (count1 == 0)
        return false;
    std::uint8_t block[kWriteBlockSize];
    if (!Chip_Read_Memory(Adr_S, block, std::size_t{count1} + 1))
        return false;
    std::copy_n(block, count1, data);
    return true;
}

bool TSTM32::Chip_Read_Memory(std::uint32_t address, std::uint8_t* data, std::size_t length) {
    if (length == 0 || length > kWriteBlockSize)
        return false;
    if (!send_command(R_Mem_) || !send_address(address))
        return false;
    // The protocol sends the length minus one, so 256 bytes fit in a byte: 255, followed by its
    // complement 0x00.
    const auto count = static_cast<std::uint8_t>(length - 1);
    const std::uint8_t frame[] = {count, CRC8_(count)};
    Send_Chip_Bytes(frame);
    // The count's acknowledge and the block come back in one read.
    std::uint8_t reply[kWriteBlockSize + 1];
    if (!read_exact(reply, length + 1) || reply[0] != STM_ACK)
        return false;
    std::copy_n(reply + 1, length, data);
    return true;
}

bool TSTM32::Chip_Erase(std::uint8_t, std::uint8_t, bool Global_Erase) {
    if (!send_command(Erace_))
        return false;
    if (!Global_Erase)
        return false;
    // The code for a global erase is followed by its complement.
    const std::uint8_t request[] = {kGlobalErase, 0x00};
    Send_Chip_Bytes(request);
    return Chip_ASK();
}

bool TSTM32::Chip_Write_Memory(std::uint32_t address, const std::uint8_t* data,
                               std::size_t length) {
    if (length == 0 || length > kWriteBlockSize)
        return false;
    // Each stage waits for its ACK: after a NACK the bootloader would take the bytes of the
    // next stage for a new command, and a block can hold an erase.
    if (!send_command(W_Mem_) || !send_address(address))
        return false;
    // Count, data and checksum still go out in one transfer: on a real bridge every library
    // call costs a USB transfer, which byte-sized calls would pay hundreds of times per block.
    const auto count = static_cast<std::uint8_t>(length - 1);
    // CRC8_Block_ reads from byteArray, so the data must be there before the checksum is taken.
    std::copy_n(data, length, byteArray.begin());
    std::array<std::uint8_t, kWriteBlockSize + 2> frame{count};
    std::copy_n(data, length, frame.begin() + 1);
    // Four data bytes make a frame of six: count 3, the data, and the checksum at index 5.
    frame[length + 1] = CRC8_Block_(count);
    Send_Chip_Bytes(std::span(frame.data(), length + 2));
    return Chip_ASK();
}

FlashRange TSTM32::Chip_Flash_Range() const {
    if (Name_.empty() || Name_ == "Unknown" || Flash_F_ <= Flash_S_)
        return {};
    return {Flash_S_, Flash_F_};
}

bool TSTM32::Chip_Writer_Running() const {
    return FirmUpdTrear && FirmUpdTrear->isRunning();
}

bool TSTM32::Chip_WriteFromFileThread(TSTM32* CSTM32, FirmwareImage image,
                                      const std::function<void(TFirmUpdTrear&)>& beforeStart) {
    // If an earlier writer is still running, this blocks until it has finished, and its verdict is
    // dropped.
    if (FirmUpdTrear)
        Chip_Release_Writer();
    FirmUpdTrear = std::make_unique<TFirmUpdTrear>(*CSTM32, std::move(image));
    // Runs before the thread starts, so signals connected here miss nothing.
    if (beforeStart)
        beforeStart(*FirmUpdTrear);
    FirmUpdTrear->start(QThread::NormalPriority);
    return true;
}

bool TSTM32::Chip_Release_Writer() {
    if (!FirmUpdTrear)
        return false;
    FirmUpdTrear->wait();
    // The verdict lives in the thread object, so it is copied after the wait and before the reset.
    // Without a writer the answer is false as well.
    const bool verdict = FirmUpdTrear->Chip_WriteFromFile;
    FirmUpdTrear.reset();
    return verdict;
}

} // namespace kiv
