#pragma once

#include "bootloader/firmware_image.h"
#include "bridge/cp21xx.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kiv {

class TFirmUpdTrear;

enum TSTMState : std::uint8_t { ST_OPEN = 0, ST_CLOSE = 1 };

inline constexpr std::uint8_t STM_ACK = 0x79;
inline constexpr std::uint8_t STM_NACK = 0x1F;

// What the image writer tells while it runs; either part may be empty.
struct WriteEvents {
    std::function<void(const std::string& line)> memo;
    // Bytes moved over the line so far (written, then read back) out of the whole.
    std::function<void(std::size_t done, std::size_t total)> progress;
};

// Client of the STM32 F1 system bootloader (USART protocol) over the bridge port. The port
// must be open at 38400 baud, 8E1, before any operation.
class TSTM32 : public TCP21xx {
public:
    TSTM32(UsbXpress& usbXpress, Cp210xManufacturing& manufacturing, Clock& clock = systemClock());
    ~TSTM32();

    // Filled by Get.
    std::uint8_t NofBytes_ = 0;
    std::uint8_t Boot_ver_ = 0;
    std::uint8_t Get_Comm_ = 0;
    std::uint8_t BV_RPS_ = 0;
    std::uint8_t Get_ID_ = 0;
    std::uint8_t R_Mem_ = 0;
    std::uint8_t Go_To_ = 0;
    std::uint8_t W_Mem_ = 0;
    std::uint8_t Erace_ = 0;
    std::uint8_t W_Protect_ = 0;
    std::uint8_t W_Un_Protect_ = 0;
    std::uint8_t R_Protect_ = 0;
    std::uint8_t R_Un_Protect_ = 0;
    // Filled by Get ID and the chip table.
    std::uint8_t PID_M_ = 0;
    std::uint8_t PID_L_ = 0;
    std::uint8_t C_Page_ = 0;
    std::uint8_t Size_C_P_ = 0;
    std::string Name_;
    std::uint32_t RAM_S_ = 0;
    std::uint32_t RAM_F_ = 0;
    std::uint32_t Flash_S_ = 0;
    std::uint32_t Flash_F_ = 0;
    std::uint32_t Flash_SS_ = 0;
    std::uint32_t OByte_S_ = 0;
    std::uint32_t OByte_F_ = 0;
    std::uint32_t SysM_S_ = 0;
    std::uint32_t SysM_F_ = 0;
    TSTMState STM_State = ST_CLOSE;
    // The writer thread last started; released by Chip_Release_Writer.
    std::unique_ptr<TFirmUpdTrear> FirmUpdTrear;

    void Chip_Reset();
    // 0 when the bootloader acknowledged the synchronisation, 0xFF otherwise.
    std::uint8_t Chip_Connect();
    void Chip_Disconnect();
    bool Chip_Get_Command();
    bool Chip_Get_ID();
    bool Chip_Get_Header();
    // Read Memory with `count1` as the protocol's count field: stores `count1` bytes from
    // `Adr_S` into `data` and drops the one after them. `count1` 0 is refused.
    bool Chip_Get_Memory(std::uint32_t Adr_S, std::uint8_t count1, std::uint8_t* data);
    // Read Memory of exactly `length` bytes (1 to 256).
    bool Chip_Read_Memory(std::uint32_t address, std::uint8_t* data, std::size_t length);
    // Only the global erase is carried out; a page erase returns false after the code's ACK.
    bool Chip_Erase(std::uint8_t Count_P, std::uint8_t Num_P, bool Global_Erase);
    // Write Memory of one block of 1 to 256 bytes.
    bool Chip_Write_Memory(std::uint32_t address, const std::uint8_t* data, std::size_t length);
    bool Chip_ASK();

    std::uint8_t CRC8_(std::uint32_t data) const;
    // Count byte XOR data bytes 0 to `size_buf` of byteArray.
    std::uint8_t CRC8_Block_(std::uint8_t size_buf) const;
    static std::uint8_t Get_Byte(std::uint32_t data, std::uint8_t pos);

    // A firmware update runs: Chip_Read_Image (nothing erased yet), Chip_Erase,
    // Chip_WriteFromFileThread, wait while Chip_Writer_Running, Chip_Release_Writer for the
    // verdict, Chip_Disconnect.

    // The flash of the identified chip; empty for a chip without a known memory map.
    FlashRange Chip_Flash_Range() const;
    // Reads and checks the whole image file against the chip's flash before anything is
    // erased. On failure `error` holds the memo line that says why.
    bool Chip_Read_Image(const std::string& adrr_file, FirmwareImage& image,
                         std::string& error) const;
    // Writes every block, then reads the image back and compares ("Verify OK"). The verdict.
    bool Chip_Write_Image(const FirmwareImage& image, const WriteEvents& events);
    // Reads, checks, writes and verifies on the calling thread; memo lines go to `events`.
    bool Chip_WriteFromFile(const std::string& adrr_file, const WriteEvents& events = {});
    // Starts a TFirmUpdTrear that writes `image` through `CSTM32`, kept in FirmUpdTrear.
    // `beforeStart` gets the thread before it runs, to connect its signals. Returns at once;
    // the verdict comes from the thread.
    bool Chip_WriteFromFileThread(TSTM32* CSTM32, FirmwareImage image,
                                  const std::function<void(TFirmUpdTrear&)>& beforeStart = {});
    // True while the writer thread last started is still running.
    bool Chip_Writer_Running() const;
    // Waits for the writer, reads its verdict, then releases it. False without a writer.
    bool Chip_Release_Writer();

private:
    void settle_after(std::uint8_t lineStatus);
    bool send_command(std::uint8_t code);
    bool send_address(std::uint32_t address);
    bool read_exact(std::uint8_t* data, std::size_t length);
    bool verify_block(const FlashBlock& block, const WriteEvents& events);

    std::array<std::uint8_t, kWriteBlockSize> byteArray{};
};

} // namespace kiv
