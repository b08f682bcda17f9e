#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

struct termios;

namespace kiv::linux_bridge {

// A serial device in raw mode. Each call reports errno (0 on success) so that a refusal of
// one setting (a pty has no parity and no modem lines) fails only that call.
class TtyPort {
public:
    TtyPort() = default;
    ~TtyPort();
    TtyPort(const TtyPort&) = delete;
    TtyPort& operator=(const TtyPort&) = delete;

    // Raw, 8N1, no flow control, the receiver on, modem lines ignored for opening.
    int open(const std::string& path);
    void close();

    int setBaudRate(std::int32_t baudRate);
    // 5 to 8 data bits; parity 0 none, 1 odd, 2 even; one or two stop bits. EINVAL when the
    // device keeps another framing than asked.
    int setFraming(int dataBits, int parity, int stopBits);
    int flush(bool transmit, bool receive);
    int setModemLines(bool rts, bool dtr);
    int modemLines(bool& rts, bool& dtr) const;

    // Waits until `buffer` is full or the time-out ends; `received` tells how many arrived.
    int read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout,
             std::size_t& received);
    // Writes the whole buffer unless the time-out ends first; `written` tells how much went.
    int write(std::span<const std::uint8_t> buffer, std::chrono::milliseconds timeout,
              std::size_t& written);

private:
    int applyAttributes(const ::termios& wanted);

    int fd_ = -1;
};

} // namespace kiv::linux_bridge
