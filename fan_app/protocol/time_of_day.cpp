/*
 * Converts between the text of a time and seconds since midnight. For a write, timeOfDayWriteItem
 * parses the editor text, drops the seconds and hands the total to encodeTime; text that does not
 * parse yields no item. The format functions go the other way and accept any number, wrapping it
 * into the displayed range.
 */
#include "protocol/time_of_day.h"

#include "protocol/values.h"

#include <cstdio>

namespace talso::protocol {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number written by `count` digits at text[from], or nullopt if any is not a digit.
std::optional<unsigned> digits(std::string_view text, std::size_t from, std::size_t count) {
    unsigned value = 0;
    // There is no bounds check: the caller must make sure that from + count stays within text.
    // parseTimeOfDay does so through its length switch.
    for (std::size_t i = from; i < from + count; ++i) {
        if (!isDigit(text[i])) {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return value;
}

std::string twoDigits(std::uint32_t value) {
    char text[4];
    // The modulo keeps the output to two digits, which fit the buffer with the terminator.
    std::snprintf(text, sizeof text, "%02u", static_cast<unsigned>(value % 100));
    return text;
}

} // namespace

std::optional<TimeOfDay> parseTimeOfDay(std::string_view text) {
    // The length alone tells how many hour digits there are and whether seconds follow.
    std::size_t hourDigits = 0;
    bool withSeconds = false;
    switch (text.size()) {
    case 4:
        hourDigits = 1;
        break;
    case 5:
        hourDigits = 2;
        break;
    case 7:
        hourDigits = 1;
        withSeconds = true;
        break;
    case 8:
        hourDigits = 2;
        withSeconds = true;
        break;
    default:
        return std::nullopt;
    }
    // In "6:05:30" the colons are at 1 and 4, the minutes start at 2 and the seconds at 5. The
    // short forms end before the second colon's index, so withSeconds must be tested first.
    if (text[hourDigits] != ':' || (withSeconds && text[hourDigits + 3] != ':')) {
        return std::nullopt;
    }
    const auto hours = digits(text, 0, hourDigits);
    const auto minutes = digits(text, hourDigits + 1, 2);
    const auto seconds = withSeconds ? digits(text, hourDigits + 4, 2) : std::optional(0u);
    // The empty checks must precede the dereferences, and the range checks the narrowing casts
    // below.
    if (!hours || !minutes || !seconds || *hours > 23 || *minutes > 59 || *seconds > 59) {
        return std::nullopt;
    }
    return TimeOfDay{static_cast<std::uint8_t>(*hours), static_cast<std::uint8_t>(*minutes),
                     static_cast<std::uint8_t>(*seconds)};
}

std::uint32_t writtenSecondsOfDay(const TimeOfDay& time) {
    // "6:05:30" gives 21600 + 300 = 21900; the 30 is left out.
    return time.hours * 3600u + time.minutes * 60u;
}

std::optional<Frame> timeOfDayWriteItem(std::uint8_t number, std::string_view editorText) {
    const auto time = parseTimeOfDay(editorText);
    if (!time) {
        return std::nullopt;
    }
    return encodeTime(number, writtenSecondsOfDay(*time));
}

std::string formatHoursMinutes(std::uint32_t secondsOfDay) {
    return std::to_string((secondsOfDay / 3600) % 24) + ':' + twoDigits((secondsOfDay / 60) % 60);
}

std::string formatHoursMinutesSeconds(std::uint32_t secondsOfDay) {
    return formatHoursMinutes(secondsOfDay) + ':' + twoDigits(secondsOfDay % 60);
}

std::string formatMinutesSeconds(std::uint32_t seconds) {
    // Whole hours are dropped: 3725 seconds and 125 seconds both show as "02:05".
    return twoDigits((seconds / 60) % 60) + ':' + twoDigits(seconds % 60);
}

} // namespace talso::protocol
