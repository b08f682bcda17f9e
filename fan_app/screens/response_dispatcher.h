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

    QWidget* rectangleNoConnection = nullptr;

    QLabel* labelFirmwareVersion = nullptr;
    QLabel* labelFirmwareDate = nullptr;

    QRadioButton* radioButtonWifiModeAccess = nullptr;
    QRadioButton* radioButtonWifiModeClient = nullptr;
    QLineEdit* editWifiName = nullptr;
    QLineEdit* editWifiPassword = nullptr;
    QComboBox* comboEditTypeOfSecurity = nullptr;
    QComboBox* comboEditTypeIpAddress = nullptr;
    std::array<QLineEdit*, 4> editIp{};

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
    link::ReplyContent dispatch(const protocol::Frame& frame);

private:
    void applyItem(const protocol::Item& item);
    bool applyHomeItem(std::uint8_t number, protocol::Bytes following);
    bool applySettingsItem(std::uint8_t number, protocol::Bytes following);
    bool applyWifiItem(std::uint8_t number, const protocol::Item& item);
    void applyFirmware(protocol::Bytes following);
    void endOfWalk();

    DispatchTargets targets_;
    const link::LinkStatus& link_;
    ScreenState& state_;
    TextLookup text_;
};

} // namespace talso::screens
