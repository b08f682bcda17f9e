#pragma once

#include "controller/controller_settings.h"
#include "session/device.h"
#include "session/device_steps.h"
#include "session/report_gate.h"
#include "session/session_report.h"

#include <string>

namespace kiv {

// The connection with the one controller behind a bridge: each tick takes one step by
// state, carrying out the request the window left in action. It runs on the session's
// thread and tells everything through the report.
class ConnectionMachine {
public:
    ConnectionMachine(Device& device, SessionReport& report);

    void tick();

    DeviceState state() const { return device_.state; }
    DeviceAction action() const { return device_.action; }

    // A request of the window: switch the driver, update the firmware, go to work mode or to
    // Program Mode, store the configuration. The technician starts something else, so the last
    // operation's verdict goes.
    void request(DeviceAction action);
    void setAutoSwitch(bool on) { autoSwitch_ = on; }
    void setFirmwareFile(const std::string& path) { firmwarePath_ = path; }
    // The settings the technician changed on Control Mode; written with the next poll.
    void setSettings(const ControllerSettings& settings);
    // The running-time counter is reset with the next write.
    void resetFilterTime();
    // A configuration file's record, written through a port of its own and read back.
    void loadConfiguration(const ControllerSettings& record);

private:
    void announceSwitch();
    void searchForBridge();
    void checkVcpConnection();
    void checkUsbConnection();
    void switchDriver(BridgeMode target);
    void switchBackToVcp();
    void keepWorkModeWanted();
    void bridgeGone();
    void identifyUsbDevice();
    void leaveForProgramMode();
    void enterWorkMode();
    void workMode();
    void idlePoll();
    [[nodiscard]] bool writePendingSettings();
    void storeConfiguration();
    void lostConnection();
    void controllerSilent();
    void updateFirmware();
    void holdVerdict();
    void releaseVerdict();
    void setOnline(bool online);

    Device& device_;
    ReportGate report_;
    DeviceSteps steps_;
    bool autoSwitch_ = false;
    bool settingsChanged_ = false;
    bool online_ = true;
    std::string firmwarePath_;
    // The verdict of an update or a driver switch stays until the technician starts something
    // else; searches meanwhile only add what changed.
    bool verdictHeld_ = false;
    SearchResult lastSearch_ = SearchResult::Nothing;
    // The Control Mode page is shown: work mode is entered whenever the controller can be
    // reached, whatever was requested meanwhile.
    bool wantWork_ = false;
    // What Control Mode has said about a controller out of reach, so it is said once.
    enum class Absence { None, Silent, Gone };
    Absence absence_ = Absence::None;
    // The connection went mid-update: the controller's return is news.
    bool updateLost_ = false;
};

} // namespace kiv
