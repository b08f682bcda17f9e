/*
 * Checks the Wi-Fi settings and turns them into the bytes of a write frame's data area. The two
 * functions share no state and wifiWriteData checks nothing itself, so wifiSettingsProblem has to
 * return nothing first. Access point and client mode each have their own rules and their own set
 * of parameters, and both end with the apply parameter.
 */
#include "shell/wifi_frames.h"

#include "protocol/frame.h"
#include "protocol/parameters.h"
#include "texts/messages.h"

namespace talso::shell {

namespace {

constexpr int kMinimumPasswordLength = 8;
constexpr std::uint8_t kModeClient = 1;
constexpr std::uint8_t kModeAccessPoint = 2;
// The fan's own network while it is its access point.
constexpr std::array<std::uint8_t, 4> kAccessPointAddress{192, 168, 4, 1};
constexpr std::array<std::uint8_t, 4> kNetworkMask{255, 255, 255, 0};

// Values longer than one byte are written as marker, size, parameter number, then the bytes. The
// size has a single byte, so an encoded text must not exceed 255 bytes.
void appendText(std::vector<std::uint8_t>& data, std::uint8_t number, const QString& text) {
    const protocol::Frame bytes = protocol::encodeText(text.toStdU32String());
    data.push_back(protocol::kMarkerSize);
    data.push_back(static_cast<std::uint8_t>(bytes.size()));
    data.push_back(number);
    data.insert(data.end(), bytes.begin(), bytes.end());
}

void appendAddress(std::vector<std::uint8_t>& data, std::uint8_t number,
                   const std::array<std::uint8_t, 4>& address) {
    data.push_back(protocol::kMarkerSize);
    data.push_back(static_cast<std::uint8_t>(address.size()));
    data.push_back(number);
    data.insert(data.end(), address.begin(), address.end());
}

} // namespace

std::optional<int> wifiSettingsProblem(const WifiSettings& settings) {
    const auto length = settings.password.size();
    if (settings.accessPoint) {
        // An open network needs no password, so its length counts only with the other security
        // types: 7 characters are refused, 8 pass.
        if (length < kMinimumPasswordLength && settings.security != SecurityOpen)
            return messages::IncorrectApPassword;
        return std::nullopt;
    }
    if (settings.name.isEmpty())
        return messages::EnterWifiName;
    // An empty password is accepted, for joining an open network; 1 to 7 characters are refused.
    if (length > 0 && length < kMinimumPasswordLength)
        return messages::IncorrectClientPassword;
    return std::nullopt;
}

std::vector<std::uint8_t> wifiWriteData(const WifiSettings& settings) {
    namespace p = protocol::param;
    std::vector<std::uint8_t> data;
    if (settings.accessPoint) {
        // One-byte values go as plain number and value pairs, without a marker. In this mode the
        // address assignment is always DHCP, and the name, addressAssignment and staticAddress of
        // the settings are not used.
        data.insert(data.end(), {p::kWifiMode, kModeAccessPoint, p::kIpAssignment, AddressDhcp,
                                 p::kWifiSecurity, static_cast<std::uint8_t>(settings.security)});
        if (settings.security != SecurityOpen)
            appendText(data, p::kWifiPassword, settings.password);
        appendAddress(data, p::kStaticIp, kAccessPointAddress);
        appendAddress(data, p::kNetmask, kNetworkMask);
    } else {
        data.insert(data.end(), {p::kWifiMode, kModeClient});
        appendText(data, p::kWifiName, settings.name);
        // Written even when empty, unlike the access point branch, which leaves the password out
        // for an open network.
        appendText(data, p::kWifiPassword, settings.password);
        data.insert(data.end(),
                    {p::kIpAssignment, static_cast<std::uint8_t>(settings.addressAssignment)});
        // With DHCP the static address is left out. The mask is fixed, not taken from the
        // settings.
        if (settings.addressAssignment == AddressStatic) {
            appendAddress(data, p::kStaticIp, settings.staticAddress);
            appendAddress(data, p::kNetmask, kNetworkMask);
        }
    }
    // Keep this pair last, so that every value stands before the request to apply it.
    data.insert(data.end(), {p::kWifiApply, 0x00});
    return data;
}

} // namespace talso::shell
