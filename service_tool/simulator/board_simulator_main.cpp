// The simulated board on its own: its UART on a pseudo-terminal, the chip held in its
// bootloader (or running the controller firmware), so that any client (stm32flash, a
// terminal, the tool through a tty) can talk to it.

#include "simulator/controller_firmware.h"
#include "simulator/simulated_board.h"
#include "simulator/stm32_bootloader.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// The type the language lets a signal handler write; the loop in serve reads it on each pass.
volatile sig_atomic_t stopRequested = 0;

// Only sets the flag, since little else is allowed in a handler. Saving the flash is left to
// serve, after its loop has ended.
void requestStop(int) {
    stopRequested = 1;
}

struct Options {
    bool pty = false;
    bool firmware = false;
    bool timed = false;
    bool help = false;
    std::uint16_t chipId = 0x410;
    // Empty unless asked for, in which case serve leaves the flash's version bytes as they are.
    std::optional<std::pair<std::uint8_t, std::uint8_t>> version; // major, minor
    std::string flashIn;
    std::string flashOut;
};

void usage(std::FILE* to) {
    std::fputs(
        "Usage: board_simulator --pty [options]\n"
        "\n"
        "The simulated Tarvo board on its own, for clients outside the tool.\n"
        "\n"
        "Options:\n"
        "  --pty                     the board's UART on a new pseudo-terminal, whose path is\n"
        "                            printed on stdout; the chip waits in its bootloader\n"
        "  --chip-id ID              the ID the bootloader reports (default 0x410)\n"
        "  --firmware-version MAJOR.MINOR\n"
        "                            version bytes placed at 0x08003C03 (major), 0x08003C02\n"
        "  --flash-in FILE           the flash starts with this file's bytes from its start\n"
        "  --flash-out FILE          the flash contents are written there on exit\n"
        "  --firmware                the chip runs the controller firmware instead: a pty\n"
        "                            has no modem lines to reset it into either program\n"
        "  --timed                   each burst of bytes in either direction costs what it\n"
        "                            would through a real bridge: 1 ms of USB transfer plus\n"
        "                            its characters at the baud rate set on the pty and the\n"
        "                            chip's framing; programming and erasing cost what an F1\n"
        "                            part takes (52 us a half-word, 20 ms a page, 30 ms a\n"
        "                            mass erase)\n"
        "  -h, --help                this text\n",
        to);
}

// True only when the whole text is a number that fits T: empty text, "12a" and 256 for a byte all
// fail. A caller should use the value only on success, as trailing characters are noticed after it
// has been written.
template <typename T> bool parseNumber(std::string_view text, T& value, int base) {
    // from_chars does not accept a 0x prefix, so it is cut off first: "0x410" and "410" both give
    // 0x410.
    if (base == 16 && (text.starts_with("0x") || text.starts_with("0X")))
        text.remove_prefix(2);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size();
}

// Splits at the first dot, so "2.3" gives major 2 and minor 3, while "2.3.1" fails because "3.1"
// is not a whole number. Options change only when both halves are good.
bool parseVersion(std::string_view text, Options& options) {
    const auto dot = text.find('.');
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    if (dot == std::string_view::npos || !parseNumber(text.substr(0, dot), major, 10) ||
        !parseNumber(text.substr(dot + 1), minor, 10))
        return false;
    options.version = std::pair{major, minor};
    return true;
}

// An empty result means wrong usage, which main answers with the help text and exit code 2. When
// an option is repeated, the last one wins.
std::optional<Options> parseArguments(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option that needs a value but stands last matches none of its branches and ends in
        // the final else, like an unknown one.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            // Returns at once, so help works without --pty and whatever follows it is not looked
            // at.
            options.help = true;
            return options;
        } else if (arg == "--pty") {
            options.pty = true;
        } else if (arg == "--firmware") {
            options.firmware = true;
        } else if (arg == "--timed") {
            options.timed = true;
        } else if (arg == "--chip-id" && hasValue) {
            // The increment takes the value along, so the loop does not read it as an option of
            // its own.
            if (!parseNumber(std::string_view(argv[++i]), options.chipId, 16))
                return std::nullopt;
        } else if (arg == "--firmware-version" && hasValue) {
            if (!parseVersion(argv[++i], options))
                return std::nullopt;
        } else if (arg == "--flash-in" && hasValue) {
            options.flashIn = argv[++i];
        } else if (arg == "--flash-out" && hasValue) {
            options.flashOut = argv[++i];
        } else {
            return std::nullopt;
        }
    }
    if (!options.pty)
        return std::nullopt;
    return options;
}

