/*
 * Decides which parameters make up a fan's state document and builds the read frames that fetch
 * them. The list of polled numbers serves both the description of the document and the test for
 * its completeness. The requests are put together separately from the same read sets, so a number
 * added only to that list would never be asked for, and the document would never count as
 * complete.
 */
#include "mqtt/fan_state.h"

#include "fans/fan_parameters.h"
#include "protocol/parameters.h"

#include <algorithm>

namespace talso::mqtt {

namespace {

using namespace protocol;

std::vector<std::uint8_t> polled() {
    std::vector<std::uint8_t> numbers(HomeReadSet.begin(), HomeReadSet.end());
    numbers.insert(numbers.end(), SensorsReadSet.begin(), SensorsReadSet.end());
    for (std::uint8_t number : ModesReadSet)
        if (number != param::kClock)
            numbers.push_back(number);
    numbers.insert(numbers.end(), TimersReadSet.begin(), TimersReadSet.end());
    numbers.push_back(param::kCurrentIp);
    return numbers;
}

const std::vector<std::uint8_t>& polledParameters() {
    static const std::vector<std::uint8_t> numbers = polled();
    return numbers;
}

const std::vector<std::uint8_t>& documentParameters() {
    static const std::vector<std::uint8_t> numbers = [] {
        std::vector<std::uint8_t> all = polled();
        all.push_back(param::kFirmware);
        return all;
    }();
    return numbers;
}

} // namespace

// The span points into a function-local static, so it stays valid after the call.
std::span<const std::uint8_t> stateParameters() {
    return documentParameters();
}

bool completeState(const QJsonObject& state) {
    const auto& numbers = polledParameters();
    // Every polled number must have an entry in the parameter table, since the entry's name is the
    // key looked up here.
    return std::all_of(numbers.begin(), numbers.end(), [&](std::uint8_t number) {
        return state.contains(QLatin1String(fans::findParameter(number)->name));
    });
}

std::vector<Frame> pollRequests(std::string_view deviceId, bool withFirmware) {
    std::vector<Frame> requests;
    if (withFirmware)
        requests.push_back(buildFrame(kFunctionRead, FirmwareReadSet, 0, deviceId, {}));
    std::vector<std::uint8_t> timers(TimersReadSet.begin(), TimersReadSet.end());
    timers.push_back(param::kCurrentIp);
    // The modes set is requested whole; the clock is filtered only from the document's list.
    for (Bytes set :
         {Bytes(HomeReadSet), Bytes(SensorsReadSet), Bytes(ModesReadSet), Bytes(timers)})
        requests.push_back(buildFrame(kFunctionRead, set, 0, deviceId, {}));
    return requests;
}

} // namespace talso::mqtt
