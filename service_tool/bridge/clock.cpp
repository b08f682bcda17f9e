/*
 * Implements the real clock on the monotonic steady_clock, so changes to the system time do not
 * disturb it.
 */
#include "bridge/clock.h"

#include <thread>

namespace kiv {

std::chrono::microseconds SteadyClock::now() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void SteadyClock::sleep_for(std::chrono::microseconds duration) {
    std::this_thread::sleep_for(duration);
}

Clock& systemClock() {
    // Built on first use, which C++ makes thread-safe.
    static SteadyClock clock;
    return clock;
}

} // namespace kiv
