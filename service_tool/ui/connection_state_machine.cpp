/*
 * Runs the connection to the controller as a state machine driven by one timer. A tick looks at
 * the device's state, searches, checks or polls, and may move to another state for the next tick.
 * Button clicks mostly just leave a request in the device's action, which a later tick carries out
 * when the state allows it. Errors in work mode lead back to the connection check with a request
 * to enter work mode again. While a firmware update runs, the ticks stand still.
 */
#include "ui/connection_state_machine.h"

#include "controller/kiv_params.h"

#include "ui/control_mode_page.h"
#include "ui/program_mode_page.h"
#include "ui/status_memo.h"
#include "ui/user_dialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace kiv::ui {

namespace {
constexpr std::uint8_t ToVcpMode = 0;
constexpr std::uint8_t ToUsbXpressMode = 1;
} // namespace

// Discovery and the firmware update work on the same device and pages as this object, so a state
// or action set here is shared with them. The window, pages and timer belong to the caller and
// must outlive this object.
ConnectionStateMachine::ConnectionStateMachine(Device& device, bool& configChanged, QTimer& timer1,
                                               QWidget& window, ProgramModePage& programMode,
                                               ControlModePage& controlMode, UserDialogs& dialogs)
    : device_(device), configChanged_(configChanged), timer1_(timer1), window_(window),
      programMode_(programMode), controlMode_(controlMode), dialogs_(dialogs),
      discovery_(device, programMode, controlMode),
      firmwareUpdate_(device, programMode, timer1, window) {}

bool ConnectionStateMachine::autoSwitch() const {
    return programMode_.CheckBox4->isChecked();
}

// Carries out one step for the current state. A state set during the step is acted on at the next
// tick, not in this one.
void ConnectionStateMachine::Timer1Timer() {
    // The writer owns the port until its verdict is read; the update restarts the timer.
    if (firmwareUpdate_.running())
        return;
    // The search processes events, and a timer still running could then start a second tick inside
    // this one. Starting it again at the end also counts the interval from the end of the work.
    timer1_.stop();
    inTick_ = true;
    switch (device_.Kiv_State) {
    case KIV_CLOSE:
        searchForBridge();
        break;
    case KIV_CHECK_VCP_CONN:
        checkVcpConnection();
        break;
    case KIV_CHECK_USB_CONN:
        checkUsbConnection();
        break;
    case KIV_OPEN:
        workMode();
        break;
    }
    inTick_ = false;
    // checkUsbConnection may have started an update in this very tick, and then the timer has to
    // stay stopped.
    if (!firmwareUpdate_.running())
        timer1_.start();
}

// Looks for a bridge and reports the result in the first memo. The state leaves KIV_CLOSE when one
// usable bridge is found; with no device, several, or a foreign one the next tick searches again.
void ConnectionStateMachine::searchForBridge() {
    QPlainTextEdit* memo1 = programMode_.Memo1;
    memo1->clear();
    // The last update's progress goes with its lines.
    programMode_.ProgressBarFirmware->hide();
    programMode_.LabelFirmwareProgress->hide();
    // The cleared memo is painted before the search blocks the window.
    QCoreApplication::processEvents();
    addLine(memo1, QStringLiteral("Search"));
    addLine(memo1, QStringLiteral("..."));
    switch (discovery_.Search_Device()) {
    case SEARCH_NOTHING:
        addLine(memo1, QStringLiteral("Device not found"));
        programMode_.Button1->setEnabled(false);
        programMode_.Button2->setEnabled(false);
        break;
    case SEARCH_VCP:
        programMode_.Button2->setEnabled(false);
        programMode_.Button1->setEnabled(true);
        memo1->clear();
        addLine(memo1, QStringLiteral("Found VCP device"));
        addLine(memo1, QStringLiteral("Connect to VCP device"));
        device_.Kiv_State = KIV_CHECK_VCP_CONN;
        // A switch asked for before the bridge was found, or the automatic one, is started at once
        // instead of waiting for the next tick.
        if (device_.Kiv_Action == KIV_TO_SWITCH_DRIVER || autoSwitch())
            discovery_.Change_Driver_Mode(ToUsbXpressMode);
        break;
    case SEARCH_USBXPRESS:
        memo1->clear();
        addLine(memo1, QStringLiteral("Found USB device"));
        addLine(memo1, QStringLiteral("Connect to USB device"));
        programMode_.Button1->setEnabled(true);
        if (discovery_.Process_USB_Device()) {
            // The state is set before the check and taken back if the check fails, so the next
            // tick starts a new search.
            device_.Kiv_State = KIV_CHECK_USB_CONN;
            if (!discovery_.Check_conn())
                device_.Kiv_State = KIV_CLOSE;
        } else {
            QPlainTextEdit* memo2 = controlMode_.Memo2();
            memo2->clear();
            addLine(memo2, QStringLiteral("Found USB device"));
            addLine(memo2, QStringLiteral("Device is not Tarvo"));
            // The device did not pass as a controller, but a pending request to switch is still
            // honoured.
            if (device_.Kiv_Action == KIV_TO_SWITCH_DRIVER)
                switchBackToVcp();
        }
        break;
    case SEARCH_SEVERAL:
        programMode_.Button2->setEnabled(false);
        memo1->clear();
        addLine(memo1, QStringLiteral("Found more that one device"));
        addLine(memo1, QStringLiteral("Remove all usb devices except for Tarvo controller!"));
        programMode_.Button1->setEnabled(false);
        break;
    default:
        break;
    }
}

