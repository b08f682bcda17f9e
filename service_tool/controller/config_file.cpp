#include "controller/config_file.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kiv {

namespace {

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

std::filesystem::path nativeName(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Closes the descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

bool writeAll(int fd, const std::uint8_t* data, std::size_t size, int& error) {
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// A file that is replaced keeps its permissions; a new one is readable by all.
mode_t modeFor(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
        return status.st_mode & 07777;
    return 0644;
}

} // namespace

ConfigFileResult saveConfigFile(const std::filesystem::path& path, const ControllerSettings& prop) {
    const ControllerSettingsBytes bytes = settingsToBytes(prop);
    // Written beside the target under a name of its own, then put in its place whole.
    std::string temporary = (path.parent_path() / ".cnf-XXXXXX").string();
    if (!path.has_parent_path())
        temporary = ".cnf-XXXXXX";
    Descriptor file{::mkstemp(temporary.data())};
    if (file.fd < 0)
        return {ConfigFileStatus::CannotWrite, errorText(errno)};
    int error = 0;
    const bool done = writeAll(file.fd, bytes.data(), bytes.size(), error) &&
                      (::fsync(file.fd) == 0 || (error = errno, false)) &&
                      (::fchmod(file.fd, modeFor(path)) == 0 || (error = errno, false));
    const int closed = ::close(file.fd);
    file.fd = -1;
    if (done && closed != 0)
        error = errno;
    if (!done || closed != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        if (error == 0)
            error = errno;
        ::unlink(temporary.c_str());
        return {ConfigFileStatus::CannotWrite, errorText(error)};
    }
    return {};
}

ConfigFileResult saveConfigFile(const QString& path, const ControllerSettings& prop) {
    return saveConfigFile(nativeName(path), prop);
}

ConfigFileResult loadConfigFile(const std::filesystem::path& path, ControllerSettings& prop) {
    // Not blocking: a pipe given as the file must not wait for a writer.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0)
        return {errno == EISDIR ? ConfigFileStatus::NotAFile : ConfigFileStatus::CannotOpen,
                errno == EISDIR ? QStringLiteral("it is a folder, not a file") : errorText(errno)};
    struct stat status {};
    if (::fstat(file.fd, &status) != 0)
        return {ConfigFileStatus::CannotRead, errorText(errno)};
    if (S_ISDIR(status.st_mode))
        return {ConfigFileStatus::NotAFile, QStringLiteral("it is a folder, not a file")};
    if (!S_ISREG(status.st_mode))
        return {ConfigFileStatus::NotAFile, QStringLiteral("it is not a regular file")};
    ControllerSettingsBytes bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {ConfigFileStatus::CannotRead, errorText(errno)};
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (got < bytes.size())
        return {ConfigFileStatus::TooShort,
                QStringLiteral("The file holds %1 bytes, a configuration needs %2.")
                    .arg(got)
                    .arg(bytes.size())};
    prop = settingsFromBytes(bytes);
    return {};
}

ConfigFileResult loadConfigFile(const QString& path, ControllerSettings& prop) {
    return loadConfigFile(nativeName(path), prop);
}

} // namespace kiv
