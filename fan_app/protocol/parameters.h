#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace talso::protocol {

// Parameter numbers, all on page 0.
namespace param {
inline constexpr std::uint8_t kEndOfItems = 0x00;
inline constexpr std::uint8_t kPower = 0x01;
inline constexpr std::uint8_t kAlarm = 0x02;
inline constexpr std::uint8_t k24HoursMode = 0x03;
inline constexpr std::uint8_t kSpeedRpm = 0x04;
inline constexpr std::uint8_t kBoost = 0x05;
inline constexpr std::uint8_t kBoostTimeLeft = 0x06;
inline constexpr std::uint8_t kTimerActive = 0x07;
inline constexpr std::uint8_t kHumiditySensorActive = 0x08;
inline constexpr std::uint8_t kLightSensorActive = 0x09;
inline constexpr std::uint8_t kTemperatureSensorActive = 0x0A;
inline constexpr std::uint8_t kMotionSensorActive = 0x0B;
inline constexpr std::uint8_t kExternalSwitchActive = 0x0C;
inline constexpr std::uint8_t kIntervalVentilationActive = 0x0D;
inline constexpr std::uint8_t kSilentModeActive = 0x0E;
inline constexpr std::uint8_t kHumiditySensorMode = 0x0F;
inline constexpr std::uint8_t kLightSensor = 0x10;
inline constexpr std::uint8_t kTemperatureSensor = 0x11;
inline constexpr std::uint8_t kMotionSensor = 0x12;
inline constexpr std::uint8_t kExternalSwitch = 0x13;
inline constexpr std::uint8_t kHumidityThreshold = 0x14;
inline constexpr std::uint8_t kTemperatureThreshold = 0x16;
inline constexpr std::uint8_t kBoostSpeed = 0x18;
inline constexpr std::uint8_t kMotionLightSpeed = 0x1A;
inline constexpr std::uint8_t kIntervalSpeed = 0x1B;
inline constexpr std::uint8_t kIntervalVentilation = 0x1D;
inline constexpr std::uint8_t kSilentMode = 0x1E;
inline constexpr std::uint8_t kSilentFrom = 0x1F;
inline constexpr std::uint8_t kSilentTo = 0x20;
inline constexpr std::uint8_t kClock = 0x21;
inline constexpr std::uint8_t kTurnOffDelay = 0x23;
inline constexpr std::uint8_t kTurnOnDelay = 0x24;
inline constexpr std::uint8_t kFactoryReset = 0x25;
inline constexpr std::uint8_t kHumidity = 0x2E;
inline constexpr std::uint8_t kTemperature = 0x31;
inline constexpr std::uint8_t kDeviceId = 0x7C;
inline constexpr std::uint8_t kFirmware = 0x86;
inline constexpr std::uint8_t kWifiMode = 0x94;
inline constexpr std::uint8_t kWifiName = 0x95;
inline constexpr std::uint8_t kWifiPassword = 0x96;
inline constexpr std::uint8_t kWifiSecurity = 0x99;
inline constexpr std::uint8_t kWifiUnused = 0x9A; // read with the Wi-Fi settings, never shown
inline constexpr std::uint8_t kIpAssignment = 0x9B;
inline constexpr std::uint8_t kStaticIp = 0x9C;
inline constexpr std::uint8_t kNetmask = 0x9D;
inline constexpr std::uint8_t kWifiApply = 0xA0; // last item of every Wi-Fi settings write
inline constexpr std::uint8_t kCurrentIp = 0xA3;
inline constexpr std::uint8_t kDeviceType = 0xB9;
} // namespace param

// Read sets: data areas of function-1 requests, in this order.
inline constexpr std::array<std::uint8_t, 15> HomeReadSet{
    0x01, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x02, 0x2E, 0x31};
inline constexpr std::array<std::uint8_t, 9> ModesReadSet{0x03, 0x18, 0x1A, 0x1B, 0x1D,
                                                          0x1E, 0x1F, 0x20, 0x21};
inline constexpr std::array<std::uint8_t, 7> SensorsReadSet{0x0F, 0x10, 0x11, 0x12,
                                                            0x13, 0x14, 0x16};
inline constexpr std::array<std::uint8_t, 2> TimersReadSet{0x23, 0x24};
inline constexpr std::array<std::uint8_t, 1> FirmwareReadSet{0x86};
inline constexpr std::array<std::uint8_t, 7> WifiReadSet{0x94, 0x95, 0x99, 0x96, 0x9C, 0x9B, 0x9A};
// Broadcast by the link while a user connection's fan has not reported its address.
inline constexpr std::array<std::uint8_t, 1> AddressReadSet{0xA3};
// Broadcast by discovery to kDefaultDeviceId.
inline constexpr std::array<std::uint8_t, 2> DiscoveryReadSet{0xB9, 0x7C};

enum class Encoding {
    Byte,   // one unsigned byte
    Flag,   // one byte, 0 = off, 1 = on
    Word,   // two bytes, low first (FE 02)
    Time,   // three bytes, low first: seconds since midnight (FE 03)
    Secs,   // three bytes, low first: a duration in seconds (FE 03)
    Ip,     // four bytes in written order (FE 04)
    Text,   // one byte per character, length from the FE size
    Fw,     // major, minor, day, month, year low, year high (FE 06)
    Opaque, // read or written without interpretation
};

// The encoding of a known parameter (full number); nullopt for numbers the dictionary lacks.
std::optional<Encoding> encodingOf(std::uint16_t number);

// Bytes a fixed-width encoding takes (1 for byte and flag); nullopt for text and opaque.
std::optional<std::size_t> fixedWidth(Encoding encoding);

} // namespace talso::protocol
