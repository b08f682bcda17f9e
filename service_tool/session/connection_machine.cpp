/*
 * Drives the connection to one controller as a state machine: each tick looks at the device's
 * state and takes one step, from the search for a bridge, through a check of the mode it is in, to
 * the polling of work mode. A request is only left in the device's action, where the handler of
 * the current state carries it out, drops it or leaves it waiting. A lost bridge leads back to the
 * search, and a controller that stops answering in work mode leads back to the USB check. Updates,
 * driver switches and configuration loads run to their end inside one call.
 */
#include "session/connection_machine.h"

#include "controller/controller_parameters.h"

namespace kiv {

namespace {
const QString OfflineLine = QStringLiteral("Controller does not answer: values are not live");
} // namespace

// The steps get the gate report_ and not the caller's report, so their lines are held back
// together with the machine's own during a quiet search. report_ is declared before steps_, so it
// is built by the time the steps receive it.
ConnectionMachine::ConnectionMachine(Device& device, SessionReport& report)
    : device_(device), report_(report), steps_(device, report_) {}

void ConnectionMachine::tick() {
    switch (device_.state) {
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
}

// There is room for one request, so a new one replaces any that has not been served yet. Without a
// verdict to keep, the next search clears the Program page and prints its lines again.
void ConnectionMachine::request(DeviceAction action) {
    releaseVerdict();
    device_.action = action;
}

void ConnectionMachine::holdVerdict() {
    verdictHeld_ = true;
}

void ConnectionMachine::releaseVerdict() {
    verdictHeld_ = false;
}

void ConnectionMachine::searchForBridge() {
    // After a verdict the search keeps quiet, unless it finds something other than before.
    const bool quiet = verdictHeld_;
    if (quiet) {
        report_.holdLines();
    } else {
        report_.clearMemo(MemoPage::Program);
        // The last update's progress goes with its lines.
        report_.showProgress(false);
        report_.addLine(MemoPage::Program, QStringLiteral("Search"));
        report_.addLine(MemoPage::Program, QStringLiteral("..."));
    }
    const SearchResult found = steps_.search();
    // Compared before the new result is stored. After a verdict, a second search in a row that
    // finds nothing adds no lines, while a bridge found after nothing has its lines let through.
    const bool changed = found != lastSearch_;
    lastSearch_ = found;
    const auto fresh = [&] {
        if (!report_.holding())
            report_.clearMemo(MemoPage::Program);
    };
    switch (found) {
    case SearchResult::Nothing:
        report_.addLine(MemoPage::Program, QStringLiteral("Device not found"));
        report_.enableButton(ProgramButton::Change, false);
        report_.enableButton(ProgramButton::FirmwareFile, false);
        break;
    case SearchResult::Vcp:
        report_.enableButton(ProgramButton::FirmwareFile, false);
        report_.enableButton(ProgramButton::Change, true);
        fresh();
        report_.addLine(MemoPage::Program, QStringLiteral("Found VCP device"));
        report_.addLine(MemoPage::Program, QStringLiteral("Connect to VCP device"));
        device_.state = KIV_CHECK_VCP_CONN;
        if (device_.action == KIV_TO_SWITCH_DRIVER || autoSwitch_)
            switchDriver(BridgeMode::UsbXpress);
        break;
    case SearchResult::UsbXpress:
        fresh();
        report_.addLine(MemoPage::Program, QStringLiteral("Found USB device"));
        report_.addLine(MemoPage::Program, QStringLiteral("Connect to USB device"));
        report_.enableButton(ProgramButton::Change, true);
        identifyUsbDevice();
        break;
    case SearchResult::Several:
        // The steps open device 0, which could be the wrong one here, so the state stays closed
        // and the search repeats.
        report_.enableButton(ProgramButton::FirmwareFile, false);
        fresh();
        report_.addLine(MemoPage::Program, QStringLiteral("Found more that one device"));
        report_.addLine(MemoPage::Program,
                        QStringLiteral("Remove all usb devices except for Tarvo controller!"));
        report_.enableButton(ProgramButton::Change, false);
        break;
    }
    if (changed)
        report_.release();
    else
        report_.drop();
}

// The product text tells only the bridge's mode, so the chip behind it is asked. Without an answer
// the state stays closed and the next tick searches and asks again.
void ConnectionMachine::identifyUsbDevice() {
    ChipIdentity identity;
    if (ok(steps_.identify(identity))) {
        report_.enableButton(ProgramButton::FirmwareFile, true);
        device_.state = KIV_CHECK_USB_CONN;
        if (!steps_.checkConnection())
            device_.state = KIV_CLOSE;
        return;
    }
    report_.clearMemo(MemoPage::Control);
    report_.addLine(MemoPage::Control, QStringLiteral("Found USB device"));
    report_.addLine(MemoPage::Control, QStringLiteral("Device is not Tarvo"));
    // A chip that does not answer never gets as far as checkUsbConnection, so a pending switch has
    // to be served here.
    if (device_.action == KIV_TO_SWITCH_DRIVER)
        switchBackToVcp();
}

void ConnectionMachine::checkVcpConnection() {
    if (!steps_.checkConnection()) {
        device_.state = KIV_CLOSE;
        return;
    }
    if (autoSwitch_)
        device_.action = KIV_TO_SWITCH_DRIVER;
    else
        report_.enableButton(ProgramButton::Change, true);
    switch (device_.action) {
    case KIV_TO_SWITCH_DRIVER:
        switchDriver(BridgeMode::UsbXpress);
        break;
    case KIV_TO_WORK_MODE:
        // The request stays until the firmware answers.
        enterWorkMode();
        break;
    case KIV_TO_FIRM_MODE:
        leaveForProgramMode();
        break;
    default:
        device_.action = KIV_NONE;
        break;
    }
}

// KIV_TO_SWITCH_DRIVER names no target: served here it leads to VCP mode, served in
// checkVcpConnection to USB mode.
void ConnectionMachine::checkUsbConnection() {
    if (!steps_.checkConnection()) {
        device_.state = KIV_CLOSE;
        return;
    }
    switch (device_.action) {
    case KIV_TO_SWITCH_DRIVER:
        switchBackToVcp();
        break;
    case KIV_TO_UPDATE_FIRM:
        // Cleared before the update starts, so that a failed one is not begun again by the next
        // tick.
        device_.action = KIV_NONE;
        updateFirmware();
        break;
    case KIV_TO_WORK_MODE:
        enterWorkMode();
        break;
    default:
        device_.action = KIV_NONE;
        break;
    }
}

void ConnectionMachine::switchDriver(BridgeMode target) {
    // The switch takes over a second: say so before it starts, and keep its outcome.
    report_.drop();
    report_.clearMemo(MemoPage::Program);
    report_.showProgress(false);
    report_.addLine(MemoPage::Program, QStringLiteral("Switching driver mode ..."));
    // The step has already reported its result, and the closed state brings a search that shows
    // the mode the bridge is really in.
    static_cast<void>(steps_.switchDriverMode(target));
    device_.state = KIV_CLOSE;
    device_.action = KIV_NONE;
    report_.enableButton(ProgramButton::Change, false);
    holdVerdict();
}

void ConnectionMachine::switchBackToVcp() {
    switchDriver(BridgeMode::Vcp);
    report_.enableButton(ProgramButton::FirmwareFile, true);
    report_.enableButton(ProgramButton::Change, true);
}

void ConnectionMachine::leaveForProgramMode() {
    device_.port.release();
    device_.state = KIV_CLOSE;
    device_.action = KIV_NONE;
    setOnline(true);
}

// Only success clears the request. After a failure state and action stay as they are, so the next
// tick tries again.
void ConnectionMachine::enterWorkMode() {
    bool portOpened = false;
    if (ok(steps_.enterWork(portOpened))) {
        device_.action = KIV_NONE;
        device_.state = KIV_OPEN;
        setOnline(true);
        return;
    }
    report_.addLine(MemoPage::Control, QStringLiteral("Device not found"));
    // enterWork clears the Control page when it starts, which wipes the offline line too, so it is
    // put back after each failed attempt.
    if (!online_)
        report_.addLine(MemoPage::Control, OfflineLine);
}

void ConnectionMachine::workMode() {
    switch (device_.action) {
    case KIV_TO_WORK_MODE:
        // Back on Control Mode from another page: the exchange simply goes on.
        device_.action = KIV_NONE;
        idlePoll();
        break;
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

bool ConnectionMachine::writePendingSettings() {
    if (!settingsChanged_)
        return true;
    // Cleared first: a failed write is sent again only after another change.
    settingsChanged_ = false;
    return ok(device_.controller.writeConfiguration());
}

// Pending changes go out before the read, because the read fills the same settings record and
// would replace them with the controller's old values. The port counts as busy for the whole
// exchange and as enabled again only when both parts succeeded.
void ConnectionMachine::idlePoll() {
    device_.port.state = CP_BUSY;
    if (!writePendingSettings()) {
        report_.addLine(MemoPage::Control, QStringLiteral("Error update "));
        lostConnection();
        return;
    }
    if (!ok(device_.controller.readConfiguration())) {
        report_.addLine(MemoPage::Control, QStringLiteral("Error read config"));
        lostConnection();
        return;
    }
    report_.values(device_.controller.settings);
    device_.port.state = CP_ENABLED;
}

void ConnectionMachine::storeConfiguration() {
    // What the technician changed goes out first, so the controller stores the new values.
    if (!writePendingSettings()) {
        report_.addLine(MemoPage::Control, QStringLiteral("Error save config to controller"));
        lostConnection();
        return;
    }
    if (!ok(steps_.store())) {
        // This replaces the store request with one for work mode, so the store is not repeated
        // when the controller returns.
        lostConnection();
        return;
    }
    device_.action = KIV_NONE;
}

void ConnectionMachine::lostConnection() {
    // Work mode is entered afresh through a new port, so the old one is not left open.
    device_.port.release();
    // With the bridge still plugged in, the next tick goes from this check straight to
    // enterWorkMode without a new search. If the bridge is gone, the check falls back to the
    // search and leaves the work mode request in place.
    device_.state = KIV_CHECK_USB_CONN;
    device_.action = KIV_TO_WORK_MODE;
    setOnline(false);
}

// Only changes are reported, so an outage is announced once. online_ starts as true, so the first
// successful entry into work mode announces nothing.
void ConnectionMachine::setOnline(bool online) {
    if (online == online_)
        return;
    online_ = online;
    report_.controllerOnline(online);
    if (!online)
        report_.addLine(MemoPage::Control, OfflineLine);
}

// Fields outside the write order keep what was last read from the controller. Two calls before the
// next poll result in one write, with the later values.
void ConnectionMachine::setSettings(const ControllerSettings& settings) {
    for (const ControllerParameter& param : CONFIG_WRITE_ORDER)
        device_.controller.settings.*param.field = settings.*param.field;
    settingsChanged_ = true;
}

void ConnectionMachine::resetFilterTime() {
    device_.controller.resetTime = true;
    // Without this flag writePendingSettings would skip the write that carries the reset.
    settingsChanged_ = true;
}

// The update runs within one tick, and each way out turns busy off again. Once the port has
// opened, the state ends as closed whatever the outcome, so the next tick searches and identifies
// the chip anew.
void ConnectionMachine::updateFirmware() {
    report_.busy(true);
    report_.enableButton(ProgramButton::Change, false);
    report_.enableButton(ProgramButton::Write, false);
    report_.enableButton(ProgramButton::FirmwareFile, false);
    holdVerdict();
    if (!steps_.openPort(MemoPage::Program, FRAMING_8E1)) {
        report_.busy(false);
        return;
    }
    const BootloaderClient& chip = device_.bootloader;
    FirmwareImage image;
    std::string error;
    // A chip missing from the table is given up before anything is erased. ID bytes 0x04 and 0x10
    // are joined to 0x0410 for the line.
    if (!chip.chip) {
        report_.addLine(MemoPage::Program, DeviceSteps::unknownChipLine(static_cast<std::uint16_t>(
                                               chip.idHigh << 8 | chip.idLow)));
        steps_.finishUpdate(false);
    } else if (!chip.readImage(firmwarePath_, image, error)) {
        // The whole file is read and checked first, so a damaged file leaves the old firmware.
        report_.addLine(MemoPage::Program, QString::fromStdString(error));
        steps_.finishUpdate(false);
    } else if (!ok(steps_.erase())) {
        // erase has put its own failure line on the page, so the restart is done without the error
        // line of finishUpdate.
        steps_.restartIntoFirmware();
    } else {
        report_.addLine(MemoPage::Program, QStringLiteral("Update firmware"));
        report_.addLine(MemoPage::Program, QString());
        report_.appendToLastLine(MemoPage::Program, QStringLiteral("."));
        // The total is twice the image size, 2000 for 1000 bytes, and is set before the bar
        // appears.
        report_.progress(0, image.byteCount() * 2, {});
        report_.showProgress(true);
        const bool written = ok(steps_.writeAndVerify(image));
        steps_.finishUpdate(written);
    }
    device_.state = KIV_CLOSE;
    report_.busy(false);
}

void ConnectionMachine::loadConfiguration(const ControllerSettings& record) {
    // The load opens a port of its own; one left open by work mode would refuse it.
    device_.port.release();
    if (!steps_.openPort(MemoPage::Control, FRAMING_8N1))
        return;
    ControllerClient& controller = device_.controller;
    controller.settings = record;
    if (!ok(controller.writeConfiguration())) {
        report_.addLine(MemoPage::Control, QStringLiteral("Error load config from file"));
        device_.port.state = CP_CLOSE;
        return;
    }
    report_.addLine(MemoPage::Control, QStringLiteral("Load config from file OK"));
    if (ok(controller.readConfiguration())) {
        report_.addLine(MemoPage::Control, QStringLiteral("read config OK"));
        report_.values(controller.settings);
        device_.port.state = CP_ENABLED;
    } else {
        report_.addLine(MemoPage::Control, QStringLiteral("Error read config"));
        device_.port.state = CP_CLOSE;
    }
}

} // namespace kiv
