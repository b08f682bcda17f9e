/*
 * Rolls seeded chances to drop, corrupt, duplicate or hold back each reply, keeping at most one
 * held reply and the generator's state between calls, so the result depends on the order of calls.
 */
#include "simulator/datagram_faults.h"

namespace talso::simulator {

DatagramFaults::DatagramFaults(FaultOptions options) : options_(options), random_(options.seed) {}

bool DatagramFaults::chance(double probability) {
    // A fault that is switched off draws no random number, so it does not shift the sequence for
    // the others.
    if (probability <= 0.0) {
        return false;
    }
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < probability;
}

std::vector<QByteArray> DatagramFaults::shape(QByteArray reply) {
    std::vector<QByteArray> wire;
    if (chance(options_.drop)) {
        ++counts_.dropped;
    } else {
        if (!reply.isEmpty() && chance(options_.corrupt)) {
            const auto at = std::uniform_int_distribution<qsizetype>(0, reply.size() - 1)(random_);
            // XOR with a non-zero value, so the byte always changes.
            const auto flip = std::uniform_int_distribution<int>(1, 255)(random_);
            reply[at] = static_cast<char>(reply[at] ^ flip);
            ++counts_.corrupted;
        }
        // Corruption comes first, so a duplicate carries the same changed byte.
        wire.push_back(reply);
        if (chance(options_.duplicate)) {
            wire.push_back(reply);
            ++counts_.duplicated;
        }
    }
    // A held reply leaves behind whatever this call produced, even if that is nothing: A held,
    // then B, goes out as B, A.
    if (heldBack_) {
        wire.push_back(*std::exchange(heldBack_, std::nullopt));
    } else if (!wire.empty() && chance(options_.reorder)) {
        heldBack_ = wire.front();
        wire.erase(wire.begin());
        ++counts_.reordered;
    }
    return wire;
}

} // namespace talso::simulator