// Keeps watch on a bridge in VCP mode and serves the pending request. A failed check leaves the
// action as it is, so the request survives into the next search.
void ConnectionStateMachine::checkVcpConnection() {
    if (!discovery_.Check_conn()) {
        device_.Kiv_State = KIV_CLOSE;
        return;
    }
    // With the box ticked, the switch takes the place of whatever request was pending.
    if (autoSwitch())
        device_.Kiv_Action = KIV_TO_SWITCH_DRIVER;
    else
        programMode_.Button1->setEnabled(true);
    switch (device_.Kiv_Action) {
    case KIV_TO_SWITCH_DRIVER:
        discovery_.Change_Driver_Mode(ToUsbXpressMode);
        device_.Kiv_Action = KIV_NONE;
        // The bridge has to be found again in its new mode, so the next tick searches.
        device_.Kiv_State = KIV_CLOSE;
        break;
    case KIV_TO_WORK_MODE:
        // The request stays until the firmware answers.
        if (!discovery_.Process_to_Work())
            addLine(controlMode_.Memo2(), QStringLiteral("Device not found"));
        break;
    case KIV_TO_FIRM_MODE:
        leaveForProgramMode();
        break;
    // A firmware update is not served in this mode: its request ends up here and is dropped.
    default:
        device_.Kiv_Action = KIV_NONE;
        break;
    }
}

// Serves requests for an identified controller. As in VCP mode, a failed check returns to the
// search and keeps the request.
void ConnectionStateMachine::checkUsbConnection() {
    if (!discovery_.Check_conn()) {
        device_.Kiv_State = KIV_CLOSE;
        return;
    }
    switch (device_.Kiv_Action) {
    case KIV_TO_SWITCH_DRIVER:
        switchBackToVcp();
        break;
    case KIV_TO_UPDATE_FIRM:
        // Cleared before the start, or the first tick after the update could begin it again.
        device_.Kiv_Action = KIV_NONE;
        // No input while the flash is rewritten; the update enables the window at its end.
        window_.setEnabled(false);
        firmwareUpdate_.UpdateFirmware(programMode_.OpenDialog1_FileName);
        break;
    case KIV_TO_WORK_MODE:
        // State and action change just on success. After a failure both stay, so the next tick
        // tries again and adds another line to the memo.
        if (discovery_.Process_to_Work()) {
            device_.Kiv_Action = KIV_NONE;
            device_.Kiv_State = KIV_OPEN;
        } else {
            addLine(controlMode_.Memo2(), QStringLiteral("Device not found"));
        }
        break;
    default:
        device_.Kiv_Action = KIV_NONE;
        break;
    }
}

void ConnectionStateMachine::switchBackToVcp() {
    discovery_.Change_Driver_Mode(ToVcpMode);
    device_.Kiv_Action = KIV_NONE;
    device_.Kiv_State = KIV_CLOSE;
    programMode_.Button2->setEnabled(true);
    programMode_.Button1->setEnabled(true);
}

