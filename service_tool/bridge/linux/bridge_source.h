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

// One serial device without USB identity, presented as a bridge in USBXpress mode.
class SingleTtySource final : public BridgeSource {
public:
    explicit SingleTtySource(std::string ttyPath);
    std::vector<BridgeInfo> bridges() const override { return {bridge_}; }

private:
    BridgeInfo bridge_;
};

} // namespace kiv::linux_bridge
