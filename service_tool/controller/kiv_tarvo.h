#pragma once

#include "bootloader/stm32.h"
#include "controller/kiv_prop.h"

#include <cstdint>

namespace kiv {

enum TKivState { KIV_OPEN, KIV_CLOSE, KIV_CHECK_VCP_CONN, KIV_CHECK_USB_CONN };

enum TKivAction {
    KIV_NONE,
    KIV_TO_SWITCH_DRIVER,
    KIV_TO_UPDATE_FIRM,
    KIV_TO_WORK_MODE,
    KIV_TO_FIRM_MODE,
    KIV_TO_SAVE_PARAM,
};

// The controller's own firmware, reached over the bridge at 8N1: single parameters and the
// whole configuration record. The port must already be open (Init_CP with 0x0800).
class TKiv_Tarvo : public TSTM32 {
public:
    using TSTM32::TSTM32;

    TKiv_Prop Prop{};
    TKivState Kiv_State = KIV_CLOSE;
    bool ResTime = false;
    TKivAction Kiv_Action = KIV_NONE;

    // Reads one parameter (0 to 65535). Fails, leaving `value` alone, when any byte of the
    // request or the reply did not get through.
    bool GetParam(std::uint8_t Param, std::int32_t& value);

    // Writes one setting from its Prop field (its low 16 bits); 84 sends 0x00 0x00. A number
    // that is no writable setting is refused without sending anything. Fails when the bridge
    // refuses any byte of the frame.
    bool SetParam(std::uint8_t param1);

    // 29 reads into Prop, stopping at the first failure; tachometers are scaled by 60 only when
    // every read succeeded.
    bool GetConfigIO();

    // 23 writes from Prop, stopping at the first failure; then the time-counter reset if
    // ResTime is set, which it clears either way.
    bool SetConfigIO();
};

} // namespace kiv
