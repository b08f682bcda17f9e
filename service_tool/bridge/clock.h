#pragma once

#include <atomic>
#include <chrono>

namespace kiv {

// Time source of the bridge code and the simulated board. Tests give both the same
// ManualClock so that waits of hundreds of milliseconds cost nothing.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::microseconds now() const = 0; // monotonic
    virtual void sleep_for(std::chrono::microseconds duration) = 0;
};

class SteadyClock final : public Clock {
public:
    std::chrono::microseconds now() const override;
    void sleep_for(std::chrono::microseconds duration) override;
};

// The process-wide real clock.
Clock& systemClock();

// A clock that only moves when someone sleeps on it or advances it.
class ManualClock final : public Clock {
public:
    std::chrono::microseconds now() const override { return std::chrono::microseconds(now_); }
    void sleep_for(std::chrono::microseconds duration) override { advance(duration); }
    void advance(std::chrono::microseconds duration) {
        if (duration.count() > 0)
            now_ += duration.count();
    }

private:
    std::atomic<std::chrono::microseconds::rep> now_{0};
};

} // namespace kiv
