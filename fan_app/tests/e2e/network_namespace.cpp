/*
 * Opens a named network namespace once and keeps the descriptor, which later calls compare with
 * the calling thread's own namespace or enter for the length of one callback. A descriptor of -1
 * marks a failed open, and both operations then return false.
 */
#include "network_namespace.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talso::e2e {

namespace {

// setns moves a single thread, not the process, so the path goes through thread-self.
constexpr const char* kOwnNamespace = "/proc/thread-self/ns/net";

// Device and inode together identify a namespace, whatever path it was opened by.
bool sameFile(int fd, const char* path) {
    struct stat a {};
    struct stat b {};
    return fstat(fd, &a) == 0 && stat(path, &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

} // namespace

NetworkNamespace::NetworkNamespace(const QString& name) : name_(name) {
    if (!name.isEmpty() && !name.contains('/')) {
        fd_ = open(("/run/netns/" + name).toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    }
}

NetworkNamespace::~NetworkNamespace() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool NetworkNamespace::isCurrent() const {
    return fd_ >= 0 && sameFile(fd_, kOwnNamespace);
}

bool NetworkNamespace::within(const std::function<void()>& create) const {
    if (fd_ < 0) {
        return false;
    }
    // The way back is opened before leaving, because after setns this path names the entered
    // namespace.
    const int own = open(kOwnNamespace, O_RDONLY | O_CLOEXEC);
    if (own < 0) {
        return false;
    }
    if (setns(fd_, CLONE_NEWNET) != 0) {
        close(own);
        return false;
    }
    create();
    // Failing to come back would leave the test talking from the wrong network: stop here.
    if (setns(own, CLONE_NEWNET) != 0) {
        std::abort();
    }
    close(own);
    return true;
}

} // namespace talso::e2e
