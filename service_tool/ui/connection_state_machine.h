#pragma once

#include "ui/device_discovery.h"
#include "ui/firmware_update.h"

class QTimer;
class QWidget;

namespace kiv::ui {

class ControlModePage;
class ProgramModePage;
class UserDialogs;

// The connection with the one controller: Timer1's tick takes one step by Controller.Kiv_State,
// carrying out the request the buttons and page changes left in Controller.Kiv_Action.
class ConnectionStateMachine {
public:
    ConnectionStateMachine(Device& device, bool& configChanged, QTimer& timer1, QWidget& window,
                           ProgramModePage& programMode, ControlModePage& controlMode,
                           UserDialogs& dialogs);

    void Timer1Timer();

    void Button1Click(); // "Change"
    void Button2Click(); // "Firmware File"
    void Button3Click(); // "Write"

    DeviceDiscovery& discovery() { return discovery_; }
    FirmwareUpdate& firmwareUpdate() { return firmwareUpdate_; }

private:
    void searchForBridge();
    void checkVcpConnection();
    void checkUsbConnection();
    void switchBackToVcp();
    // The firmware page was chosen: give up the port and search again.
    void leaveForProgramMode();
    void workMode();
    void idlePoll();
    void storeConfiguration();
    void lostConnection();
    void restartTimer1();
    bool autoSwitch() const;

    Device& device_;
    bool& configChanged_;
    QTimer& timer1_;
    QWidget& window_;
    ProgramModePage& programMode_;
    ControlModePage& controlMode_;
    UserDialogs& dialogs_;
    DeviceDiscovery discovery_;
    FirmwareUpdate firmwareUpdate_;
    bool inTick_ = false;
};

} // namespace kiv::ui
