#pragma once

#include "protocol/frame.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace talso::link {

// The pages of the window, as the poll (which read set) and the watchdog (which pages show the
// no-connection overlay) tell them apart.
enum class Page {
    Home,
    Sensors,
    Modes,
    Timers,
    RestoreToFactory,
    List,
    QuickSetupStep3,
    QuickSetupStep1,
    QuickSetupStep2,
    EngineerFirmware,
    Information,
};
inline constexpr int kPageCount = 11;

// Link flags shared by the UI thread (dispatcher, watchdog, connection list, discovery)
// and the link thread (poll role).
struct LinkStatus {
    // 0 = no link, 1 = the fan answered in an earlier watchdog tick,
    // 2 = a parameter arrived since the last tick.
    std::atomic<std::int32_t> linkState{0};
    // 1 once an ordinary parameter has arrived; cleared when the link is lost.
    std::atomic<std::uint8_t> linkUp{0};
    // Watchdog ticks in a row without an answer.
    std::atomic<std::uint8_t> silenceTicks{0};
    // 1 while device discovery runs: nothing is polled, any sender and device ID is accepted.
    std::atomic<std::int32_t> searchActive{0};

    // What choosing another connection does to the link.
    void resetForNewConnection();
    // What an applied answer proves: LinkState 2 for any parameter, LinkUp for an ordinary one.
    void noteReply(const struct ReplyContent& reply);
};

// What the dispatcher found in one accepted answer; the link alone turns it into its flags.
struct ReplyContent {
    bool anyParameter = false;
    // A parameter other than the address, the device ID and the device type.
    bool ordinaryParameter = false;
};

// The single-slot outbox. A newer frame replaces one not yet taken.
class Outbox {
public:
    void put(protocol::Frame frame);
    // Takes the waiting frame and clears SendPending in one step.
    std::optional<protocol::Frame> take();
    bool sendPending() const;

private:
    mutable std::mutex mutex_;
    protocol::Frame outgoingFrame_;
    bool sendPending_ = false;
};

// The selected connection as the link sees it: item 0 is the built-in default connection.
struct SelectedConnection {
    int itemIndex = 0;
    // nullopt when the item's ID cannot be read; frames are then dropped.
    std::optional<std::string> deviceId = std::string("DEFAULT_DEVICEID");
};

// Copies of UI state the link thread reads; the UI stores them on every change.
class UiStateCopy {
public:
    void setSelectedConnection(SelectedConnection connection);
    SelectedConnection selected() const;
    void setVisiblePage(Page page);
    Page visiblePage() const;

private:
    mutable std::mutex mutex_;
    SelectedConnection selected_;
    Page visiblePage_ = Page::Home;
};

enum class WatchdogOutcome {
    None,             // link alive, or still counting silent ticks
    LinkLost,         // ten silent ticks; the visible page shows no overlay
    ShowNoConnection, // ten silent ticks on a page that shows Rectangle_No_connection
};

// One tick of the one-second link watchdog.
WatchdogOutcome watchdogTick(LinkStatus& status, Page visiblePage);

// Pages on which a lost link shows the no-connection overlay.
bool pageShowsNoConnection(Page page);

} // namespace talso::link
