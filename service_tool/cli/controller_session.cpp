/*
 * Carries out the work on one controller as separate steps and turns each outcome into memo lines,
 * an error text and an exit status. The bridge is located first; then either identify() leads on
 * to flash() or readFlash() in the bootloader, or enterWork() leads on to writeConfig() and
 * store() in the running firmware. The steps share the device with its port and the unit record,
 * which they fill as they learn things. Failures of the device side end in failed(), which closes
 * the port and decides whether the bridge itself has gone.
 */
#include "cli/controller_session.h"

#include "bootloader/intel_hex_writer.h"
#include "bridge/product_text.h"
#include "cli/config_report.h"
#include "controller/controller_parameters.h"
#include "controller/file_save.h"
#include "controller/firmware_version.h"

#include <QCryptographicHash>
#include <QFile>

#include <array>
#include <string>

namespace kiv::cli {

namespace {

// The fields a write sends that the controller reports back unchanged: the running-time
// counter moves on its own and the mode is never read.
bool comparable(std::int32_t ControllerSettings::*field) {
    return field != &ControllerSettings::Time && field != &ControllerSettings::mode;
}

} // namespace

QString shownName(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

QString modeName(BridgeMode mode) {
    return mode == BridgeMode::Vcp ? QStringLiteral("VCP") : QStringLiteral("USBXpress");
}

// Members are initialised in the order the header declares them, so report_ must stay declared
// ahead of steps_, which is built from it.
ControllerSession::ControllerSession(Device& device, Console& console)
    : d_(device), console_(console), report_(console), steps_(device, report_) {}

// Steps that succeed may leave the port open for the next one, so it is closed here at the latest.
// failed() may have released it already, so release() has to bear a second call.
ControllerSession::~ControllerSession() {
    d_.port.release();
}

// The returned status can differ from `otherwise`, so callers must return this result and not
// their own. A WriteFailed becomes ConnectionLost when the library cannot count the bridges or
// counts anything but one. When the caller already knows the line is lost, the library is not
// asked at all.
Exit ControllerSession::failed(Exit otherwise, const QString& reason) {
    d_.port.release();
    std::uint32_t count = 0;
    if (otherwise == Exit::ConnectionLost ||
        d_.manufacturing().CP210x_GetNumDevices(count) != BRIDGE_SUCCESS || count != 1) {
        console_.error(QStringLiteral("the connection to the bridge was lost (%1)").arg(reason));
        return Exit::ConnectionLost;
    }
    console_.error(reason);
    return otherwise;
}

// mode_ is set only when exactly one known bridge was found; on the other paths it keeps its
// earlier value. With `needPort` false either mode is fine and the result is Ok, which
// switchMode() depends on.
Exit ControllerSession::locate(bool needPort, bool switchToUsbXpress) {
    switch (steps_.search()) {
    case SearchResult::Nothing: {
        Cp210xManufacturing& library = d_.manufacturing();
        std::uint32_t count = 0;
        // The search gives the same answer for no bridge and for one whose product text it does
        // not know. Counting again tells them apart: a count of one goes on to read the text, so
        // the error can quote it.
        if (library.CP210x_GetNumDevices(count) != BRIDGE_SUCCESS || count != 1) {
            console_.memo(QStringLiteral("Device not found"));
            console_.error(QStringLiteral("no bridge found"));
            return Exit::NoDevice;
        }
        CP210x_PRODUCT_STRING product{};
        if (library.CP210x_GetProductString(0, product, CP210x_RETURN_DESCRIPTION) !=
            BRIDGE_SUCCESS) {
            console_.memo(QStringLiteral("Prodact string read error"));
            console_.error(QStringLiteral("the bridge's product text cannot be read"));
            return Exit::NoDevice;
        }
        const std::string text = productText(product);
        // The length is passed along, so a zero byte inside the text does not cut it short, and
        // Latin-1 gives each byte a character.
        console_.error(
            QStringLiteral("unknown bridge \"%1\"")
                .arg(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()))));
        return Exit::NoDevice;
    }
    case SearchResult::Several: {
        std::uint32_t count = 0;
        static_cast<void>(d_.manufacturing().CP210x_GetNumDevices(count));
        console_.memo(QStringLiteral("Found more that one device"));
        console_.memo(QStringLiteral("Remove all usb devices except for Tarvo controller!"));
        console_.error(
            QStringLiteral("%1 bridges attached; attach only the controller").arg(count));
        return Exit::NoDevice;
    }
    case SearchResult::Vcp:
        mode_ = BridgeMode::Vcp;
        break;
    case SearchResult::UsbXpress:
        mode_ = BridgeMode::UsbXpress;
        break;
    }
    // Past this test there is only a bridge in VCP mode whose port is needed: it is switched when
    // the caller allows that, else refused with a hint.
    if (!needPort || mode_ == BridgeMode::UsbXpress)
        return Exit::Ok;
    if (switchToUsbXpress)
        return switchMode(BridgeMode::UsbXpress);
    console_.error(QStringLiteral("the bridge is in VCP mode: run \"kiv_tarvo_cli mode usbxpress\" "
                                  "first, or add --auto"));
    return Exit::NoDevice;
}

