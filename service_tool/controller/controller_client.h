#pragma once

#include "bridge/bridge_port.h"
#include "controller/controller_settings.h"

#include <cstdint>

namespace kiv {

// What one exchange with the controller's firmware came to.
enum class [[nodiscard]] ControllerStatus : std::uint8_t{
    Ok,
    NoAnswer,    // a byte of the request or the reply did not get through
    LineLost,    // the port reported a hang-up or an I/O error: the device is gone
    NotWritable, // the number names no setting that can be written; nothing was sent
};

constexpr bool ok(ControllerStatus status) {
    return status == ControllerStatus::Ok;
}

// The controller's own firmware, reached through a bridge port at 8N1: single parameters and
// the whole configuration record. The port must already be open (initPort with 0x0800). The
// TKiv_Tarvo of the first design.
class ControllerClient {
public:
    explicit ControllerClient(BridgePort& port);

    ControllerSettings settings{};
    // Set: the next whole-configuration write also resets the running-time counter.
    bool resetTime = false;

    // Reads one parameter (0 to 65535). Fails, leaving `value` alone, when any byte of the
    // request or the reply did not get through.
    ControllerStatus getParam(std::uint8_t param, std::int32_t& value);

    // Writes one setting from its settings field (its low 16 bits); 84 sends 0x00 0x00. A number
    // that is no writable setting is refused without sending anything.
    ControllerStatus setParam(std::uint8_t param);

    // 29 reads into settings, stopping at the first failure; tachometers are scaled by 60 only when
    // every read succeeded.
    ControllerStatus readConfiguration();

    // 23 writes from settings, stopping at the first failure; then the time-counter reset if
    // resetTime is set, which it clears either way.
    ControllerStatus writeConfiguration();

private:
    BridgePort& port_;
};

} // namespace kiv