// The port is released before the state goes back to KIV_CLOSE, so the next search does not meet a
// port still held by work mode.
void ConnectionStateMachine::leaveForProgramMode() {
    device_.port.Release();
    device_.Kiv_State = KIV_CLOSE;
    device_.Kiv_Action = KIV_NONE;
}

// There is no connection check here as in the other connected states: a lost controller is noticed
// when an exchange with it fails.
void ConnectionStateMachine::workMode() {
    switch (device_.Kiv_Action) {
    case KIV_NONE:
        idlePoll();
        break;
    case KIV_TO_FIRM_MODE:
        leaveForProgramMode();
        break;
    case KIV_TO_SAVE_PARAM:
        storeConfiguration();
        break;
    default:
        // Any other request waits, and so does the poll.
        break;
    }
}

// Sends changed settings, if there are any, then reads the controller and refreshes the page. An
// error in either exchange ends the poll before the page is touched.
void ConnectionStateMachine::idlePoll() {
    if (device_.port.CP_State == CP_BUSY)
        return;
    // Marks the port as taken for the whole exchange. A poll or store that finds it busy returns
    // without doing anything.
    device_.port.CP_State = CP_BUSY;
    if (configChanged_) {
        // Cleared first: a failed write is sent again only after another change.
        configChanged_ = false;
        if (!ok(device_.controller.SetConfigIO())) {
            addLine(controlMode_.Memo2(), QStringLiteral("Error update "));
            lostConnection();
            return;
        }
    }
    if (!ok(device_.controller.GetConfigIO())) {
        addLine(controlMode_.Memo2(), QStringLiteral("Error read config"));
        lostConnection();
        return;
    }
    controlMode_.Update_Visual_State();
    device_.port.CP_State = CP_ENABLED;
}

// Asks the controller to store its settings. The request is cleared on success, which lets the
// polls resume; if the port is busy it stays for the next tick.
void ConnectionStateMachine::storeConfiguration() {
    if (device_.port.CP_State == CP_BUSY)
        return;
    device_.port.CP_State = CP_BUSY;
    // A successful read of this parameter is the controller's word that it has stored.
    std::int32_t confirmation = 0;
    if (!ok(device_.controller.GetParam(Param_Store_Config, confirmation))) {
        addLine(controlMode_.Memo2(), QStringLiteral("Error save config to controller"));
        lostConnection();
        return;
    }
    addLine(controlMode_.Memo2(), QStringLiteral("Save config to controller OK"));
    device_.port.CP_State = CP_ENABLED;
    device_.Kiv_Action = KIV_NONE;
}

// Prepares the way back into work mode. The next tick checks the connection and enters again; if
// that check fails, the search runs and the request is still there when the controller is found. A
// store that failed is not repeated, since its request is replaced here.
void ConnectionStateMachine::lostConnection() {
    // Work mode is entered afresh through a new port, so the old one is not left open.
    device_.port.Release();
    device_.Kiv_State = KIV_CHECK_USB_CONN;
    device_.Kiv_Action = KIV_TO_WORK_MODE;
}

// Starts the interval over, so a request made by a click is served one full interval later.
void ConnectionStateMachine::restartTimer1() {
    // A click handled while a tick lets the window paint waits for that tick's own restart.
    if (inTick_ || firmwareUpdate_.running())
        return;
    timer1_.stop();
    timer1_.start();
}

// Both buttons stay off until a later step enables them, which prevents a second click during the
// switch. The switch itself is made by a tick.
void ConnectionStateMachine::Button1Click() {
    programMode_.Button1->setEnabled(false);
    programMode_.Button2->setEnabled(false);
    device_.Kiv_Action = KIV_TO_SWITCH_DRIVER;
    restartTimer1();
}

void ConnectionStateMachine::Button2Click() {
    const auto path = dialogs_.openFirmwareFile(&window_);
    // A cancelled dialog or an empty name leaves the earlier file and the state of the write
    // button as they were.
    if (path && !path->isEmpty()) {
        programMode_.OpenDialog1_FileName = *path;
        programMode_.Button3->setEnabled(true);
        addLine(programMode_.Memo1, *path);
    }
    restartTimer1();
}

// Leaves a request that checkUsbConnection serves with the file name chosen last. Work mode lets
// it wait.
void ConnectionStateMachine::Button3Click() {
    device_.Kiv_Action = KIV_TO_UPDATE_FIRM;
    restartTimer1();
}

} // namespace kiv::ui
