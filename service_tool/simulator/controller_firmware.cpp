/*
 * Simulates the controller's serial protocol over a table of 16-bit parameters. receive takes a
 * request byte by byte and answers reads with two bytes, high byte first, while writes get no
 * answer. Nothing runs in the background: fan speeds, running time and bypass position are brought
 * up to date by advance whenever a parameter is read or written. A second table holds the stored
 * settings, which start copies back.
 */
#include "simulator/controller_firmware.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace kiv::sim {

namespace {

constexpr std::uint8_t StartByte = 0xFF;
constexpr std::uint8_t ReadCommand = 0x01;
constexpr std::uint8_t WriteCommand = 0x00;

// Parameter numbers as the firmware knows them.
constexpr std::uint8_t InflowDuty = 16;  // 16..21: S0..S3, SF, SH
constexpr std::uint8_t OutflowDuty = 32; // 32..37
constexpr std::uint8_t BypassPosition = 48;
constexpr std::uint8_t BypassFitted = 49;
constexpr std::uint8_t TachoIn = 64;
constexpr std::uint8_t TachoOut = 65;
constexpr std::uint8_t Voltage = 80;
constexpr std::uint8_t Temperature = 81;
constexpr std::uint8_t RunningTime = 83;
constexpr std::uint8_t ResetRunningTime = 84;
constexpr std::uint8_t StoreSettings = 96;
constexpr std::uint8_t TemperatureOff = 112;
constexpr std::uint8_t Mode = 144;
constexpr std::uint8_t Version = 255;

constexpr std::initializer_list<std::uint8_t> Settings = {16,  17,  18,  19,  20,  21,  32, 33,
                                                          34,  35,  36,  37,  49,  50,  83, 85,
                                                          112, 114, 128, 129, 130, 131, 144};

// Pulses per second at full duty, and how fast a fan follows a new duty.
constexpr double TachoInFull = 100.0;
constexpr double TachoOutFull = 94.0;
// The time constant of the approach: after 2 seconds a fan has covered about 63 percent of the gap
// to its new speed.
constexpr double SpinUpSeconds = 2.0;
// One unit of running time is two minutes.
constexpr double TimeUnitsPerHour = 30.0;
// The measured temperature is kept 20 higher than its value, so 21 degrees is 41; the switch-off
// limit is kept without the offset.
constexpr std::uint16_t TemperatureOffset = 20;

// The list decides both what a write may change and what start restores.
bool isSetting(std::uint8_t param) {
    return std::find(Settings.begin(), Settings.end(), param) != Settings.end();
}

} // namespace

ControllerFirmware::ControllerFirmware(Clock& clock) : clock_(clock), lastUpdate_(clock.now()) {
    const std::pair<std::uint8_t, std::uint16_t> factory[] = {
        {Version, 0x0203}, {16, 200},  {17, 400},       {18, 600},
        {19, 800},         {20, 1000}, {21, 700},       {32, 200},
        {33, 400},         {34, 600},  {35, 800},       {36, 1000},
        {37, 700},         {49, 1},    {50, 0},         {85, 45000},
        {112, 10},         {114, 60},  {128, 6000},     {129, 5640},
        {130, 200},        {131, 30},  {Voltage, 1500}, {Temperature, 21 + TemperatureOffset},
    };
    for (const auto& [param, value] : factory)
        values_[param] = value;
    // Lets the first start find the factory values as if they had been stored.
    stored_ = values_;
}

// Settings changed but never stored are lost here. The running time is left out and counts on
// across a restart.
void ControllerFirmware::start() {
    parse_ = Parse::Start;
    for (std::uint8_t param : Settings)
        if (param != RunningTime)
            values_[param] = stored_[param];
}

// FF 01 10 reads parameter 16 and, at its factory value of 200, appends 00 C8. FF 00 10 01 F4
// writes 500 to it.
void ControllerFirmware::receive(std::uint8_t byte, std::vector<std::uint8_t>& reply) {
    switch (parse_) {
    case Parse::Start:
        if (byte == StartByte)
            parse_ = Parse::Command;
        return;
    case Parse::Command:
        if (byte == ReadCommand || byte == WriteCommand) {
            reading_ = byte == ReadCommand;
            parse_ = Parse::Param;
        } else if (byte != StartByte) {
            parse_ = Parse::Start;
        }
        return;
    case Parse::Param:
        param_ = byte;
        if (reading_) {
            parse_ = Parse::Start;
            // Reading this parameter is what stores the settings; the answer is always 1.
            if (param_ == StoreSettings) {
                stored_ = values_;
                ++storeCount_;
                answer(1, reply);
            } else {
                answer(value(param_), reply);
            }
        } else {
            parse_ = Parse::High;
        }
        return;
    case Parse::High:
        high_ = byte;
        parse_ = Parse::Low;
        return;
    case Parse::Low:
        parse_ = Parse::Start;
        write(param_, static_cast<std::uint16_t>(high_ << 8 | byte));
        return;
    }
}