// The master side of a new pty; its slave is opened here too and kept open, so the master
// keeps working while clients come and go.
struct Pty {
    int master = -1;
    int slave = -1;
    std::string path;
};

std::optional<Pty> openPty() {
    Pty pty;
    // O_NOCTTY keeps the new terminal from becoming this process's controlling terminal.
    pty.master = posix_openpt(O_RDWR | O_NOCTTY);
    // The slave can be opened only after it has been granted and unlocked, so these calls come
    // before open.
    if (pty.master < 0 || grantpt(pty.master) != 0 || unlockpt(pty.master) != 0)
        return std::nullopt;
    const char* name = ptsname(pty.master);
    if (name == nullptr)
        return std::nullopt;
    // Copied, because ptsname returns a buffer that a later call may overwrite.
    pty.path = name;
    pty.slave = open(name, O_RDWR | O_NOCTTY);
    if (pty.slave < 0)
        return std::nullopt;
    termios raw{};
    if (tcgetattr(pty.slave, &raw) == 0) {
        // Raw mode turns off echo, line buffering and the translation of control characters, any
        // of which would corrupt a binary protocol. A client may still set its own mode later.
        cfmakeraw(&raw);
        tcsetattr(pty.slave, TCSANOW, &raw);
    }
    return pty;
}

