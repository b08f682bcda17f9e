#pragma once

#include "backends/backends.h"
#include "cli/exit_codes.h"
#include "cli/request.h"
#include "cli/terminal.h"
#include "cli/unit_report.h"

#include <vector>

namespace kiv::cli {

// One command on one bridge: its lines prefixed with the identifier when `prefixed`, its
// line in `report` when there is one. A line that does not reach the report turns success
// into a bad file: the station must not count a unit it has no record of.
Exit runOnBridge(const Request& request, AttachedBridge& bridge, Terminal& terminal,
                 UnitReport* report, bool prefixed);

// The command on every bridge at once, each in a session on a thread of its own, so that
// one that fails, hangs or leaves the bus holds up none of the others. Ends with the line
// "N of M controllers done" and returns the most severe of their outcomes.
Exit runOnAllBridges(const Request& request, std::vector<AttachedBridge>& bridges,
                     Terminal& terminal, UnitReport* report);

} // namespace kiv::cli
