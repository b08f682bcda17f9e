#include "screens/user_change_debounce.h"

#include "screens/screen_state.h"

namespace talso::screens {

namespace {
constexpr int kDebounceMs = 1000;
}

UserChangeDebounce::UserChangeDebounce(ScreenState& state, QObject* parent)
    : QObject(parent), state_(state), timer_track_bar(this) {
    timer_track_bar.setObjectName("timer_track_bar");
    timer_track_bar.setInterval(kDebounceMs);
    connect(&timer_track_bar, &QTimer::timeout, this, &UserChangeDebounce::onTrackBarTimeout);
}

void UserChangeDebounce::Mark() {
    state_.UserEditing = 1;
    timer_track_bar.stop();
    timer_track_bar.start();
}

void UserChangeDebounce::onTrackBarTimeout() {
    state_.UserEditing = 0;
    timer_track_bar.stop();
    for (const auto& handler : periodEndHandlers_)
        handler();
}

void UserChangeDebounce::OnPeriodEnd(std::function<void()> handler) {
    periodEndHandlers_.push_back(std::move(handler));
}

} // namespace talso::screens