// The rate the client set on the pty, as a number; 38400 when termios names none we know.
long long lineBaudRate(int slave) {
    struct Rate {
        speed_t code;
        long long baud;
    };
    static constexpr Rate rates[] = {{B1200, 1200},     {B2400, 2400},     {B4800, 4800},
                                     {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
                                     {B57600, 57600},   {B115200, 115200}, {B230400, 230400},
                                     {B460800, 460800}, {B921600, 921600}};
    termios settings{};
    // The settings belong to the terminal and not to the descriptor, so a rate the client sets
    // through its own open of the slave shows up here.
    if (tcgetattr(slave, &settings) != 0)
        return 38400;
    // The code is a termios constant that need not equal the rate in number, hence the table.
    const speed_t code = cfgetospeed(&settings);
    for (const Rate& rate : rates)
        if (rate.code == code)
            return rate.baud;
    return 38400;
}

// What a burst of `characters` costs through a full-speed bridge at the pty's baud rate.
void waitForLine(kiv::sim::SimulatedBoard& board, const Pty& pty, std::size_t characters) {
    // A character is a start bit, eight data bits and a stop bit, 10 in all; even parity makes it
    // 11.
    const long long bits = board.chip().framing() == kiv::sim::Framing::Data8Even1 ? 11 : 10;
    // Multiplies before dividing so that little is lost to rounding: 256 characters of 11 bits at
    // 115200 take 256 * 11 * 1000000 / 115200 = 24444 microseconds, plus the USB latency.
    const auto duration = kiv::sim::SimulatedBoard::USB_LATENCY +
                          std::chrono::microseconds{static_cast<long long>(characters) * bits *
                                                    1'000'000 / lineBaudRate(pty.slave)};
    std::this_thread::sleep_for(duration);
}

// One write may take only part of the bytes, so it goes on from where the last one stopped. An
// empty reply succeeds without a write.
bool writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        // A signal that interrupts the write is no failure; the same bytes are tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The file's bytes into the flash from its start; false when it cannot be read or is larger.
bool loadFlash(kiv::sim::SimulatedBoard& board, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // Stream buffer iterators hand over every byte, where formatted reading would skip whitespace.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    return board.flash().write(board.flash().base(), bytes);
}

// Prepares the flash and the chip before the pty exists, so a client that gets the path finds the
// board ready. Returns the exit code of the program.
int serve(const Options& options) {
    kiv::sim::SimulatedBoard board;
    if (!options.flashIn.empty() && !loadFlash(board, options.flashIn)) {
        std::fprintf(stderr, "board_simulator: %s cannot be read into the flash\n",
                     options.flashIn.c_str());
        return 1;
    }
    // Comes after the file is loaded, so the version asked for replaces what the file holds at
    // these two addresses.
    if (options.version) {
        // The minor byte has the lower address: version 2.3 is written as 3, then 2.
        const std::uint8_t bytes[] = {options.version->second, options.version->first};
        board.flash().write(0x08003C02, bytes);
    }
    board.installBootloader(std::make_unique<kiv::sim::Stm32Bootloader>(
        board.flash(), kiv::sim::BootloaderConfig{.chipId = options.chipId}));
    board.installFirmware(std::make_unique<kiv::sim::ControllerFirmware>());
    // The first argument goes true and then false while the second stays put: true for the
    // bootloader, false for the firmware. Both programs must be installed by now.
    board.setChipLines(true, !options.firmware);
    board.setChipLines(false, !options.firmware);

    const std::optional<Pty> pty = openPty();
    if (!pty) {
        std::fprintf(stderr, "board_simulator: cannot open a pseudo-terminal: %s\n",
                     std::strerror(errno));
        return 1;
    }
    std::printf("%s\n", pty->path.c_str());
    // Stdout to a pipe is buffered, so without the flush a script waiting for the path would not
    // get it.
    std::fflush(stdout);

    std::vector<std::uint8_t> buffer(4096);
    int status = 0;
    while (!stopRequested) {
        pollfd watch{pty->master, POLLIN, 0};
        // The timeout bounds how long a stop request can go unnoticed when the signal lands just
        // before poll begins.
        const int ready = poll(&watch, 1, 200);
        // Covers both the timeout and a poll broken off by a signal; either way the loop condition
        // is looked at again.
        if (ready <= 0)
            continue;
        const ssize_t n = read(pty->master, buffer.data(), buffer.size());
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0) {
            std::fprintf(stderr, "board_simulator: pty read failed: %s\n", std::strerror(errno));
            status = 1;
            break;
        }
        // The chip gets the burst only after the time its characters would need on the line.
        if (options.timed)
            waitForLine(board, *pty, static_cast<std::size_t>(n));
        // A pty carries no parity, so every byte reaches the chip at whatever it expects.
        const auto reply = board.sendToChip(std::span(buffer.data(), static_cast<std::size_t>(n)),
                                            board.chip().framing());
        // The chip answers once its flash work is done.
        const auto work = board.takeChipWorkTime();
        if (options.timed)
            std::this_thread::sleep_for(work);
        // The client sees the reply when its last character would have arrived. Silence costs
        // nothing.
        if (options.timed && !reply.empty())
            waitForLine(board, *pty, reply.size());
        if (!writeAll(pty->master, reply)) {
            std::fprintf(stderr, "board_simulator: pty write failed: %s\n", std::strerror(errno));
            status = 1;
            break;
        }
    }
    close(pty->slave);
    close(pty->master);

    // Reached after a stop request and after a pty failure alike, so the flash is saved in both
    // cases; the early returns above skip it.
    if (!options.flashOut.empty()) {
        const auto bytes = board.flash().bytes();
        std::ofstream out(options.flashOut, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // A file that could not be opened leaves the stream failed and the write does nothing, so
        // this check covers that case too.
        if (!out) {
            std::fprintf(stderr, "board_simulator: cannot write %s\n", options.flashOut.c_str());
            status = 1;
        }
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parseArguments(argc, argv);
    if (!options) {
        usage(stderr);
        return 2;
    }
    if (options->help) {
        usage(stdout);
        return 0;
    }
    struct sigaction action {};
    // The other fields are zero, so SA_RESTART is not set and a blocked call returns with EINTR.
    // Both signals lead to an orderly end of serve.
    action.sa_handler = requestStop;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    return serve(*options);
}
