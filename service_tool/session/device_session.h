#pragma once

#include "bridge/bridge_backend.h"
#include "controller/controller_settings.h"
#include "session/device.h"
#include "session/session_report.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace kiv {

class SessionWorker;

// The device session of one bridge: its back end, port, bootloader client and controller
// client live on a thread of their own, where the connection ticks once a second. Create it
// and call it on the window's thread; it reports there through its signals, in order. Several
// sessions (one per bridge) can run side by side: they share nothing.
class DeviceSession : public QObject {
    Q_OBJECT
public:
    struct Options {
        // 0: no ticks of its own, only those asked for with tick().
        std::chrono::milliseconds tickInterval{1000};
    };

    explicit DeviceSession(std::unique_ptr<BridgeBackend> backend, QObject* parent = nullptr);
    DeviceSession(std::unique_ptr<BridgeBackend> backend, Options options,
                  QObject* parent = nullptr);
    ~DeviceSession() override;

    // Requests, carried out on the session thread in the order they are made.
    void request(DeviceAction action);
    void setAutoSwitch(bool on);
    void setFirmwareFile(const QString& path);
    void setSettings(const ControllerSettings& settings);
    void resetFilterTime();
    void loadConfiguration(const ControllerSettings& record);
    // Where the back end's notices (a device that cannot be opened) go.
    void setVisiblePage(MemoPage page);
    // One connection step now; tickFinished() follows once its reports are delivered.
    void tick();
    // The window closes: an update in progress leaves its remaining blocks unwritten.
    void stopWork() { stopping_ = true; }

    // Runs `job` on the session thread with the device and waits for it; what it reports goes
    // to `report` on that thread. For work without the connection's ticks (the command line).
    void run(const std::function<void(Device&)>& job);

    // The connection state as last reported.
    DeviceState state() const { return state_; }
    DeviceAction action() const { return action_; }

signals:
    void memoLine(kiv::MemoPage page, const QString& line);
    void memoAppended(kiv::MemoPage page, const QString& text);
    void memoCleared(kiv::MemoPage page);
    void buttonEnabled(kiv::ProgramButton button, bool enabled);
    void progress(qint64 done, qint64 total, qint64 elapsedMicroseconds);
    void progressShown(bool shown);
    void values(const kiv::ControllerSettings& record);
    void controllerOnline(bool online);
    void busy(bool on);
    void stateChanged(kiv::DeviceState state, kiv::DeviceAction action);
    void tickFinished();

private:
    friend class SessionWorker;

    // The back end; used only on the session thread.
    BridgeBackend& backend() { return *backend_; }

    // Session thread → this thread, in order.
    void deliver(std::function<void()> report);
    void deliverReports();
    // This thread → session thread, in order.
    void post(std::function<void(SessionWorker&)> call);
    void carryOutCalls();

    // Each direction hands its work over through a queue of its own under a lock, so only a
    // call without arguments crosses through Qt's event queue.
    std::mutex reportsMutex_;
    std::deque<std::function<void()>> reports_;
    std::mutex callsMutex_;
    std::deque<std::function<void(SessionWorker&)>> calls_;

    std::atomic<bool> stopping_{false};
    std::unique_ptr<BridgeBackend> backend_;
    QThread thread_;
    SessionWorker* worker_ = nullptr;
    DeviceState state_ = KIV_CLOSE;
    DeviceAction action_ = KIV_NONE;
};

} // namespace kiv

Q_DECLARE_METATYPE(kiv::MemoPage)
Q_DECLARE_METATYPE(kiv::ProgramButton)
Q_DECLARE_METATYPE(kiv::ControllerSettings)
Q_DECLARE_METATYPE(kiv::DeviceState)
Q_DECLARE_METATYPE(kiv::DeviceAction)
