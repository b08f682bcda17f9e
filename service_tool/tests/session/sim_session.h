/*
 * Wraps a DeviceSession and its simulated board so that a test can step it and read back its
 * reports. The constructor hands the backend to the session, keeps a plain pointer to it, and
 * connects the signals to lists that grow over all ticks. The connections hold this, so a
 * SimSession must stay where it was built.
 */
#pragma once

#include "../sim_board_backend.h"
#include "session/device_session.h"

#include <QSignalSpy>
#include <QStringList>

#include <chrono>
#include <memory>
#include <vector>

namespace kiv::test {

// A session on its own thread that ticks only when asked, with everything it reported.
struct SimSession {
    SimSession() {
        auto owned = std::make_unique<SimBoardBackend>();
        // Taken before the move empties owned; the pointer is good only while the session keeps
        // the backend.
        backend = owned.get();
        session = std::make_unique<DeviceSession>(
            std::move(owned), DeviceSession::Options{std::chrono::milliseconds(0)});
        QObject::connect(session.get(), &DeviceSession::memoLine,
                         [this](MemoPage page, const QString& line) {
                             (page == MemoPage::Program ? program : control) << line;
                         });
        QObject::connect(session.get(), &DeviceSession::progress,
                         [this](qint64 done, qint64 total, qint64) {
                             // Whole percent, rounded down: 1000 of 3008 gives 33. The total must
                             // not be zero.
                             progress.push_back(static_cast<int>(done * 100 / total));
                         });
        QObject::connect(session.get(), &DeviceSession::values,
                         [this](const ControllerSettings& record) { values.push_back(record); });
    }

    // One step, returning once its reports have arrived.
    bool tick() {
        // The spy has to exist before the tick starts, or a quick finish could be missed.
        QSignalSpy finished(session.get(), &DeviceSession::tickFinished);
        session->tick();
        return finished.wait(60000);
    }

    SimBoardBackend* backend = nullptr;
    std::unique_ptr<DeviceSession> session;
    QStringList program;
    QStringList control;
    std::vector<int> progress;
    std::vector<ControllerSettings> values;
};

} // namespace kiv::test
