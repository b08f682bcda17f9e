/*
 * Runs a command on one bridge, or on all of them in parallel, and reduces the results to one exit
 * code. runOnBridge() lends the bridge's back end to a device session, runs the command there,
 * then prints the notices and appends the report line. runOnAllBridges() gives each bridge a
 * thread that calls runOnBridge(), and sums up once all have ended. The threads share the request,
 * the terminal and the report, while each has its own bridge and outcome slot.
 */
#include "cli/all_bridges.h"

#include "cli/console.h"
#include "cli/unit_commands.h"
#include "session/device_session.h"

#include <QString>

#include <chrono>
#include <thread>

namespace kiv::cli {

namespace {

// A bridge's back end, lent to its session for one run.
class LentBackend final : public BridgeBackend {
public:
    // The session takes ownership of this wrapper and not of the back end, which must outlive it
    // and is used again after the run to fetch its notices.
    explicit LentBackend(BridgeBackend& backend) : backend_(backend) {}
    UsbXpress& usbXpress() override { return backend_.usbXpress(); }
    Cp210xManufacturing& manufacturing() override { return backend_.manufacturing(); }
    Clock& clock() override { return backend_.clock(); }
    bool usable() const override { return backend_.usable(); }
    std::vector<std::string> takeNotices() override { return backend_.takeNotices(); }

private:
    BridgeBackend& backend_;
};

} // namespace

Exit runOnBridge(const Request& request, AttachedBridge& bridge, Terminal& terminal,
                 UnitReport* report, bool prefixed) {
    const QString id = QString::fromStdString(bridge.id);
    Console console(terminal, {request.quiet, request.json, prefixed ? id : QString()});
    BridgeBackend& backend = *bridge.backend;
    // The work runs in a device session of its own, on the session's thread, as the window's.
    DeviceSession session(std::make_unique<LentBackend>(backend),
                          DeviceSession::Options{std::chrono::milliseconds(0)});
    // Usage stays the answer when the commands return no value.
    Exit outcome = Exit::Usage;
    UnitRecord record;
    session.run([&](Device& device) {
        UnitCommands commands(request, device, console, id);
        outcome = commands.run().value_or(Exit::Usage);
        record = commands.record();
    });
    for (const std::string& notice : backend.takeNotices())
        console.memo(QString::fromStdString(notice));
    if (report && !report->append(record)) {
        console.error(QStringLiteral("the report line of this unit could not be written"));
        // Only success is replaced; a command that has already failed keeps its own code.
        if (outcome == Exit::Ok)
            outcome = Exit::BadFile;
    }
    return outcome;
}

Exit runOnAllBridges(const Request& request, std::vector<AttachedBridge>& bridges,
                     Terminal& terminal, UnitReport* report) {
    // Sized before the threads start, so each writes to its own element and the vector does not
    // move under them.
    std::vector<Exit> outcomes(bridges.size(), Exit::Ok);
    {
        // A jthread joins when destroyed, so the end of this block waits for every bridge. Without
        // the block, the outcomes would be read while still being written.
        std::vector<std::jthread> sessions;
        for (std::size_t i = 0; i < bridges.size(); ++i)
            sessions.emplace_back(
                [&, i] { outcomes[i] = runOnBridge(request, bridges[i], terminal, report, true); });
    }
    Exit worst = bridges.empty() ? Exit::NoDevice : Exit::Ok;
    std::size_t done = 0;
    for (const Exit outcome : outcomes) {
        done += outcome == Exit::Ok ? 1 : 0;
        // Strictly greater: among equally severe outcomes the first in bridge order is returned.
        if (severity(outcome) > severity(worst))
            worst = outcome;
    }
    terminal.keepBars();
    terminal.line(terminal.out(),
                  QStringLiteral("%1 of %2 controllers done\n").arg(done).arg(bridges.size()));
    return worst;
}

} // namespace kiv::cli
