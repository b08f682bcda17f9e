/*
 * Drives one serial device through termios, ioctl and poll on a single non-blocking descriptor,
 * fd_, which is -1 while no port is open. open() puts the line in raw mode; setBaudRate() and
 * setFraming() later read the current settings, change their own part and hand the result to
 * applyAttributes(), which reads the device back to see what it accepted. read() and write() try
 * the transfer first and sleep in poll() only when nothing moves, against one deadline taken at
 * the start of the call. Failures come back as errno values.
 */
#include "bridge/linux/tty_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace kiv::linux_bridge {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Rates are matched exactly, with no rounding to a neighbour: 115200 maps to B115200, while 14400
// is not listed and makes setBaudRate() return EINVAL.
constexpr std::pair<std::int32_t, speed_t> SPEEDS[] = {
    {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
    {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
    {230400, B230400}, {460800, B460800}, {921600, B921600},
};

constexpr std::pair<int, tcflag_t> DATA_BITS[] = {{5, CS5}, {6, CS6}, {7, CS7}, {8, CS8}};

// Wrap the system call directly in this: errno holds its reason only until another call changes
// it.
int errnoOr(int result) {
    return result < 0 ? errno : 0;
}

// What is left of the time-out, for poll(); 0 once it has passed.
int remainingMs(SteadyClock::time_point deadline) {
    // Rounding up keeps a last fraction alive: with 0.3 ms left poll() gets 1 ms, where rounding
    // down would give 0 and end the wait early.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` until the deadline; 0 when ready, ETIMEDOUT, EIO after a hang-up.
int waitFor(int fd, short events, SteadyClock::time_point deadline) {
    for (;;) {
        // Built anew each round with the time still left, so signals that interrupt poll() do not
        // lengthen the wait.
        pollfd watch{fd, events, 0};
        const int ready = poll(&watch, 1, remainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return errno;
        if (ready == 0)
            return ETIMEDOUT;
        // The wanted event is tested before the hang-up flags, so that bytes still queued when the
        // device goes away can be read first.
        if (watch.revents & events)
            return 0;
        return EIO; // POLLHUP / POLLERR / POLLNVAL without data: the device went away
    }
}

} // namespace

TtyPort::~TtyPort() {
    close();
}

int TtyPort::open(const std::string& path) {
    close();
    // Non-blocking so that opening never waits for a carrier and reads never hang.
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        return errno;
    termios attributes{};
    if (tcgetattr(fd_, &attributes) != 0) {
        // Saved before close(), whose own system call may overwrite errno.
        const int error = errno;
        close();
        return error;
    }
    // cfmakeraw gives eight data bits without parity but leaves stop bits, hardware flow control,
    // CLOCAL and CREAD as the last user of the tty set them, hence the explicit changes below.
    cfmakeraw(&attributes);
    attributes.c_cflag |= CLOCAL | CREAD;
    attributes.c_cflag &= ~(CRTSCTS | CSTOPB | PARENB);
    attributes.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With both at 0 a read returns at once, even with no bytes; read() depends on this and leaves
    // the waiting to poll().
    attributes.c_cc[VMIN] = 0;
    attributes.c_cc[VTIME] = 0;
    tcsetattr(fd_, TCSANOW, &attributes); // raw is what cfmakeraw gives; nothing to refuse
    return 0;
}

void TtyPort::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

// Needs an open fd_, which the callers check. Only data bits, parity, stop bits and output speed
// are compared: a device that stays at CS8 when CS7 was wanted gives EINVAL. Nothing is rolled
// back then, so the parts it did take remain in force.
int TtyPort::applyAttributes(const termios& wanted) {
    if (tcsetattr(fd_, TCSANOW, &wanted) != 0)
        return errno;
    // tcsetattr succeeds when any part was taken; what matters is whether all of it was.
    termios actual{};
    if (tcgetattr(fd_, &actual) != 0)
        return errno;
    constexpr tcflag_t framing = CSIZE | PARENB | PARODD | CSTOPB;
    if ((actual.c_cflag & framing) != (wanted.c_cflag & framing) ||
        cfgetospeed(&actual) != cfgetospeed(&wanted))
        return EINVAL;
    return 0;
}

int TtyPort::setBaudRate(std::int32_t baudRate) {
    if (fd_ < 0)
        return EBADF;
    for (const auto& [rate, speed] : SPEEDS) {
        if (rate != baudRate)
            continue;
        termios attributes{};
        if (tcgetattr(fd_, &attributes) != 0)
            return errno;
        cfsetispeed(&attributes, speed);
        cfsetospeed(&attributes, speed);
        return applyAttributes(attributes);
    }
    return EINVAL;
}

int TtyPort::setFraming(int dataBits, int parity, int stopBits) {
    if (fd_ < 0)
        return EBADF;
    tcflag_t size = 0;
    for (const auto& [bits, flag] : DATA_BITS)
        if (bits == dataBits)
            size = flag;
    if (size == 0 || parity < 0 || parity > 2 || (stopBits != 1 && stopBits != 2))
        return EINVAL;
    termios attributes{};
    if (tcgetattr(fd_, &attributes) != 0)
        return errno;
    // CSIZE is a field of several bits, so it is cleared before the new size goes in; or-ing CS7
    // onto a leftover CS8 would still read as CS8.
    attributes.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
    attributes.c_cflag |= size;
    // PARENB alone means even parity and PARODD turns it odd: parity 1 sets both flags, 2 sets
    // PARENB only, 0 sets neither.
    if (parity != 0)
        attributes.c_cflag |= PARENB | (parity == 1 ? PARODD : 0);
    if (stopBits == 2)
        attributes.c_cflag |= CSTOPB;
    return applyAttributes(attributes);
}

int TtyPort::flush(bool transmit, bool receive) {
    if (fd_ < 0)
        return EBADF;
    if (!transmit && !receive)
        return 0;
    const int queue = transmit && receive ? TCIOFLUSH : transmit ? TCOFLUSH : TCIFLUSH;
    return errnoOr(tcflush(fd_, queue));
}

int TtyPort::setModemLines(bool rts, bool dtr) {
    if (fd_ < 0)
        return EBADF;
    int lines = 0;
    // TIOCMSET replaces the whole set of lines, so the current state is read first and only RTS
    // and DTR are changed in it.
    if (ioctl(fd_, TIOCMGET, &lines) != 0)
        return errno;
    lines = rts ? lines | TIOCM_RTS : lines & ~TIOCM_RTS;
    lines = dtr ? lines | TIOCM_DTR : lines & ~TIOCM_DTR;
    return errnoOr(ioctl(fd_, TIOCMSET, &lines));
}

// On failure `rts` and `dtr` keep the values the caller passed in.
int TtyPort::modemLines(bool& rts, bool& dtr) const {
    if (fd_ < 0)
        return EBADF;
    int lines = 0;
    if (ioctl(fd_, TIOCMGET, &lines) != 0)
        return errno;
    rts = (lines & TIOCM_RTS) != 0;
    dtr = (lines & TIOCM_DTR) != 0;
    return 0;
}

// A partial result survives a failure: if 3 of 8 bytes come in before the deadline, the call
// returns ETIMEDOUT with `received` at 3. The deadline is looked at only when no bytes are
// waiting, so a time-out of 0 still collects what is already queued.
int TtyPort::read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout,
                  std::size_t& received) {
    received = 0;
    if (fd_ < 0)
        return EBADF;
    const auto deadline = SteadyClock::now() + timeout;
    // True only when poll() has just announced input. A read of 0 bytes before that means an empty
    // queue and leads to a wait; the same read after it means a hang-up.
    bool saidReadable = false;
    while (received < buffer.size()) {
        const ssize_t n = ::read(fd_, buffer.data() + received, buffer.size() - received);
        if (n > 0) {
            received += static_cast<std::size_t>(n);
            saidReadable = false;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return errno;
        // Readable yet nothing to read is the end of the line: the device hung up.
        if (n == 0 && saidReadable)
            return EIO;
        if (const int error = waitFor(fd_, POLLIN, deadline))
            return error;
        saidReadable = true;
    }
    return 0;
}

int TtyPort::write(std::span<const std::uint8_t> buffer, std::chrono::milliseconds timeout,
                   std::size_t& written) {
    written = 0;
    if (fd_ < 0)
        return EBADF;
    const auto deadline = SteadyClock::now() + timeout;
    // A full output queue leads to a wait for POLLOUT, then another try with the rest. Success
    // means that the kernel has taken the bytes, not that they have left the wire.
    while (written < buffer.size()) {
        const ssize_t n = ::write(fd_, buffer.data() + written, buffer.size() - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return errno;
        if (const int error = waitFor(fd_, POLLOUT, deadline))
            return error;
    }
    return 0;
}

} // namespace kiv::linux_bridge
