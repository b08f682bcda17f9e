#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

namespace talso::screens {

struct ScreenState;

// Keeps the dispatcher's hands off the settings for a full second after the user's last change.
class UserChangeDebounce : public QObject {
    Q_OBJECT
public:
    explicit UserChangeDebounce(ScreenState& state, QObject* parent = nullptr);

    // Sets UserEditing and restarts timer_track_bar.
    void mark();
    // The debounce period is over: UserEditing drops and the settings pages are told.
    void onTrackBarTimeout();
    // Pages register what has to happen when the period ends (scrolling switched back on).
    void onPeriodEnd(std::function<void()> handler);

    QTimer& timer() { return timerTrackBar_; }

private:
    ScreenState& state_;
    QTimer timerTrackBar_;
    std::vector<std::function<void()>> periodEndHandlers_;
};

} // namespace talso::screens
