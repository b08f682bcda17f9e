#include "bootloader/bootloader_client.h"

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
// The rate every F1 part answers at.
constexpr std::int32_t kBootloaderDefaultBaud = 38400;

BootStatus fromPort(PortStatus status) {
    if (ok(status))
        return BootStatus::Ok;
    return lineLost(status) ? BootStatus::LineLost : BootStatus::NoAnswer;
}

} // namespace

BootloaderClient::BootloaderClient(BridgePort& port) : port_(port) {}

std::uint8_t BootloaderClient::CRC8_(std::uint32_t data) const {
    if (data <= 0xFF)
        return static_cast<std::uint8_t>(data ^ 0xFF);
    return static_cast<std::uint8_t>(Get_Byte(data, 0) ^ Get_Byte(data, 1) ^ Get_Byte(data, 2) ^
                                     Get_Byte(data, 3));
}

std::uint8_t BootloaderClient::Get_Byte(std::uint32_t data, std::uint8_t pos) {
    if (pos > 3)
        return 0;
    return static_cast<std::uint8_t>(data >> (8 * pos) & 0xFF);
}

BootStatus BootloaderClient::Chip_ASK() {
    std::uint8_t reply = 0;
    std::uint32_t received = 0;
    const PortStatus status = port_.Read_Chip_Byte(reply, received);
    if (received == 0)
        return ok(status) ? BootStatus::NoAnswer : fromPort(status);
    if (reply == STM_ACK)
        return BootStatus::Ok;
    return reply == STM_NACK ? BootStatus::Nack : BootStatus::NoAnswer;
}

// A port without modem lines (a pseudo-terminal) refuses the change: there is no reset or
// boot select to wait for then.
void BootloaderClient::settle_after(PortStatus lineStatus) {
    if (ok(lineStatus))
        port_.clock().sleep_for(kLineSettle);
}

void BootloaderClient::Chip_Reset() {
    settle_after(port_.Set_DTR(1));
    settle_after(port_.Set_DTR(0));
}

BootStatus BootloaderClient::Chip_Connect() {
    settle_after(port_.Set_RTS(1));
    Chip_Reset();
    // Whatever the chip said before the reset is no answer to the sync.
    static_cast<void>(port_.Flush_IO_Buffers(1, 1));
    BootStatus status = send(std::span(&kSync, 1));
    if (ok(status))
        status = Chip_ASK();
    if (status == BootStatus::Nack)
        status = BootStatus::Ok;
    STM_State = ok(status) ? ST_OPEN : ST_CLOSE;
    return status;
}

void BootloaderClient::Chip_Disconnect() {
    settle_after(port_.Set_RTS(0));
    Chip_Reset();
    STM_State = ST_CLOSE;
}

BootStatus BootloaderClient::send(std::span<const std::uint8_t> bytes) {
    return fromPort(port_.Send_Chip_Bytes(bytes));
}

BootStatus BootloaderClient::send_command(std::uint8_t code) {
    const std::uint8_t frame[] = {code, CRC8_(code)};
    if (const BootStatus sent = send(frame); !ok(sent))
        return sent;
    return Chip_ASK();
}

BootStatus BootloaderClient::send_address(std::uint32_t address) {
    const std::uint8_t frame[] = {Get_Byte(address, 3), Get_Byte(address, 2), Get_Byte(address, 1),
                                  Get_Byte(address, 0), CRC8_(address)};
    if (const BootStatus sent = send(frame); !ok(sent))
        return sent;
    return Chip_ASK();
}

BootStatus BootloaderClient::read_exact(std::uint8_t* data, std::size_t length) {
    std::uint32_t received = 0;
    const PortStatus status = port_.Read_Chip_Bytes(std::span(data, length), received);
    if (ok(status) && received == length)
        return BootStatus::Ok;
    return ok(status) ? BootStatus::NoAnswer : fromPort(status);
}

BootStatus BootloaderClient::Chip_Get_Command() {
    if (const BootStatus status = send_command(kGetCommand); !ok(status))
        return status;
    std::uint8_t reply[kGetReplyLength]{};
    if (const BootStatus status = read_exact(reply, kGetReplyLength); !ok(status))
        return status;
    BootloaderCommands& c = Commands;
    std::uint8_t* const fields[kGetReplyLength] = {&c.count,
                                                   &c.version,
                                                   &c.get,
                                                   &c.getVersion,
                                                   &c.getId,
                                                   &c.readMemory,
                                                   &c.go,
                                                   &c.writeMemory,
                                                   &c.erase,
                                                   &c.writeProtect,
                                                   &c.writeUnprotect,
                                                   &c.readoutProtect,
                                                   &c.readoutUnprotect};
    for (std::size_t i = 0; i < kGetReplyLength; ++i)
        *fields[i] = reply[i];
    return Chip_ASK();
}

