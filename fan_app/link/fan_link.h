#pragma once

#include "link/link_config.h"
#include "link/link_state.h"
#include "protocol/frame.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace talso::link {

class LinkWorker;

// The remote end of the UDP endpoint as switchHost() left it.
struct EndpointTarget {
    QString host;
    QHostAddress address;
    bool active = false;
};

// The fan link: one UDP endpoint on a link thread of its own with the send role
// (TSend_data_to_udp), the receive role (TReceive_data_from_udp) and the poll role
// (TRequest_data_from_udp). Create it, and call its methods, on the UI thread.
class FanLink : public QObject {
    Q_OBJECT

public:
    // Runs on the thread that owns the FanLink, once per accepted frame, in arrival order, and
    // says what the frame held so that the link can mark itself alive.
    using Dispatcher = std::function<ReplyContent(const protocol::Frame& frame)>;

    explicit FanLink(LinkConfig config = LinkConfig::fromEnvironment(), QObject* parent = nullptr);
    ~FanLink() override;

    // Opens the endpoint towards the access point and starts the three roles.
    void start();

    void setDispatcher(Dispatcher dispatcher);

    // Places a command in the outbox; the send role takes it within the send interval.
    void queueFrame(protocol::Frame frame);

    // True while a queued frame waits for the send role.
    bool sendPending() const { return outbox_.sendPending(); }

    // Re-targets the endpoint. An address that is not a numeric IPv4 address leaves the
    // endpoint closed until the next switchHost().
    void switchHost(const QString& address);

    EndpointTarget target() const;
    QString remoteHost() const { return target().host; }
    bool endpointActive() const { return target().active; }

    // Copies of UI state the link reads.
    void setSelectedConnection(SelectedConnection connection);
    void setVisiblePage(Page page);
    const UiStateCopy& uiState() const { return ui_; }

    LinkStatus& status() { return status_; }
    const LinkStatus& status() const { return status_; }

    // The frame being dispatched, or the one dispatched last.
    const protocol::Frame& lastReceivedFrame() const { return lastReceivedFrame_; }

    // The link watchdog step the main window's one-second watchdog timer runs.
    WatchdogOutcome watchdogTick();

    const LinkConfig& config() const { return config_; }

    // The endpoint's local port, 0 while it is closed.
    std::uint16_t localPort() const { return localPort_; }

    // The thread the socket and the role timers live on (for diagnostics and benchmarks).
    QThread* linkThread() { return &thread_; }

private:
    friend class LinkWorker;

    // Link thread → owner thread, one datagram at a time.
    void onDatagram(protocol::Frame datagram, const QHostAddress& sender);
    bool senderAllowed(const QHostAddress& sender) const;
    void setTarget(const QString& host);
    void closeTarget();
    void dispatchPending();

    LinkConfig config_;
    LinkStatus status_;
    Outbox outbox_;
    UiStateCopy ui_;

    std::atomic<std::uint16_t> localPort_{0};
    mutable std::mutex targetMutex_;
    EndpointTarget target_;

    Dispatcher dispatcher_;
    protocol::Frame lastReceivedFrame_;
    // Datagrams waiting for the UI thread; a dispatcher that spins an event loop must not
    // see the next frame before it has returned.
    std::deque<std::pair<protocol::Frame, QHostAddress>> pending_;
    bool dispatching_ = false;

    QThread thread_;
    LinkWorker* worker_ = nullptr;
};

} // namespace talso::link
