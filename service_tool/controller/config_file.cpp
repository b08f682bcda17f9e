/*
 * Stores a settings record as a 132-byte image and reads it back. Saving turns the record into
 * bytes with settingsToBytes and hands them to saveWhole. Loading opens the path, checks what kind
 * of file it got, collects a whole image and only then decodes it. The QString overloads convert
 * the name and forward to the path overloads.
 */
#include "controller/config_file.h"

#include "controller/file_save.h"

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
    // encodeName yields the bytes the file system uses for the name, and the path carries them on
    // unchanged.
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

} // namespace

ConfigFileResult saveConfigFile(const std::filesystem::path& path, const ControllerSettings& prop) {
    const ControllerSettingsBytes bytes = settingsToBytes(prop);
    const QString problem = saveWhole(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!problem.isEmpty())
        return {ConfigFileStatus::CannotWrite, problem};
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
    // Asks the open descriptor rather than the path, so the answer holds for the very file read
    // below even if the name is replaced meanwhile.
    if (::fstat(file.fd, &status) != 0)
        return {ConfigFileStatus::CannotRead, errorText(errno)};
    // Opening a folder read-only succeeds on Linux, so this test is what catches one there.
    if (S_ISDIR(status.st_mode))
        return {ConfigFileStatus::NotAFile, QStringLiteral("it is a folder, not a file")};
    if (!S_ISREG(status.st_mode))
        return {ConfigFileStatus::NotAFile, QStringLiteral("it is not a regular file")};
    ControllerSettingsBytes bytes{};
    std::size_t got = 0;
    // One read may deliver less than asked: after 100 of the 132 bytes, the next pass asks for the
    // other 32.
    while (got < bytes.size()) {
        const ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {ConfigFileStatus::CannotRead, errorText(errno)};
        // Zero is the end of the file; without this exit a short file would loop forever.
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
