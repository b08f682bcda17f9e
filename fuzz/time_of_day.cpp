// The time-editor text parser on arbitrary text: accepted times must be in range and survive a
// write item round trip.
#include "protocol/time_of_day.h"
#include "protocol/values.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace talso::protocol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto time = parseTimeOfDay(text);
    if (!time) {
        return 0;
    }
    if (time->hours > 23 || time->minutes > 59 || time->seconds > 59) {
        std::abort();
    }
    const auto item = timeOfDayWriteItem(0x21, text);
    if (!item || item->size() != 6 ||
        decodeTime(Bytes(*item).subspan(3)) != writtenSecondsOfDay(*time)) {
        std::abort();
    }
    if (parseTimeOfDay(formatHoursMinutes(writtenSecondsOfDay(*time))) !=
        TimeOfDay{time->hours, time->minutes, 0}) {
        std::abort();
    }
    return 0;
}
