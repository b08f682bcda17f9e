#pragma once

#include "fans/fan_parameters.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace talso::mqtt {

using Clock = std::chrono::steady_clock;

// A command on its way to one parameter of a fan.
struct QueuedWrite {
    const fans::FanParameter* parameter = nullptr;
    fans::WriteItem write;
    QString value;
    // A command is for now: after this it is neither sent nor sent again.
    Clock::time_point deadline;
    int attempts = 0;
    Clock::time_point sentAt;
    std::optional<std::uint32_t> lastHeld;
};

// The writes for one fan: the one on the wire, and behind it at most one per parameter in the
// order the parameters came. A newer value takes the place of the older one still waiting, so
// a slider dragged in Home Assistant sends its last value, not every step.
class WriteQueue {
public:
    // Parameters that may wait behind the write on the wire; a command for one more is refused.
    static constexpr std::size_t MaxWaiting = 8;

    enum class Added { Waiting, Replaced, Refused };
    Added add(QueuedWrite write);

    // The write on the wire.
    QueuedWrite* current() { return current_ ? &*current_ : nullptr; }
    // Puts the first waiting write on the wire, when none is; false when nothing is on it then.
    bool startNext();
    // Takes the write off the wire, done or failed.
    QueuedWrite finishCurrent();
    // The waiting writes whose deadline has passed at `now`, taken out; the one on the wire
    // stays, its attempts end by themselves.
    std::vector<QueuedWrite> takeExpired(Clock::time_point now);
    // Everything, the one on the wire first.
    std::vector<QueuedWrite> takeAll();
    bool empty() const { return !current_ && waiting_.empty(); }

private:
    std::optional<QueuedWrite> current_;
    std::deque<QueuedWrite> waiting_;
};

} // namespace talso::mqtt