BootStatus BootloaderClient::Chip_Get_ID() {
    if (const BootStatus status = send_command(Commands.getId); !ok(status))
        return status;
    std::uint8_t reply[3]{};
    if (const BootStatus status = read_exact(reply, 3); !ok(status))
        return status;
    PID_M = reply[1];
    PID_L = reply[2];
    Chip = nullptr;
    if (PID_M != kChipIdHigh)
        return BootStatus::NotStm32;
    Chip = findChip(PID_L);
    return Chip_ASK();
}

BootStatus BootloaderClient::Chip_Get_Header() {
    STM_State = ST_CLOSE;
    BootStatus status = Chip_Connect();
    if (ok(status))
        status = Chip_Get_Command();
    if (ok(status))
        status = Chip_Get_ID();
    STM_State = ok(status) ? ST_OPEN : ST_CLOSE;
    return status;
}

BootStatus BootloaderClient::Chip_Get_Header_At(std::int32_t baudRate) {
    port_.BaudRate = baudRate;
    if (const PortStatus set = port_.Set_BaudRate(); !ok(set))
        return fromPort(set);
    const BootStatus status = Chip_Get_Header();
    if (ok(status) || status == BootStatus::LineLost || status == BootStatus::NotStm32 ||
        baudRate == kBootloaderDefaultBaud)
        return status;
    port_.BaudRate = kBootloaderDefaultBaud;
    if (const PortStatus set = port_.Set_BaudRate(); !ok(set))
        return fromPort(set);
    return Chip_Get_Header();
}

BootStatus BootloaderClient::Chip_Get_Memory(std::uint32_t address, std::uint8_t count1, std::uint8_t* data) {
    if (count1 == 0)
        return BootStatus::Refused;
    std::uint8_t block[kWriteBlockSize];
    if (const BootStatus status = Chip_Read_Memory(address, block, std::size_t{count1} + 1);
        !ok(status))
        return status;
    std::copy_n(block, count1, data);
    return BootStatus::Ok;
}

BootStatus BootloaderClient::Chip_Read_Memory(std::uint32_t address, std::uint8_t* data, std::size_t length) {
    if (length == 0 || length > kWriteBlockSize)
        return BootStatus::Refused;
    if (const BootStatus status = send_command(Commands.readMemory); !ok(status))
        return status;
    if (const BootStatus status = send_address(address); !ok(status))
        return status;
    const auto count = static_cast<std::uint8_t>(length - 1);
    const std::uint8_t frame[] = {count, CRC8_(count)};
    if (const BootStatus status = send(frame); !ok(status))
        return status;
    // The count's acknowledge and the block come back in one read.
    std::uint8_t reply[kWriteBlockSize + 1];
    if (const BootStatus status = read_exact(reply, length + 1); !ok(status))
        return status;
    if (reply[0] != STM_ACK)
        return reply[0] == STM_NACK ? BootStatus::Nack : BootStatus::NoAnswer;
    std::copy_n(reply + 1, length, data);
    return BootStatus::Ok;
}

BootStatus BootloaderClient::Chip_Erase(bool globalErase) {
    if (const BootStatus status = send_command(Commands.erase); !ok(status))
        return status;
    if (!globalErase)
        return BootStatus::Refused;
    const std::uint8_t request[] = {kGlobalErase, 0x00};
    if (const BootStatus status = send(request); !ok(status))
        return status;
    return Chip_ASK();
}

BootStatus BootloaderClient::Chip_Write_Memory(std::uint32_t address, const std::uint8_t* data,
                                     std::size_t length) {
    if (length == 0 || length > kWriteBlockSize)
        return BootStatus::Refused;
    // Each stage waits for its ACK: after a NACK the bootloader would take the bytes of the
    // next stage for a new command, and a block can hold an erase.
    if (const BootStatus status = send_command(Commands.writeMemory); !ok(status))
        return status;
    if (const BootStatus status = send_address(address); !ok(status))
        return status;
    // Count, data and checksum still go out in one transfer: on a real bridge every library
    // call costs a USB transfer, which byte-sized calls would pay hundreds of times per block.
    const auto count = static_cast<std::uint8_t>(length - 1);
    std::array<std::uint8_t, kWriteBlockSize + 2> frame{count};
    std::copy_n(data, length, frame.begin() + 1);
    std::uint8_t checksum = count;
    for (std::size_t i = 0; i < length; ++i)
        checksum ^= data[i];
    frame[length + 1] = checksum;
    if (const BootStatus status = send(std::span(frame.data(), length + 2)); !ok(status))
        return status;
    return Chip_ASK();
}

FlashRange BootloaderClient::Chip_Flash_Range() const {
    if (!Chip)
        return {};
    return {kFlashStart, Chip->flash_end};
}

std::string BootloaderClient::Chip_Name() const {
    return Chip ? std::string(Chip->name) : std::string("Unknown");
}

} // namespace kiv
