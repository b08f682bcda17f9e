/*
 * Holds a flag up while the user is changing settings and drops it one second after the last
 * mark(). When the period ends, the registered handlers run in the order they were added.
 */
#include "screens/user_change_debounce.h"

#include "screens/screen_state.h"

namespace talso::screens {

namespace {
constexpr int kDebounceMs = 1000;
}

UserChangeDebounce::UserChangeDebounce(ScreenState& state, QObject* parent)
    : QObject(parent), state_(state), timerTrackBar_(this) {
    timerTrackBar_.setObjectName("timer_track_bar");
    timerTrackBar_.setInterval(kDebounceMs);
    connect(&timerTrackBar_, &QTimer::timeout, this, &UserChangeDebounce::onTrackBarTimeout);
}

void UserChangeDebounce::mark() {
    state_.userEditing = 1;
    // Restarting gives the full second again: marks at 0 and 700 ms end the period at 1700 ms.
    timerTrackBar_.stop();
    timerTrackBar_.start();
}

void UserChangeDebounce::onTrackBarTimeout() {
    // Cleared before the handlers run, so they already see editing as finished.
    state_.userEditing = 0;
    // The timer repeats by default and would otherwise fire every second.
    timerTrackBar_.stop();
    for (const auto& handler : periodEndHandlers_)
        handler();
}

void UserChangeDebounce::onPeriodEnd(std::function<void()> handler) {
    periodEndHandlers_.push_back(std::move(handler));
}

} // namespace talso::screens
