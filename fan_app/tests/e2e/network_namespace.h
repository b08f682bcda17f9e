#pragma once

#include <QString>

#include <functional>

namespace talso::e2e {

// A network namespace that the harness made, by its name under /run/netns. Sockets created
// inside Within() belong to that namespace for the rest of their life, so one test program
// can hold the fans of several namespaces while it runs in the app's own.
class NetworkNamespace {
public:
    explicit NetworkNamespace(const QString& name);
    ~NetworkNamespace();
    NetworkNamespace(const NetworkNamespace&) = delete;
    NetworkNamespace& operator=(const NetworkNamespace&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    const QString& name() const { return name_; }

    // True when the calling thread already runs in this namespace.
    bool isCurrent() const;

    // Runs `create` with the calling thread inside this namespace, then moves it back.
    // False (and `create` not run) when either move fails.
    bool within(const std::function<void()>& create) const;

private:
    QString name_;
    int fd_ = -1;
};

} // namespace talso::e2e
