#include "simulator/controller_firmware.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace kiv::sim {

namespace {

constexpr std::uint8_t Start_Byte = 0xFF;
constexpr std::uint8_t Read_Command = 0x01;
constexpr std::uint8_t Write_Command = 0x00;

// Parameter numbers as the firmware knows them.
constexpr std::uint8_t Inflow_Duty = 16;  // 16..21: S0..S3, SF, SH
constexpr std::uint8_t Outflow_Duty = 32; // 32..37
constexpr std::uint8_t Bypass_Position = 48;
constexpr std::uint8_t Bypass_Fitted = 49;
constexpr std::uint8_t Tacho_In = 64;
constexpr std::uint8_t Tacho_Out = 65;
constexpr std::uint8_t Voltage = 80;
constexpr std::uint8_t Temperature = 81;
constexpr std::uint8_t Running_Time = 83;
constexpr std::uint8_t Reset_Running_Time = 84;
constexpr std::uint8_t Store_Settings = 96;
constexpr std::uint8_t Temperature_Off = 112;
constexpr std::uint8_t Mode = 144;
constexpr std::uint8_t Version = 255;

constexpr std::initializer_list<std::uint8_t> Settings = {16,  17,  18,  19,  20,  21,  32, 33,
                                                          34,  35,  36,  37,  49,  50,  83, 85,
                                                          112, 114, 128, 129, 130, 131, 144};

// Pulses per second at full duty, and how fast a fan follows a new duty.
constexpr double Tacho_In_Full = 100.0;
constexpr double Tacho_Out_Full = 94.0;
constexpr double Spin_Up_Seconds = 2.0;
constexpr double Time_Units_Per_Hour = 30.0;
constexpr std::uint16_t Temperature_Offset = 20;

bool Is_Setting(std::uint8_t param) {
    return std::find(Settings.begin(), Settings.end(), param) != Settings.end();
}

} // namespace

ControllerFirmware::ControllerFirmware(Clock& clock) : clock_(clock), last_update_(clock.now()) {
    const std::pair<std::uint8_t, std::uint16_t> factory[] = {
        {Version, 0x0203}, {16, 200},  {17, 400},       {18, 600},
        {19, 800},         {20, 1000}, {21, 700},       {32, 200},
        {33, 400},         {34, 600},  {35, 800},       {36, 1000},
        {37, 700},         {49, 1},    {50, 0},         {85, 45000},
        {112, 10},         {114, 60},  {128, 6000},     {129, 5640},
        {130, 200},        {131, 30},  {Voltage, 1500}, {Temperature, 21 + Temperature_Offset},
    };
    for (const auto& [param, value] : factory)
        values_[param] = value;
    stored_ = values_;
}

void ControllerFirmware::start() {
    parse_ = Parse::Start;
    for (std::uint8_t param : Settings)
        if (param != Running_Time)
            values_[param] = stored_[param];
}

void ControllerFirmware::receive(std::uint8_t byte, std::vector<std::uint8_t>& reply) {
    switch (parse_) {
    case Parse::Start:
        if (byte == Start_Byte)
            parse_ = Parse::Command;
        return;
    case Parse::Command:
        if (byte == Read_Command || byte == Write_Command) {
            reading_ = byte == Read_Command;
            parse_ = Parse::Param;
        } else if (byte != Start_Byte) {
            parse_ = Parse::Start;
        }
        return;
    case Parse::Param:
        param_ = byte;
        if (reading_) {
            parse_ = Parse::Start;
            if (param_ == Store_Settings) {
                stored_ = values_;
                ++store_count_;
                answer(1, reply);
            } else {
                answer(Value(param_), reply);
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

std::uint16_t ControllerFirmware::Value(std::uint8_t param) {
    advance();
    return values_[param];
}

void ControllerFirmware::Set_Value(std::uint8_t param, std::uint16_t value) {
    advance();
    values_[param] = value;
    if (param == Tacho_In)
        tach_in_ = value;
    else if (param == Tacho_Out)
        tach_out_ = value;
    else if (param == Running_Time)
        time_units_ = value;
}

std::uint16_t ControllerFirmware::Stored_Value(std::uint8_t param) const {
    return stored_[param];
}

void ControllerFirmware::Set_Speed_Step(int step) {
    speed_step_ = std::clamp(step, 0, 5);
}

void ControllerFirmware::Set_Faults(const FirmwareFaults& faults) {
    faults_ = faults;
    replies_sent_ = 0;
}

void ControllerFirmware::answer(std::uint16_t value, std::vector<std::uint8_t>& reply) {
    const std::uint8_t bytes[] = {static_cast<std::uint8_t>(value >> 8),
                                  static_cast<std::uint8_t>(value & 0xFF)};
    const std::size_t count = faults_.Short_Replies ? 1 : 2;
    for (std::size_t i = 0; i < count; ++i) {
        if (faults_.Reply_Byte_Budget && replies_sent_ >= *faults_.Reply_Byte_Budget)
            return;
        reply.push_back(bytes[i]);
        ++replies_sent_;
    }
}

void ControllerFirmware::write(std::uint8_t param, std::uint16_t value) {
    advance();
    if (param == Reset_Running_Time) {
        time_units_ = 0;
        values_[Running_Time] = 0;
    } else if (Is_Setting(param)) {
        values_[param] = value;
        if (param == Running_Time)
            time_units_ = value;
    }
}

double ControllerFirmware::commanded_duty(std::uint8_t first_param) const {
    if (values_[Mode] == 1)
        return 1.0;
    return std::min(values_[first_param + speed_step_], std::uint16_t{1000}) / 1000.0;
}

void ControllerFirmware::advance() {
    const auto now = clock_.now();
    const double seconds = std::chrono::duration<double>(now - last_update_).count();
    last_update_ = now;
    if (seconds > 0) {
        const double follow = 1.0 - std::exp(-seconds / Spin_Up_Seconds);
        tach_in_ += (Tacho_In_Full * commanded_duty(Inflow_Duty) - tach_in_) * follow;
        tach_out_ += (Tacho_Out_Full * commanded_duty(Outflow_Duty) - tach_out_) * follow;
        time_units_ = std::min(time_units_ + seconds / 3600.0 * Time_Units_Per_Hour, 65535.0);
    }
    values_[Tacho_In] = static_cast<std::uint16_t>(std::lround(tach_in_));
    values_[Tacho_Out] = static_cast<std::uint16_t>(std::lround(tach_out_));
    values_[Running_Time] = static_cast<std::uint16_t>(time_units_);
    const bool warm = values_[Temperature] >= values_[Temperature_Off] + Temperature_Offset;
    values_[Bypass_Position] = values_[Bypass_Fitted] != 0 && warm ? 1 : 0;
}

} // namespace kiv::sim
