/*
 * Holds the state that the UI thread and the link thread share, and the watchdog step that ages
 * it. The flags in LinkStatus are separate atomics, while Outbox and UiStateCopy guard their
 * contents with a mutex and hand out values, not references. A reply lifts linkState to 2, the
 * next watchdog tick lowers it to 1, and ten silent ticks after that bring it to 0.
 */
#include "link/link_state.h"

#include <algorithm>
#include <array>
#include <utility>

namespace talso::link {

// searchActive is left alone, so this reset does not end a running search.
void LinkStatus::resetForNewConnection() {
    linkUp = 0;
    linkState = 0;
    silenceTicks = 0;
}

// A reply without parameters changes nothing and so does not restart the watchdog's count.
void LinkStatus::noteReply(const ReplyContent& reply) {
    if (reply.anyParameter)
        linkState = 2;
    if (reply.ordinaryParameter)
        linkUp = 1;
}

void Outbox::put(protocol::Frame frame) {
    std::lock_guard lock(mutex_);
    outgoingFrame_ = std::move(frame);
    sendPending_ = true;
}

// Test, clear and move share one lock, so a put() from another thread falls wholly before or after
// them and its flag cannot be cleared unseen.
std::optional<protocol::Frame> Outbox::take() {
    std::lock_guard lock(mutex_);
    if (!sendPending_) {
        return std::nullopt;
    }
    sendPending_ = false;
    return std::exchange(outgoingFrame_, {});
}

bool Outbox::sendPending() const {
    std::lock_guard lock(mutex_);
    return sendPending_;
}

void UiStateCopy::setSelectedConnection(SelectedConnection connection) {
    std::lock_guard lock(mutex_);
    selected_ = std::move(connection);
}

SelectedConnection UiStateCopy::selected() const {
    std::lock_guard lock(mutex_);
    return selected_;
}

void UiStateCopy::setVisiblePage(Page page) {
    std::lock_guard lock(mutex_);
    visiblePage_ = page;
}

Page UiStateCopy::visiblePage() const {
    std::lock_guard lock(mutex_);
    return visiblePage_;
}

bool pageShowsNoConnection(Page page) {
    constexpr std::array pages{Page::Home,
                               Page::Modes,
                               Page::Timers,
                               Page::EngineerFirmware,
                               Page::QuickSetupStep3,
                               Page::Sensors,
                               Page::RestoreToFactory};
    return std::find(pages.begin(), pages.end(), page) != pages.end();
}

WatchdogOutcome watchdogTick(LinkStatus& status, Page visiblePage) {
    if (status.linkState == 2) {
        status.silenceTicks = 0;
        status.linkState = 1;
        return WatchdogOutcome::None;
    }
    // The counter is 8 bits wide; a stray preset above 10 still ends in a lost link.
    const std::uint8_t ticks = static_cast<std::uint8_t>(status.silenceTicks + 1);
    status.silenceTicks = ticks;
    if (ticks < 10) {
        return WatchdogOutcome::None;
    }
    status.linkState = 0;
    status.linkUp = 0;
    // Counting starts over, so a fan that stays silent is reported lost again every ten ticks.
    status.silenceTicks = 0;
    return pageShowsNoConnection(visiblePage) ? WatchdogOutcome::ShowNoConnection
                                              : WatchdogOutcome::LinkLost;
}

} // namespace talso::link
