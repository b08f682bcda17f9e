#pragma once

#include <vector>

#include "bridge/linux/sysfs_bridges.h"

namespace kiv::linux_bridge {

// The bridges the back end offers, asked afresh on every enumeration.
class BridgeSource {
public:
    virtual ~BridgeSource() = default;
    virtual std::vector<BridgeInfo> bridges() const = 0;
};

// The cp210x ttys of a sysfs tree.
class SysfsBridgeSource final : public BridgeSource {
public:
    explicit SysfsBridgeSource(SystemPaths paths) : paths_(std::move(paths)) {}
    std::vector<BridgeInfo> bridges() const override { return findBridges(paths_); }

private:
    SystemPaths paths_;
};

// The one cp210x bridge of a sysfs tree that `key` names. A bridge found by its serial number
// is found again after the reset of a driver-mode switch, when it may come back on another tty.
class OneSysfsBridgeSource final : public BridgeSource {
public:
    OneSysfsBridgeSource(SystemPaths paths, BridgeKey key)
        : paths_(std::move(paths)), key_(std::move(key)) {}
    std::vector<BridgeInfo> bridges() const override {
        std::vector<BridgeInfo> found = findBridges(paths_);
        std::erase_if(found, [this](const BridgeInfo& b) { return !key_.matches(b); });
        return found;
    }

private:
    SystemPaths paths_;
    BridgeKey key_;
};

// One serial device without USB identity, presented as a bridge in USBXpress mode.
class SingleTtySource final : public BridgeSource {
public:
    explicit SingleTtySource(std::string ttyPath);
    std::vector<BridgeInfo> bridges() const override { return {bridge_}; }

private:
    BridgeInfo bridge_;
};

} // namespace kiv::linux_bridge
