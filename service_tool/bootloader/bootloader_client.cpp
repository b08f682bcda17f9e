/*
 * Talks to the STM32 system bootloader through a bridge port: modem lines put the chip into the
 * bootloader, a sync byte opens the session, and each command then goes out in stages that wait
 * for an acknowledge. The order matters, since getCommands fills the table from which getId,
 * readMemory, erase and writeMemory take their codes, and getId selects the chip row behind
 * flashRange and chipName. getHeader runs these steps in that order. Port errors and unexpected
 * replies are folded into BootStatus, so callers can tell a lost line from a silent or refusing
 * chip.
 */
#include "bootloader/bootloader_client.h"

#include <algorithm>
#include <chrono>

namespace kiv {
namespace {

using namespace std::chrono_literals;

// Waited after every line change the port accepts, so connectChip and disconnectChip, with three
// changes each, take at least 1.2 s on a port with modem lines.
constexpr auto kLineSettle = 400ms;
constexpr std::uint8_t kSync = 0x7F;
// The one command code fixed here; the others come from the reply to it.
constexpr std::uint8_t kGetCommand = 0x00;
constexpr std::uint8_t kGlobalErase = 0xFF;
// Count, version and eleven command codes; the closing acknowledge is read separately.
constexpr std::size_t kGetReplyLength = 13;
// The rate every F1 part answers at.
constexpr std::int32_t kBootloaderDefaultBaud = 38400;

// Any failure that is not a lost line counts as NoAnswer, which getHeaderAt may try again at
// another rate; LineLost ends the attempt.
BootStatus fromPort(PortStatus status) {
    if (ok(status))
        return BootStatus::Ok;
    return lineLost(status) ? BootStatus::LineLost : BootStatus::NoAnswer;
}

} // namespace

// Keeps only a reference, so the port must outlive the client.
BootloaderClient::BootloaderClient(BridgePort& port) : port_(port) {}

// Despite its name this is the protocol's check byte, not a CRC. A single byte gets its
// complement, so 0x31 gives 0xCE; a larger value gets the XOR of its four bytes, so 0x08000400
// gives 0x08 ^ 0x04 = 0x0C.
std::uint8_t BootloaderClient::crc8(std::uint32_t data) const {
    if (data <= 0xFF)
        return static_cast<std::uint8_t>(data ^ 0xFF);
    return static_cast<std::uint8_t>(byteOf(data, 0) ^ byteOf(data, 1) ^ byteOf(data, 2) ^
                                     byteOf(data, 3));
}

std::uint8_t BootloaderClient::byteOf(std::uint32_t data, std::uint8_t pos) {
    // Position 0 is the lowest byte. Larger positions are cut off because shifting a 32-bit value
    // by 32 or more is undefined.
    if (pos > 3)
        return 0;
    return static_cast<std::uint8_t>(data >> (8 * pos) & 0xFF);
}

BootStatus BootloaderClient::readAck() {
    std::uint8_t reply = 0;
    std::uint32_t received = 0;
    const PortStatus status = port_.readByte(reply, received);
    // The received count decides whether reply means anything. Once a byte has arrived it is
    // judged by its value, whatever the port status says.
    if (received == 0)
        return ok(status) ? BootStatus::NoAnswer : fromPort(status);
    if (reply == STM_ACK)
        return BootStatus::Ok;
    return reply == STM_NACK ? BootStatus::Nack : BootStatus::NoAnswer;
}

// A port without modem lines (a pseudo-terminal) refuses the change: there is no reset or
// boot select to wait for then.
void BootloaderClient::settleAfter(PortStatus lineStatus) {
    if (ok(lineStatus))
        port_.clock().sleep_for(kLineSettle);
}

void BootloaderClient::resetChip() {
    settleAfter(port_.setDtr(1));
    settleAfter(port_.setDtr(0));
}

BootStatus BootloaderClient::connectChip() {
    // Boot select has to be up before the reset, because the chip samples it as it leaves reset.
    settleAfter(port_.setRts(1));
    resetChip();
    // Whatever the chip said before the reset is no answer to the sync.
    static_cast<void>(port_.flushBuffers(1, 1));
    BootStatus status = send(std::span(&kSync, 1));
    if (ok(status))
        status = readAck();
    if (status == BootStatus::Nack)
        status = BootStatus::Ok;
    state = ok(status) ? ST_OPEN : ST_CLOSE;
    return status;
}

void BootloaderClient::disconnectChip() {
    // Boot select goes down before the reset; in the other order the chip would start in the
    // bootloader again.
    settleAfter(port_.setRts(0));
    resetChip();
    state = ST_CLOSE;
}

BootStatus BootloaderClient::send(std::span<const std::uint8_t> bytes) {
    return fromPort(port_.sendBytes(bytes));
}

BootStatus BootloaderClient::sendCommand(std::uint8_t code) {
    // The code travels with its complement, for example 0x00 0xFF for Get. If sending fails, no
    // reply is awaited.
    const std::uint8_t frame[] = {code, crc8(code)};
    if (const BootStatus sent = send(frame); !ok(sent))
        return sent;
    return readAck();
}

BootStatus BootloaderClient::sendAddress(std::uint32_t address) {
    // Highest byte first, then the XOR: 0x08000400 goes out as 08 00 04 00 0C.
    const std::uint8_t frame[] = {byteOf(address, 3), byteOf(address, 2), byteOf(address, 1),
                                  byteOf(address, 0), crc8(address)};
    if (const BootStatus sent = send(frame); !ok(sent))
        return sent;
    return readAck();
}

BootStatus BootloaderClient::readExact(std::uint8_t* data, std::size_t length) {
    std::uint32_t received = 0;
    const PortStatus status = port_.readBytes(std::span(data, length), received);
    // A short read counts as NoAnswer even when the port reports success. The buffer may then be
    // partly filled, so callers read into a local one and copy only after Ok.
    if (ok(status) && received == length)
        return BootStatus::Ok;
    return ok(status) ? BootStatus::NoAnswer : fromPort(status);
}

BootStatus BootloaderClient::getCommands() {
    if (const BootStatus status = sendCommand(kGetCommand); !ok(status))
        return status;
    std::uint8_t reply[kGetReplyLength]{};
    if (const BootStatus status = readExact(reply, kGetReplyLength); !ok(status))
        return status;
    BootloaderCommands& c = commands;
    // The pointers stand in the order of the bytes on the wire, so the struct's member order does
    // not matter. The table is changed only once all 13 bytes have arrived.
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
    return readAck();
}

BootStatus BootloaderClient::getId() {
    // Needs getCommands first: until then the stored code is 0, which is the Get command.
    if (const BootStatus status = sendCommand(commands.getId); !ok(status))
        return status;
    std::uint8_t reply[3]{};
    if (const BootStatus status = readExact(reply, 3); !ok(status))
        return status;
    // reply[0] is the protocol's length byte and is skipped; the two ID bytes follow, high one
    // first.
    idHigh = reply[1];
    idLow = reply[2];
    // Cleared before the check, so that NotStm32 does not leave the row of an earlier chip in
    // place. An unknown low byte also leaves it null, yet the result can still be Ok, so callers
    // must test chip itself.
    chip = nullptr;
    if (idHigh != kChipIdHigh)
        return BootStatus::NotStm32;
    chip = findChip(idLow);
    return readAck();
}

BootStatus BootloaderClient::getHeader() {
    state = ST_CLOSE;
    BootStatus status = connectChip();
    if (ok(status))
        status = getCommands();
    if (ok(status))
        status = getId();
    // connectChip has already set ST_OPEN; this closes the state again if Get or Get ID failed
    // after it.
    state = ok(status) ? ST_OPEN : ST_CLOSE;
    return status;
}

BootStatus BootloaderClient::getHeaderAt(std::int32_t baudRate) {
    port_.baudRate = baudRate;
    if (const PortStatus set = port_.setBaudRate(); !ok(set))
        return fromPort(set);
    const BootStatus status = getHeader();
    // A lost line or a foreign chip that did answer would not change at another rate, and 38400
    // needs no second try. Nack and NoAnswer lead to the fall-back, so a chip silent at 115200 is
    // tried once more at 38400, with a fresh reset and sync.
    if (ok(status) || status == BootStatus::LineLost || status == BootStatus::NotStm32 ||
        baudRate == kBootloaderDefaultBaud)
        return status;
    port_.baudRate = kBootloaderDefaultBaud;
    if (const PortStatus set = port_.setBaudRate(); !ok(set))
        return fromPort(set);
    return getHeader();
}

BootStatus BootloaderClient::getMemory(std::uint32_t address, std::uint8_t count1,
                                       std::uint8_t* data) {
    if (count1 == 0)
        return BootStatus::Refused;
    std::uint8_t block[kWriteBlockSize];
    // The count field means one byte more than its value: with count1 4, five bytes are read and
    // four copied. The largest, 255, reads 256 and just fills the block. data is untouched on
    // failure.
    if (const BootStatus status = readMemory(address, block, std::size_t{count1} + 1); !ok(status))
        return status;
    std::copy_n(block, count1, data);
    return BootStatus::Ok;
}

BootStatus BootloaderClient::readMemory(std::uint32_t address, std::uint8_t* data,
                                        std::size_t length) {
    // Checked before anything is sent, so a bad length does not leave the bootloader in the middle
    // of a command.
    if (length == 0 || length > kWriteBlockSize)
        return BootStatus::Refused;
    if (const BootStatus status = sendCommand(commands.readMemory); !ok(status))
        return status;
    if (const BootStatus status = sendAddress(address); !ok(status))
        return status;
    // The protocol sends the length less one, which lets 256 fit in a byte: 256 goes out as FF 00,
    // and 1 as 00 FF.
    const auto count = static_cast<std::uint8_t>(length - 1);
    const std::uint8_t frame[] = {count, crc8(count)};
    if (const BootStatus status = send(frame); !ok(status))
        return status;
    // The count's acknowledge and the block come back in one read.
    std::uint8_t reply[kWriteBlockSize + 1];
    if (const BootStatus status = readExact(reply, length + 1); !ok(status))
        return status;
    if (reply[0] != STM_ACK)
        return reply[0] == STM_NACK ? BootStatus::Nack : BootStatus::NoAnswer;
    std::copy_n(reply + 1, length, data);
    return BootStatus::Ok;
}

BootStatus BootloaderClient::erase(bool globalErase) {
    if (const BootStatus status = sendCommand(commands.erase); !ok(status))
        return status;
    if (!globalErase)
        return BootStatus::Refused;
    // 0xFF in place of a page count asks for the whole flash; 0x00 is its complement.
    const std::uint8_t request[] = {kGlobalErase, 0x00};
    if (const BootStatus status = send(request); !ok(status))
        return status;
    return readAck();
}

BootStatus BootloaderClient::writeMemory(std::uint32_t address, const std::uint8_t* data,
                                         std::size_t length) {
    // Length 0 must be stopped here, since length - 1 would wrap to a count of 255.
    if (length == 0 || length > kWriteBlockSize)
        return BootStatus::Refused;
    // Each stage waits for its ACK: after a NACK the bootloader would take the bytes of the
    // next stage for a new command, and a block can hold an erase.
    if (const BootStatus status = sendCommand(commands.writeMemory); !ok(status))
        return status;
    if (const BootStatus status = sendAddress(address); !ok(status))
        return status;
    // Count, data and checksum still go out in one transfer: on a real bridge every library
    // call costs a USB transfer, which byte-sized calls would pay hundreds of times per block.
    const auto count = static_cast<std::uint8_t>(length - 1);
    std::array<std::uint8_t, kWriteBlockSize + 2> frame{count};
    std::copy_n(data, length, frame.begin() + 1);
    // The check byte covers the count as well as the data. For the data 01 02 03 04 the count is
    // 03 and the XOR of all five bytes is 07, giving the frame 03 01 02 03 04 07.
    std::uint8_t checksum = count;
    for (std::size_t i = 0; i < length; ++i)
        checksum ^= data[i];
    frame[length + 1] = checksum;
    // Sends only the used part of the buffer, length + 2 bytes; the bootloader would take any
    // further bytes for a new command.
    if (const BootStatus status = send(std::span(frame.data(), length + 2)); !ok(status))
        return status;
    return readAck();
}

// chip is null before Get ID as well as for an unknown part, so an empty range here, like
// "Unknown" from chipName, does not tell the two apart.
FlashRange BootloaderClient::flashRange() const {
    if (!chip)
        return {};
    return {kFlashStart, chip->flashEnd};
}

std::string BootloaderClient::chipName() const {
    return chip ? std::string(chip->name) : std::string("Unknown");
}

} // namespace kiv
