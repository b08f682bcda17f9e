#pragma once

#include "protocol/frame.h"

#include <QJsonObject>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace talso::mqtt {

// Every value of a fan's state document: the home page's, the settings of the sensors, modes
// and timers pages (the clock is left out: it would change the document every second), the
// fan's address and, once read, its firmware.
std::span<const std::uint8_t> stateParameters();

// True once the document holds every value of a poll (the firmware is not needed).
bool completeState(const QJsonObject& state);

// The read requests of one poll, page by page as the window asks, with the address on the
// timers' request and the firmware first while it is not known.
std::vector<protocol::Frame> pollRequests(std::string_view deviceId, bool withFirmware);

} // namespace talso::mqtt
