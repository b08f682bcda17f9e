#include "cli/all_bridges.h"

#include "cli/console.h"
#include "cli/unit_commands.h"
#include "session/device.h"

#include <QString>

#include <thread>

namespace kiv::cli {

Exit Run_On_Bridge(const Request& request, AttachedBridge& bridge, Terminal& terminal,
                   UnitReport* report, bool prefixed) {
    const QString id = QString::fromStdString(bridge.id);
    Console console(terminal, {request.quiet, request.json, prefixed ? id : QString()});
    BridgeBackend& backend = *bridge.backend;
    Device device(backend.usbXpress(), backend.manufacturing(), backend.clock());
    UnitCommands commands(request, device, console, id);
    Exit outcome = commands.run().value_or(Exit::Usage);
    for (const std::string& notice : backend.takeNotices())
        console.memo(QString::fromStdString(notice));
    if (report && !report->append(commands.record())) {
        console.error(QStringLiteral("the report line of this unit could not be written"));
        if (outcome == Exit::Ok)
            outcome = Exit::BadFile;
    }
    return outcome;
}

Exit Run_On_All_Bridges(const Request& request, std::vector<AttachedBridge>& bridges,
                        Terminal& terminal, UnitReport* report) {
    std::vector<Exit> outcomes(bridges.size(), Exit::Ok);
    {
        std::vector<std::jthread> sessions;
        for (std::size_t i = 0; i < bridges.size(); ++i)
            sessions.emplace_back([&, i] {
                outcomes[i] = Run_On_Bridge(request, bridges[i], terminal, report, true);
            });
    }
    Exit worst = bridges.empty() ? Exit::NoDevice : Exit::Ok;
    std::size_t done = 0;
    for (const Exit outcome : outcomes) {
        done += outcome == Exit::Ok ? 1 : 0;
        if (severity(outcome) > severity(worst))
            worst = outcome;
    }
    terminal.keepBars();
    terminal.line(terminal.out(), QStringLiteral("%1 of %2 controllers done\n")
                                      .arg(done)
                                      .arg(bridges.size()));
    return worst;
}

} // namespace kiv::cli