Exit ControllerSession::switchMode(BridgeMode target) {
    if (!steps_.switchDriverMode(target))
        return failed(Exit::WriteFailed, QStringLiteral("the bridge refused its new product ID"));
    // Both arguments are false so that locate() only looks. Asking it to switch as well could
    // bring control back here while a switch is still under way.
    const Exit found = locate(false, false);
    if (found != Exit::Ok)
        return found;
    // Being found again is not enough: a bridge that still reports its old mode did not take the
    // new product ID, and that counts as a failed write.
    if (mode_ != target)
        return failed(Exit::WriteFailed,
                      QStringLiteral("the bridge came back in %1 mode").arg(modeName(mode_)));
    return Exit::Ok;
}

Exit ControllerSession::openPort(std::uint16_t framing) {
    if (!steps_.openPort(MemoPage::Program, framing))
        return failed(Exit::NoDevice, QStringLiteral("no bridge in USBXpress mode"));
    return Exit::Ok;
}

Exit ControllerSession::identify() {
    kiv::ChipIdentity chip;
    const BootStatus status = steps_.identify(chip, bootloaderBaud_);
    // Recorded before any status is judged, so a unit that fails further on still has its chip and
    // bootloader version in the report.
    if (chip.chipId != 0) {
        record_.chipId = chip.chipId;
        record_.bootloaderVersion = chip.bootloaderVersion;
    }
    // Tested ahead of the status, so that a port that never opened is reported as a missing bridge
    // and not as a silent controller.
    if (!chip.portOpened)
        return failed(Exit::NoDevice, QStringLiteral("no bridge in USBXpress mode"));
    if (status == BootStatus::LineLost)
        return failed(Exit::ConnectionLost, QStringLiteral("the port reported an I/O error"));
    // A chip ID other than zero means the bootloader did answer and only the version read went
    // wrong, hence the two texts.
    if (!ok(status))
        return failed(Exit::NotController,
                      chip.chipId != 0
                          ? QStringLiteral("the firmware version cannot be read")
                          : QStringLiteral("the controller's bootloader did not answer"));
    if (!d_.bootloader.chip) {
        // Without the table's flash layout nothing may be written or read.
        const QString line = DeviceSteps::unknownChipLine(chip.chipId);
        console_.memo(line);
        // The restart has to come before failed(), which closes the port.
        steps_.restartIntoFirmware();
        return failed(Exit::NotController, line);
    }
    identity_.name = QString::fromStdString(d_.bootloader.chipName());
    identity_.chipId = chip.chipId;
    identity_.major = chip.major;
    identity_.minor = chip.minor;
    identity_.programmed = chip.programmed;
    // A chip without firmware has no version, so the record's field is left as it was.
    if (identity_.programmed)
        record_.firmwareBefore = QStringLiteral("%1.%2").arg(identity_.major).arg(identity_.minor);
    return Exit::Ok;
}

