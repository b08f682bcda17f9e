#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace talso::simulator {

// How badly the fan's replies travel. Probabilities are 0..1; the same seed gives the same
// faults for the same sequence of replies, so a failing run can be repeated.
struct FaultOptions {
    double drop = 0.0;      // the reply never leaves
    double duplicate = 0.0; // the reply goes out twice
    double corrupt = 0.0;   // one byte of the reply is changed
    double reorder = 0.0;   // the reply is held back and goes out after the next one
    int delayMs = 0;        // every reply waits this long before it leaves
    std::uint32_t seed = 1;

    bool any() const {
        return drop > 0 || duplicate > 0 || corrupt > 0 || reorder > 0 || delayMs > 0;
    }
};

// Turns each reply into what actually goes on the wire, in order. No sockets or timers:
// the delay is the caller's to apply.
class DatagramFaults {
public:
    explicit DatagramFaults(FaultOptions options = {});

    const FaultOptions& options() const { return options_; }

    std::vector<QByteArray> shape(QByteArray reply);

    struct Counts {
        int dropped = 0;
        int duplicated = 0;
        int corrupted = 0;
        int reordered = 0;
    };
    const Counts& injected() const { return counts_; }

private:
    bool chance(double probability);

    FaultOptions options_;
    std::mt19937 random_;
    std::optional<QByteArray> heldBack_;
    Counts counts_;
};

} // namespace talso::simulator
