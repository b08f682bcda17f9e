#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace talso::shell {

// Items of ComboEdit_type_of_security and ComboEdit_type_IP_address.
inline constexpr int SecurityOpen = 0;
inline constexpr int AddressStatic = 0;
inline constexpr int AddressDhcp = 1;

// What the settings page sends with "Apply".
struct WifiSettings {
    bool accessPoint = true;
    int security = 3;
    QString name;
    QString password;
    int addressAssignment = AddressDhcp;
    std::array<std::uint8_t, 4> staticAddress{};
};

// The message that stops "Apply" (385, 420 or 392), or nothing when the settings can be sent.
std::optional<int> wifiSettingsProblem(const WifiSettings& settings);

// The data area of the write frame (function 2) for the settings.
std::vector<std::uint8_t> wifiWriteData(const WifiSettings& settings);

} // namespace talso::shell