// The order protects the old firmware: the image is placed against the chip's flash range before
// anything is erased, so a file that does not fit costs nothing but a restart. From the erase on,
// the old firmware cannot be brought back, and the record has to say how far the new one got.
Exit ControllerSession::flash(const HexImage& hex) {
    const BootloaderClient& chip = d_.bootloader;
    ImagePlacement placed = placeFirmwareImage(hex, chip.flashRange());
    if (!placed.image) {
        const QString error =
            QStringLiteral("Firmware file error: %1").arg(QString::fromStdString(placed.error));
        // Reported without failed(), since a bad file says nothing about the bridge: the status
        // stays BadFile and the port is left to the destructor.
        console_.memo(error);
        steps_.restartIntoFirmware();
        console_.error(error);
        return Exit::BadFile;
    }
    // openPort() has already printed its error through failed(), so its status is passed up
    // unchanged.
    if (const Exit opened = openPort(FRAMING_8E1); opened != Exit::Ok)
        return opened;
    if (const BootStatus erased = steps_.erase(); !ok(erased)) {
        steps_.restartIntoFirmware();
        return failed(erased == BootStatus::LineLost ? Exit::ConnectionLost : Exit::WriteFailed,
                      QStringLiteral("the flash was not erased"));
    }
    console_.memo(QStringLiteral("Update firmware"));
    // The hash is taken from the file's image and not from the placed one, so the padding bytes
    // recorded next are not part of it.
    record_.imageSha256 =
        QCryptographicHash::hash(binaryImage(hex), QCryptographicHash::Sha256).toHex();
    record_.paddingBytes = placed.image->paddingBytes;
    // The byte count goes straight into the record, which therefore holds what was written even
    // when the write breaks off.
    const BootStatus written = steps_.writeAndVerify(*placed.image, &record_.bytesWritten);
    console_.endProgress();
    // Erased, and not written and verified whole: the old firmware is gone, the new not there.
    record_.flashInvalid = !ok(written);
    // The version is read with a bootloader command, so this must happen before finishUpdate()
    // ends the bootloader phase. A failed read gives only a memo line; the update itself still
    // counts as done.
    if (ok(written) && !readFirmwareVersion(record_.firmwareAfter))
        console_.memo(QStringLiteral("Read Mem fail"));
    steps_.finishUpdate(ok(written));
    const QString left =
        QStringLiteral("; the unit holds no valid firmware and must be flashed again");
    if (written == BootStatus::LineLost)
        return failed(Exit::ConnectionLost,
                      QStringLiteral("the port reported an I/O error") + left);
    if (!ok(written))
        return failed(Exit::WriteFailed,
                      QStringLiteral("the firmware was not written and verified") + left);
    return Exit::Ok;
}

// The minor part lies first in flash: bytes 5, 1 give "1.5". Erased flash is recognised by the
// major byte alone. When the read fails, `version` is not touched.
bool ControllerSession::readFirmwareVersion(QString& version) {
    std::array<std::uint8_t, FIRMWARE_VERSION_READ_BYTES> bytes{};
    if (!ok(d_.bootloader.getMemory(FIRMWARE_VERSION_ADDRESS, FIRMWARE_VERSION_READ_BYTES,
                                    bytes.data())))
        return false;
    version = bytes[1] == FIRMWARE_VERSION_ERASED
                  ? QString()
                  : QStringLiteral("%1.%2").arg(bytes[1]).arg(bytes[0]);
    return true;
}

Exit ControllerSession::readFlash(const std::filesystem::path& hexPath) {
    if (const Exit opened = openPort(FRAMING_8E1); opened != Exit::Ok)
        return opened;
    console_.memo(QStringLiteral("Read firmware"));
    const auto start = d_.clock().now();
    WriteEvents events;
    events.memo = [this](const std::string& line) { console_.memo(QString::fromStdString(line)); };
    // `start` is captured by value and the time is worked out at each call, so the bar gets the
    // time elapsed since reading began.
    events.progress = [this, start](std::size_t done, std::size_t total) {
        console_.progress(done, total, d_.clock().now() - start);
    };
    std::vector<std::uint8_t> flash;
    const BootStatus read = d_.bootloader.readFlash(flash, events);
    console_.endProgress();
    // Done before the result is looked at, so the chip is sent back to its firmware after a failed
    // read too.
    steps_.restartIntoFirmware();
    if (read == BootStatus::LineLost)
        return failed(Exit::ConnectionLost, QStringLiteral("the port reported an I/O error"));
    if (!ok(read))
        return failed(Exit::WriteFailed, QStringLiteral("the flash was not read back twice alike"));
    // The file is written only after both readings agreed. The flash start address goes in, so the
    // hex records carry the chip's own addresses and not offsets from zero. An empty string means
    // the save succeeded.
    const QString problem =
        saveWhole(hexPath, formatIntelHex(d_.bootloader.flashRange().start, flash));
    if (!problem.isEmpty()) {
        console_.error(QStringLiteral("%1: %2").arg(shownName(hexPath), problem));
        return Exit::BadFile;
    }
    console_.memo(QStringLiteral("Read firmware finish"));
    return Exit::Ok;
}

