#include "session/connection_machine.h"

#include "controller/controller_parameters.h"

namespace kiv {

namespace {
const QString OfflineLine = QStringLiteral("Controller does not answer: values are not live");
} // namespace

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

void ConnectionMachine::request(DeviceAction action) {
    releaseVerdict();
    device_.action = action;
    if (action == KIV_TO_WORK_MODE)
        wantWork_ = true;
    else if (action == KIV_TO_FIRM_MODE)
        wantWork_ = false;
    else if (action == KIV_TO_SWITCH_DRIVER)
        announceSwitch();
}

void ConnectionMachine::announceSwitch() {
    // The switch waits for the next step; say at once that it comes, and keep the searches
    // until then from covering it.
    report_.drop();
    report_.clearMemo(MemoPage::Program);
    report_.showProgress(false);
    report_.addLine(MemoPage::Program, QStringLiteral("Switching driver mode ..."));
    holdVerdict();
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
    if (updateLost_ && device_.state == KIV_CHECK_USB_CONN) {
        updateLost_ = false;
        report_.addLine(MemoPage::Program,
                        QStringLiteral("The controller is connected again and must be updated "
                                       "again before use"));
    }
}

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
    if (device_.action == KIV_TO_SWITCH_DRIVER)
        switchBackToVcp();
}

void ConnectionMachine::checkVcpConnection() {
    if (!steps_.checkConnection()) {
        bridgeGone();
        return;
    }
    keepWorkModeWanted();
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

void ConnectionMachine::checkUsbConnection() {
    if (!steps_.checkConnection()) {
        bridgeGone();
        return;
    }
    keepWorkModeWanted();
    switch (device_.action) {
    case KIV_TO_SWITCH_DRIVER:
        switchBackToVcp();
        break;
    case KIV_TO_UPDATE_FIRM:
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
    static_cast<void>(steps_.switchDriverMode(target));
    device_.state = KIV_CLOSE;
    device_.action = KIV_NONE;
    report_.enableButton(ProgramButton::Change, false);
    holdVerdict();
}

void ConnectionMachine::switchBackToVcp() {
    switchDriver(BridgeMode::Vcp);
    // "Change" waits for the bridge to come back from its reset: the search that finds it
    // enables it again.
    report_.enableButton(ProgramButton::FirmwareFile, true);
}

void ConnectionMachine::keepWorkModeWanted() {
    // Whatever was pressed meanwhile, the Control Mode page reconnects as it does when nothing
    // was: a store or nothing pending gives way to entering work mode.
    if (wantWork_ && (device_.action == KIV_NONE || device_.action == KIV_TO_SAVE_PARAM))
        device_.action = KIV_TO_WORK_MODE;
}

void ConnectionMachine::bridgeGone() {
    device_.state = KIV_CLOSE;
    // Said once on Control Mode, in place of whatever it said about the controller before.
    if (wantWork_ && absence_ != Absence::Gone) {
        absence_ = Absence::Gone;
        report_.clearMemo(MemoPage::Control);
        report_.addLine(MemoPage::Control, QStringLiteral("Device not found"));
    }
}

void ConnectionMachine::leaveForProgramMode() {
    device_.port.release();
    device_.state = KIV_CLOSE;
    device_.action = KIV_NONE;
    absence_ = Absence::None;
    setOnline(true);
}

void ConnectionMachine::enterWorkMode() {
    // A retry that meets the silence already reported shows nothing new.
    const bool quiet = absence_ == Absence::Silent;
    if (quiet)
        report_.holdLines();
    bool portOpened = false;
    const ControllerStatus status = steps_.enterWork(portOpened);
    if (ok(status)) {
        report_.release();
        absence_ = Absence::None;
        device_.action = KIV_NONE;
        device_.state = KIV_OPEN;
        setOnline(true);
        return;
    }
    // The port is there but the controller behind it does not answer.
    const bool silent = portOpened && status != ControllerStatus::LineLost;
    if (silent && quiet) {
        report_.drop();
        return;
    }
    report_.release();
    if (silent) {
        controllerSilent();
        return;
    }
    absence_ = Absence::None;
    report_.addLine(MemoPage::Control, QStringLiteral("Device not found"));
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
        lostConnection();
        return;
    }
    device_.action = KIV_NONE;
}

void ConnectionMachine::lostConnection() {
    // Work mode is entered afresh through a new port, so the old one is not left open.
    device_.port.release();
    device_.state = KIV_CHECK_USB_CONN;
    device_.action = KIV_TO_WORK_MODE;
    controllerSilent();
}

void ConnectionMachine::controllerSilent() {
    // Said once: the retries that follow keep quiet until it answers or its bridge goes.
    absence_ = Absence::Silent;
    setOnline(false);
    report_.addLine(MemoPage::Control, OfflineLine);
}

void ConnectionMachine::setOnline(bool online) {
    if (online == online_)
        return;
    online_ = online;
    report_.controllerOnline(online);
}

void ConnectionMachine::setSettings(const ControllerSettings& settings) {
    for (const ControllerParameter& param : CONFIG_WRITE_ORDER)
        device_.controller.settings.*param.field = settings.*param.field;
    settingsChanged_ = true;
}

void ConnectionMachine::resetFilterTime() {
    device_.controller.resetTime = true;
    settingsChanged_ = true;
}

void ConnectionMachine::updateFirmware() {
    report_.busy(true);
    report_.enableButton(ProgramButton::Change, false);
    report_.enableButton(ProgramButton::Write, false);
    report_.enableButton(ProgramButton::FirmwareFile, false);
    holdVerdict();
    updateLost_ = false;
    if (!steps_.openPort(MemoPage::Program, FRAMING_8E1)) {
        report_.busy(false);
        return;
    }
    const BootloaderClient& chip = device_.bootloader;
    FirmwareImage image;
    std::string error;
    if (!chip.chip) {
        report_.addLine(MemoPage::Program, DeviceSteps::unknownChipLine(static_cast<std::uint16_t>(
                                               chip.idHigh << 8 | chip.idLow)));
        steps_.finishUpdate(BootStatus::Refused);
    } else if (!chip.readImage(firmwarePath_, image, error)) {
        // The whole file is read and checked first, so a damaged file leaves the old firmware.
        report_.addLine(MemoPage::Program, QString::fromStdString(error));
        steps_.finishUpdate(BootStatus::Refused);
    } else if (const BootStatus erased = steps_.erase(); !ok(erased)) {
        updateLost_ = erased == BootStatus::LineLost;
        if (updateLost_)
            steps_.abandonUpdate();
        else
            steps_.restartIntoFirmware();
    } else {
        report_.addLine(MemoPage::Program, QStringLiteral("Update firmware"));
        report_.addLine(MemoPage::Program, QString());
        report_.appendToLastLine(MemoPage::Program, QStringLiteral("."));
        report_.progress(0, image.byteCount() * 2, {});
        report_.showProgress(true);
        const BootStatus written = steps_.writeAndVerify(image);
        updateLost_ = written == BootStatus::LineLost;
        report_.progressEnded(ok(written));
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
