#pragma once

#include "link/link_state.h"
#include "protocol/frame.h"
#include "protocol/walk.h"
#include "screens/screen_context.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace talso::screens {

class HomePage;
class ModesPage;
class SensorsPage;
class TimersPage;

// The controls and operations outside the four fan pages that received values reach.
// Anything left empty is simply not updated.
struct DispatchTargets {
    HomePage* home = nullptr;
    SensorsPage* sensors = nullptr;
    ModesPage* modes = nullptr;
    TimersPage* timers = nullptr;

    QWidget* Rectangle_No_connection = nullptr;

    QLabel* Label_Firmware_Version = nullptr;
    QLabel* Label_Firmware_Date = nullptr;

    QRadioButton* RadioButton_wifi_mode_access = nullptr;
    QRadioButton* RadioButton_wifi_mode_client = nullptr;
    QLineEdit* Edit_wifi_name = nullptr;
    QLineEdit* Edit_wifi_password = nullptr;
    QComboBox* ComboEdit_type_of_security = nullptr;
    QComboBox* ComboEdit_type_IP_address = nullptr;
    std::array<QLineEdit*, 4> Edit_IP{};

    // The Wi-Fi settings arrived: the read wait and its retry timer end.
    std::function<void()> endWifiReadWait;
    // Re-targets the endpoint to the fan's reported address (dotted decimal).
    std::function<void(const QString& address)> switchHost;
    // Discovery: the device type of the answering fan, then (only while discovery runs) its ID.
    std::function<void(std::uint16_t deviceType)> discoveryDeviceType;
    std::function<void(const QString& deviceId)> discoveryDeviceId;
};

// Applies every accepted response to the screens and the link flags. Runs on the UI thread,
// one frame at a time; it never sends a frame and never shows a message.
class ResponseDispatcher {
public:
    ResponseDispatcher(DispatchTargets targets, const link::LinkStatus& link, ScreenState& state,
                       TextLookup text);

    // Applies the frame's parameters in order and says what it held; the link's flags are the
    // link's to set.
    link::ReplyContent Dispatch(const protocol::Frame& frame);

private:
    void ApplyItem(const protocol::Item& item);
    bool ApplyHomeItem(std::uint8_t number, protocol::Bytes following);
    bool ApplySettingsItem(std::uint8_t number, protocol::Bytes following);
    bool ApplyWifiItem(std::uint8_t number, const protocol::Item& item);
    void ApplyFirmware(protocol::Bytes following);
    void EndOfWalk();

    DispatchTargets targets_;
    const link::LinkStatus& link_;
    ScreenState& state_;
    TextLookup text_;
};

} // namespace talso::screens