Exit ControllerSession::enterWork() {
    bool portOpened = false;
    const ControllerStatus status = steps_.enterWork(portOpened);
    if (!portOpened)
        return failed(Exit::NoDevice, QStringLiteral("no bridge in USBXpress mode"));
    if (status == ControllerStatus::LineLost)
        return failed(Exit::ConnectionLost, QStringLiteral("the port reported an I/O error"));
    if (!ok(status))
        return failed(Exit::NotController, QStringLiteral("the controller did not answer"));
    const ControllerSettings& prop = d_.controller.settings;
    // Configuration work does not replace the firmware, so the version before and after is the
    // same. It is split as in the settings table: 261 becomes "1.5".
    record_.firmwareBefore = record_.firmwareAfter =
        QStringLiteral("%1.%2").arg(prop.FirmW / 256).arg(prop.FirmW % 256);
    return Exit::Ok;
}

// `prop` must not refer to the client's own settings. Those are overwritten by the read-back, and
// `prop` is the reference they are compared with; if both were one record, every comparison would
// succeed.
Exit ControllerSession::writeConfig(const ControllerSettings& prop) {
    ControllerClient& controller = d_.controller;
    controller.settings = prop;
    // The port is marked busy for the write and the read-back together, and enabled again once
    // both are through. The failure paths release the port instead.
    d_.port.state = CP_BUSY;
    if (const ControllerStatus status = controller.writeConfiguration(); !ok(status)) {
        console_.memo(QStringLiteral("Error load config from file"));
        return failed(status == ControllerStatus::LineLost ? Exit::ConnectionLost
                                                           : Exit::WriteFailed,
                      QStringLiteral("the configuration was not written"));
    }
    console_.memo(QStringLiteral("Load config from file OK"));
    if (const ControllerStatus status = controller.readConfiguration(); !ok(status)) {
        console_.memo(QStringLiteral("Error read config"));
        return failed(status == ControllerStatus::LineLost ? Exit::ConnectionLost
                                                           : Exit::WriteFailed,
                      QStringLiteral("the configuration was not read back"));
    }
    console_.memo(QStringLiteral("read config OK"));
    d_.port.state = CP_ENABLED;
    // Walks the write list, so only fields that were sent are compared. The first difference ends
    // the step and is named in the error.
    for (const ControllerParameter& entry : CONFIG_WRITE_ORDER) {
        if (!comparable(entry.field))
            continue;
        // Values travel as their low 16 bits.
        const std::int32_t sent = prop.*entry.field & 0xFFFF;
        // Masked like the sent value, because sign may be lost on the way: -5 sent is 65531, and
        // it matches whether the client holds -5 or 65531 afterwards.
        const std::int32_t read = controller.settings.*entry.field & 0xFFFF;
        if (sent != read)
            return failed(Exit::WriteFailed, QStringLiteral("%1 reads back as %2 instead of %3")
                                                 .arg(QString::fromLatin1(fieldName(entry.field)))
                                                 .arg(read)
                                                 .arg(sent));
    }
    return Exit::Ok;
}

// Nothing is read back here; success rests on the controller's confirmation alone.
Exit ControllerSession::store() {
    if (const ControllerStatus status = steps_.store(); !ok(status))
        return failed(status == ControllerStatus::LineLost ? Exit::ConnectionLost
                                                           : Exit::WriteFailed,
                      QStringLiteral("the controller did not confirm the store"));
    return Exit::Ok;
}

} // namespace kiv::cli
