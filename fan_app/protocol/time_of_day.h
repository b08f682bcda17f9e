#pragma once

#include "protocol/frame.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talso::protocol {

struct TimeOfDay {
    std::uint8_t hours = 0;
    std::uint8_t minutes = 0;
    std::uint8_t seconds = 0;
    friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

// Accepts exactly "H:nn", "HH:nn", "H:nn:ss" and "HH:nn:ss" with hours 0-23 and minutes and
// seconds 0-59; anything else (other lengths, signs, spaces, letters) is nullopt.
std::optional<TimeOfDay> parseTimeOfDay(std::string_view text);

// What a time editor writes: hours and minutes, the seconds always 0.
std::uint32_t writtenSecondsOfDay(const TimeOfDay& time);

// The write item FE 03 number s0 s1 s2 for a time editor's text; nullopt if it does not parse.
std::optional<Frame> timeOfDayWriteItem(std::uint8_t number, std::string_view editorText);

// Displays of received values: "22:00" / "6:05" (hours unpadded, mod 24), "14:20:00",
// and "02:05" for a duration (minutes mod 60 and seconds, both padded).
std::string formatHoursMinutes(std::uint32_t secondsOfDay);
std::string formatHoursMinutesSeconds(std::uint32_t secondsOfDay);
std::string formatMinutesSeconds(std::uint32_t seconds);

} // namespace talso::protocol
