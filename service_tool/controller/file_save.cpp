#include "controller/file_save.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kiv {

namespace {

// As many links as the kernel follows in one path.
constexpr int MaxLinks = 40;

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes the descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

bool writeAll(int fd, std::string_view bytes, int& error) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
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

// The file a chain of symbolic links ends at; itself when it is none. A dangling link ends at
// the file it names, which the save then creates.
std::filesystem::path throughLinks(std::filesystem::path path) {
    std::error_code error;
    for (int i = 0; i < MaxLinks && std::filesystem::is_symlink(path, error); ++i) {
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error)
            break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

QString kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device, not a regular file");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a named pipe, not a regular file");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket, not a regular file");
    return QStringLiteral("it is not a regular file");
}

} // namespace

std::optional<QString> notARegularFile(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode))
        return std::nullopt;
    return kindOf(status.st_mode);
}

std::optional<QString> saveRefusal(const std::filesystem::path& path) {
    const std::filesystem::path target = throughLinks(path);
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0)
        return std::nullopt; // a new file
    if (!S_ISREG(status.st_mode))
        return kindOf(status.st_mode);
    if (::access(target.c_str(), W_OK) != 0)
        return errno == EACCES ? QStringLiteral("it is read-only") : errorText(errno);
    return std::nullopt;
}

QString saveWhole(const std::filesystem::path& path, std::string_view bytes) {
    if (const auto refusal = saveRefusal(path))
        return *refusal;
    const std::filesystem::path target = throughLinks(path);
    struct stat old {};
    // A file that is replaced keeps its permissions; a new one is readable by all.
    const mode_t mode = ::stat(target.c_str(), &old) == 0 ? old.st_mode & 07777 : 0644;
    // Beside the target, so the rename stays on its file system.
    std::string temporary =
        (target.parent_path() / ("." + target.filename().string() + "-XXXXXX")).string();
    Descriptor file{::mkstemp(temporary.data())};
    if (file.fd < 0)
        return errorText(errno);
    int error = 0;
    const bool done = writeAll(file.fd, bytes, error) &&
                      (::fsync(file.fd) == 0 || (error = errno, false)) &&
                      (::fchmod(file.fd, mode) == 0 || (error = errno, false));
    const int closed = ::close(file.fd);
    file.fd = -1;
    if (done && closed != 0)
        error = errno;
    if (!done || closed != 0 || ::rename(temporary.c_str(), target.c_str()) != 0) {
        if (error == 0)
            error = errno;
        ::unlink(temporary.c_str());
        return errorText(error);
    }
    return {};
}

} // namespace kiv
