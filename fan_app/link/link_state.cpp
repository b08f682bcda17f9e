#include "link/link_state.h"

#include <algorithm>
#include <array>
#include <utility>

namespace talso::link {

void LinkStatus::ResetForNewConnection() {
    LinkUp = 0;
    LinkState = 0;
    SilenceTicks = 0;
}

void LinkStatus::NoteReply(const ReplyContent& reply) {
    if (reply.anyParameter)
        LinkState = 2;
    if (reply.ordinaryParameter)
        LinkUp = 1;
}

void Outbox::Put(protocol::Frame frame) {
    std::lock_guard lock(mutex_);
    OutgoingFrame_ = std::move(frame);
    SendPending_ = true;
}

std::optional<protocol::Frame> Outbox::Take() {
    std::lock_guard lock(mutex_);
    if (!SendPending_) {
        return std::nullopt;
    }
    SendPending_ = false;
    return std::exchange(OutgoingFrame_, {});
}

bool Outbox::SendPending() const {
    std::lock_guard lock(mutex_);
    return SendPending_;
}

void UiStateCopy::SetSelectedConnection(SelectedConnection connection) {
    std::lock_guard lock(mutex_);
    selected_ = std::move(connection);
}

SelectedConnection UiStateCopy::Selected() const {
    std::lock_guard lock(mutex_);
    return selected_;
}

void UiStateCopy::SetVisiblePage(Page page) {
    std::lock_guard lock(mutex_);
    visiblePage_ = page;
}

Page UiStateCopy::VisiblePage() const {
    std::lock_guard lock(mutex_);
    return visiblePage_;
}

bool PageShowsNoConnection(Page page) {
    constexpr std::array pages{Page::Home,           Page::Modes,           Page::Timers,
                               Page::EngineerFirmware, Page::QuickSetupStep3, Page::Sensors,
                               Page::RestoreToFactory};
    return std::find(pages.begin(), pages.end(), page) != pages.end();
}

WatchdogOutcome WatchdogTick(LinkStatus& status, Page visiblePage) {
    if (status.LinkState == 2) {
        status.SilenceTicks = 0;
        status.LinkState = 1;
        return WatchdogOutcome::None;
    }
    // The counter is 8 bits wide; a stray preset above 10 still ends in a lost link.
    const std::uint8_t ticks = static_cast<std::uint8_t>(status.SilenceTicks + 1);
    status.SilenceTicks = ticks;
    if (ticks < 10) {
        return WatchdogOutcome::None;
    }
    status.LinkState = 0;
    status.LinkUp = 0;
    status.SilenceTicks = 0;
    return PageShowsNoConnection(visiblePage) ? WatchdogOutcome::ShowNoConnection
                                              : WatchdogOutcome::LinkLost;
}

} // namespace talso::link
