#pragma once

#include "link/link_config.h"
#include "link/link_state.h"
#include "protocol/frame.h"

#include <QString>

#include <chrono>
#include <optional>

namespace talso::link {

// What one cycle of the poll role (TRequest_data_from_udp) sees.
struct PollInputs {
    bool endpointActive = false;
    QString remoteHost;
    std::int32_t searchActive = 0;
    std::int32_t linkState = 0;
    SelectedConnection selected;
    Page visiblePage = Page::Home;
};

// What the cycle does: re-target first, then send, then wait for the period.
struct PollPlan {
    std::chrono::milliseconds period{0};
    std::optional<QString> switchHostTo;
    std::optional<protocol::Frame> request;

    bool operator==(const PollPlan&) const = default;
};

PollPlan planPollCycle(const PollInputs& inputs, const LinkConfig& config);

// The data area polled for a visible page (modes, sensors, timers, firmware; the home read set
// for every other page).
protocol::Frame readSetForPage(Page page);

} // namespace talso::link