std::uint16_t ControllerFirmware::value(std::uint8_t param) {
    advance();
    return values_[param];
}

// The tacho and time values also live as doubles, from which advance rewrites the table, so those
// must be set too or the new value would vanish at the next call.
void ControllerFirmware::setValue(std::uint8_t param, std::uint16_t value) {
    advance();
    values_[param] = value;
    if (param == TachoIn)
        tachIn_ = value;
    else if (param == TachoOut)
        tachOut_ = value;
    else if (param == RunningTime)
        timeUnits_ = value;
}

std::uint16_t ControllerFirmware::storedValue(std::uint8_t param) const {
    return stored_[param];
}

// Keeps the step inside the six duties that commandedDuty indexes.
void ControllerFirmware::setSpeedStep(int step) {
    speedStep_ = std::clamp(step, 0, 5);
}

void ControllerFirmware::setFaults(const FirmwareFaults& faults) {
    faults_ = faults;
    repliesSent_ = 0;
}

void ControllerFirmware::answer(std::uint16_t value, std::vector<std::uint8_t>& reply) {
    const std::uint8_t bytes[] = {static_cast<std::uint8_t>(value >> 8),
                                  static_cast<std::uint8_t>(value & 0xFF)};
    const std::size_t count = faults_.shortReplies ? 1 : 2;
    for (std::size_t i = 0; i < count; ++i) {
        // The budget runs across replies: with 3, the first reply is whole, the second has only
        // its high byte and later ones are empty.
        if (faults_.replyByteBudget && repliesSent_ >= *faults_.replyByteBudget)
            return;
        reply.push_back(bytes[i]);
        ++repliesSent_;
    }
}

void ControllerFirmware::write(std::uint8_t param, std::uint16_t value) {
    // Time up to now is accounted under the old settings before the new value takes effect.
    advance();
    if (param == ResetRunningTime) {
        timeUnits_ = 0;
        // The written value does not matter. Writes to parameters that are neither this one nor a
        // setting are ignored.
        values_[RunningTime] = 0;
    } else if (isSetting(param)) {
        values_[param] = value;
        if (param == RunningTime)
            timeUnits_ = value;
    }
}

double ControllerFirmware::commandedDuty(std::uint8_t firstParam) const {
    if (values_[Mode] == 1)
        return 1.0;
    // Duties are in thousandths, capped at 1000: inflow at step 2 reads parameter 18, whose
    // factory value 600 gives 0.6.
    return std::min(values_[firstParam + speedStep_], std::uint16_t{1000}) / 1000.0;
}

void ControllerFirmware::advance() {
    const auto now = clock_.now();
    const double seconds = std::chrono::duration<double>(now - lastUpdate_).count();
    lastUpdate_ = now;
    if (seconds > 0) {
        // With an unchanged duty the result does not depend on how often advance is called, as two
        // short steps add up to one long one.
        const double follow = 1.0 - std::exp(-seconds / SpinUpSeconds);
        tachIn_ += (TachoInFull * commandedDuty(InflowDuty) - tachIn_) * follow;
        tachOut_ += (TachoOutFull * commandedDuty(OutflowDuty) - tachOut_) * follow;
        // Kept as a double because frequent calls each add only a fraction of a unit, and capped
        // at what 16 bits hold.
        timeUnits_ = std::min(timeUnits_ + seconds / 3600.0 * TimeUnitsPerHour, 65535.0);
    }
    values_[TachoIn] = static_cast<std::uint16_t>(std::lround(tachIn_));
    values_[TachoOut] = static_cast<std::uint16_t>(std::lround(tachOut_));
    values_[RunningTime] = static_cast<std::uint16_t>(timeUnits_);
    // With factory values 41 is at least 10 + 20, so the bypass, being fitted, reads 1.
    const bool warm = values_[Temperature] >= values_[TemperatureOff] + TemperatureOffset;
    values_[BypassPosition] = values_[BypassFitted] != 0 && warm ? 1 : 0;
}

} // namespace kiv::sim
