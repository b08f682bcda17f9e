#include "cli/controller_session.h"

#include "bootloader/intel_hex_writer.h"
#include "bridge/bridge_ids.h"
#include "bridge/product_text.h"
#include "cli/config_report.h"
#include "controller/firmware_version.h"
#include "controller/kiv_params.h"

#include <QCryptographicHash>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>

namespace kiv::cli {

namespace {
using namespace std::chrono_literals;

// The bridge re-enumerates after its reset before anyone looks for it again.
constexpr auto ResetSettle = 1000ms;

// The parameter frames of the controller's firmware go at this rate only; it is also the
// bootloader's rate to fall back to.
constexpr std::int32_t FirmwareBaud = 38400;

// SHA-256 of the image as the flash holds it: from its first to its last byte, the gaps
// between blocks erased.
QByteArray placedImageSha256(const FirmwareImage& image) {
    std::uint32_t start = UINT32_MAX;
    std::uint32_t end = 0;
    for (const FlashBlock& block : image.blocks) {
        start = std::min(start, block.address);
        end = std::max(end, block.address + static_cast<std::uint32_t>(block.bytes.size()));
    }
    if (end <= start)
        return {};
    QByteArray flash(static_cast<qsizetype>(end - start), '\xFF');
    for (const FlashBlock& block : image.blocks)
        std::copy(block.bytes.begin(), block.bytes.end(), flash.begin() + (block.address - start));
    return QCryptographicHash::hash(flash, QCryptographicHash::Sha256).toHex();
}

// Writes `text` whole or not at all; the reason when it could not.
QString saveText(const QString& path, const std::string& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    qint64 written = 0;
    const auto size = static_cast<qint64>(text.size());
    while (written < size) {
        const qint64 n = file.write(text.data() + written, size - written);
        if (n <= 0) {
            const QString error = file.errorString();
            file.cancelWriting();
            return error;
        }
        written += n;
    }
    return file.commit() ? QString() : file.errorString();
}

// The fields a write sends that the controller reports back unchanged: the running-time
// counter moves on its own and the mode is never read.
bool comparable(std::int32_t TKiv_Prop::*field) {
    return field != &TKiv_Prop::Time && field != &TKiv_Prop::mode;
}

} // namespace

QString modeName(BridgeMode mode) {
    return mode == BridgeMode::Vcp ? QStringLiteral("VCP") : QStringLiteral("USBXpress");
}

ControllerSession::ControllerSession(Device& device, Console& console)
    : d_(device), console_(console) {}

ControllerSession::~ControllerSession() {
    d_.port.Release();
}

Exit ControllerSession::failed(Exit otherwise, const QString& reason) {
    d_.port.Release();
    std::uint32_t count = 0;
    if (d_.manufacturing().CP210x_GetNumDevices(count) != BRIDGE_SUCCESS || count != 1) {
        console_.error(QStringLiteral("the connection to the bridge was lost (%1)").arg(reason));
        return Exit::ConnectionLost;
    }
    console_.error(reason);
    return otherwise;
}

void ControllerSession::showIds() {
    for (const std::string& line : Bridge_Id_Lines(Read_Bridge_Ids(d_.manufacturing())))
        console_.memo(QString::fromStdString(line));
}

Exit ControllerSession::locate(bool needPort, bool switchToUsbXpress) {
    Cp210xManufacturing& library = d_.manufacturing();
    std::uint32_t count = 0;
    if (library.CP210x_GetNumDevices(count) != BRIDGE_SUCCESS || count < 1) {
        console_.memo(QStringLiteral("Device not found"));
        console_.error(QStringLiteral("no bridge found"));
        return Exit::NoDevice;
    }
    if (count > 1) {
        console_.memo(QStringLiteral("Found more that one device"));
        console_.memo(QStringLiteral("Remove all usb devices except for Tarvo controller!"));
        console_.error(
            QStringLiteral("%1 bridges attached; attach only the controller").arg(count));
        return Exit::NoDevice;
    }
    CP210x_PRODUCT_STRING product{};
    if (library.CP210x_GetProductString(0, product, CP210x_RETURN_DESCRIPTION) != BRIDGE_SUCCESS) {
        console_.memo(QStringLiteral("Prodact string read error"));
        console_.error(QStringLiteral("the bridge's product text cannot be read"));
        return Exit::NoDevice;
    }
    const std::string latin1 = productText(product);
    const QString text = QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
    if (text == QLatin1String(CP210X_TEXT_VCP)) {
        mode_ = BridgeMode::Vcp;
    } else if (text == QLatin1String(CP210X_TEXT_USBXPRESS)) {
        mode_ = BridgeMode::UsbXpress;
    } else {
        console_.error(QStringLiteral("unknown bridge \"%1\"").arg(text));
        return Exit::NoDevice;
    }
    showIds();
    if (!needPort || mode_ == BridgeMode::UsbXpress)
        return Exit::Ok;
    if (switchToUsbXpress)
        return switchMode(BridgeMode::UsbXpress);
    console_.error(QStringLiteral("the bridge is in VCP mode: run \"kiv_tarvo_cli mode usbxpress\" "
                                  "first, or add --auto"));
    return Exit::NoDevice;
}

Exit ControllerSession::switchMode(BridgeMode target) {
    d_.port.Release();
    Cp210xManufacturing& library = d_.manufacturing();
    MfgHandle handle = 0;
    const bool opened = library.CP210x_Open(0, handle) == BRIDGE_SUCCESS;
    const std::uint16_t productId =
        target == BridgeMode::Vcp ? CP210X_PID_VCP : CP210X_PID_USBXPRESS;
    // The texts say VID though the product ID is written: technicians know them so.
    const bool written = opened && library.CP210x_SetPid(handle, productId) == BRIDGE_SUCCESS;
    console_.memo(written ? QStringLiteral("Change VID status: succes")
                          : QStringLiteral("Change VID status: error"));
    console_.memo(QStringLiteral("Reset Chip"));
    if (opened) {
        library.CP210x_Reset(handle);
        d_.clock().sleep_for(ResetSettle);
        library.CP210x_Close(handle);
    }
    if (!written)
        return failed(Exit::WriteFailed, QStringLiteral("the bridge refused its new product ID"));
    const Exit found = locate(false, false);
    if (found != Exit::Ok)
        return found;
    if (mode_ != target)
        return failed(Exit::WriteFailed,
                      QStringLiteral("the bridge came back in %1 mode").arg(modeName(mode_)));
    return Exit::Ok;
}

Exit ControllerSession::openPort(std::uint16_t framing) {
    if (!d_.port.CP_Connect()) {
        console_.memo(QStringLiteral("Error connection"));
        return failed(Exit::NoDevice, QStringLiteral("no bridge in USBXpress mode"));
    }
    d_.port.CP_State = CP_BUSY;
    if (!ok(d_.port.Init_CP(framing))) {
        console_.memo(QStringLiteral("Error CP init"));
        return failed(Exit::NoDevice, QStringLiteral("the bridge's port cannot be set up"));
    }
    return Exit::Ok;
}

Exit ControllerSession::identify() {
    d_.port.BaudRate = bootloaderBaud_;
    if (const Exit opened = openPort(FRAMING_8E1); opened != Exit::Ok)
        return opened;
    const BootStatus header = d_.bootloader.Chip_Get_Header_At(bootloaderBaud_);
    if (d_.port.BaudRate != bootloaderBaud_)
        console_.memo(QStringLiteral("No answer at %1 baud, fell back to %2 baud")
                          .arg(bootloaderBaud_)
                          .arg(d_.port.BaudRate));
    if (!ok(header)) {
        console_.memo(QStringLiteral("Device is not Tarvo"));
        return failed(Exit::NotController,
                      QStringLiteral("the controller's bootloader did not answer"));
    }
    record_.chipId = static_cast<std::uint16_t>(d_.bootloader.PID_M << 8 | d_.bootloader.PID_L);
    record_.bootloaderVersion = d_.bootloader.Commands.version;
    console_.memo(QString());
    console_.memo(QStringLiteral("Conected"));
    std::array<std::uint8_t, FIRMWARE_VERSION_READ_BYTES> version{};
    if (!ok(d_.bootloader.Chip_Get_Memory(FIRMWARE_VERSION_ADDRESS, FIRMWARE_VERSION_READ_BYTES,
                                          version.data()))) {
        console_.memo(QStringLiteral("Read Mem fail"));
        return failed(Exit::NotController, QStringLiteral("the firmware version cannot be read"));
    }
    console_.memo(QStringLiteral("Read Mem OK"));
    identity_.name = QString::fromStdString(d_.bootloader.Chip_Name());
    identity_.chipId = static_cast<std::uint16_t>(d_.bootloader.PID_M << 8 | d_.bootloader.PID_L);
    identity_.major = version[1];
    identity_.minor = version[0];
    identity_.programmed = identity_.major != FIRMWARE_VERSION_ERASED;
    if (identity_.programmed)
        record_.firmwareBefore = QStringLiteral("%1.%2").arg(identity_.major).arg(identity_.minor);
    if (identity_.programmed) {
        console_.memo(
            QStringLiteral("Firmware version: %1.%2").arg(identity_.major).arg(identity_.minor));
    } else {
        console_.memo(
            QStringLiteral("WARNING The device is not programmed, or have a very old firmware"));
        console_.memo(QStringLiteral("For correct operation update the device firmware"));
        console_.memo(QStringLiteral(" "));
    }
    // The chip stays in its bootloader: an update erases it without a new handshake.
    d_.port.Release();
    return Exit::Ok;
}

void ControllerSession::restartIntoFirmware() {
    d_.bootloader.Chip_Disconnect();
    console_.memo(QStringLiteral("Chip disconnect"));
    d_.port.Release();
}

Exit ControllerSession::flash(const QString& hexPath) {
    FirmwareImage image;
    std::string error;
    // The whole file is checked against the chip's flash before anything is erased.
    if (!d_.bootloader.Chip_Read_Image(hexPath.toStdString(), image, error)) {
        console_.memo(QString::fromStdString(error));
        console_.error(QString::fromStdString(error));
        return Exit::BadFile;
    }
    if (const Exit opened = openPort(FRAMING_8E1); opened != Exit::Ok)
        return opened;
    if (!ok(d_.bootloader.Chip_Erase(true))) {
        console_.memo(QStringLiteral("Chip erase fail"));
        restartIntoFirmware();
        return failed(Exit::WriteFailed, QStringLiteral("the flash was not erased"));
    }
    console_.memo(QStringLiteral("Chip erase OK"));
    console_.memo(QStringLiteral("Update firmware"));
    const auto start = d_.clock().now();
    WriteEvents events;
    events.memo = [this](const std::string& line) { console_.memo(QString::fromStdString(line)); };
    events.progress = [this, start](std::size_t done, std::size_t total) {
        console_.progress(done, total, d_.clock().now() - start);
    };
    record_.imageSha256 = placedImageSha256(image);
    const bool verdict = ok(d_.bootloader.Chip_Write_Image(image, events));
    console_.endProgress();
    if (verdict)
        record_.bytesWritten = image.byteCount();
    if (verdict && !readFirmwareVersion(record_.firmwareAfter))
        console_.memo(QStringLiteral("Read Mem fail"));
    console_.memo(verdict ? QStringLiteral("Update firmware finish")
                          : QStringLiteral("Update firmware error"));
    restartIntoFirmware();
    if (!verdict)
        return failed(Exit::WriteFailed,
                      QStringLiteral("the firmware was not written and verified"));
    return Exit::Ok;
}

bool ControllerSession::readFirmwareVersion(QString& version) {
    std::array<std::uint8_t, FIRMWARE_VERSION_READ_BYTES> bytes{};
    if (!ok(d_.bootloader.Chip_Get_Memory(FIRMWARE_VERSION_ADDRESS, FIRMWARE_VERSION_READ_BYTES,
                                          bytes.data())))
        return false;
    version = bytes[1] == FIRMWARE_VERSION_ERASED
                  ? QString()
                  : QStringLiteral("%1.%2").arg(bytes[1]).arg(bytes[0]);
    return true;
}

Exit ControllerSession::readFlash(const QString& hexPath) {
    if (const Exit opened = openPort(FRAMING_8E1); opened != Exit::Ok)
        return opened;
    console_.memo(QStringLiteral("Read firmware"));
    const auto start = d_.clock().now();
    WriteEvents events;
    events.memo = [this](const std::string& line) { console_.memo(QString::fromStdString(line)); };
    events.progress = [this, start](std::size_t done, std::size_t total) {
        console_.progress(done, total, d_.clock().now() - start);
    };
    std::vector<std::uint8_t> flash;
    const bool verdict = ok(d_.bootloader.Chip_Read_Flash(flash, events));
    console_.endProgress();
    restartIntoFirmware();
    if (!verdict)
        return failed(Exit::WriteFailed, QStringLiteral("the flash was not read back twice alike"));
    const QString problem =
        saveText(hexPath, formatIntelHex(d_.bootloader.Chip_Flash_Range().start, flash));
    if (!problem.isEmpty()) {
        console_.error(QStringLiteral("%1: %2").arg(hexPath, problem));
        return Exit::BadFile;
    }
    console_.memo(QStringLiteral("Read firmware finish"));
    return Exit::Ok;
}

Exit ControllerSession::enterWork() {
    console_.memo(QStringLiteral("Searching Controller"));
    console_.memo(QStringLiteral("..."));
    d_.port.BaudRate = FirmwareBaud;
    if (const Exit opened = openPort(FRAMING_8N1); opened != Exit::Ok)
        return opened;
    d_.bootloader.Chip_Disconnect();
    if (!ok(d_.controller.GetConfigIO())) {
        console_.memo(QStringLiteral("Error reading config"));
        return failed(Exit::NotController, QStringLiteral("the controller did not answer"));
    }
    console_.memo(QStringLiteral("Firmware version: %1.%2")
                      .arg(d_.controller.Prop.FirmW / 256)
                      .arg(d_.controller.Prop.FirmW % 256));
    record_.firmwareBefore = record_.firmwareAfter = QStringLiteral("%1.%2")
                                                         .arg(d_.controller.Prop.FirmW / 256)
                                                         .arg(d_.controller.Prop.FirmW % 256);
    d_.port.CP_State = CP_ENABLED;
    return Exit::Ok;
}

Exit ControllerSession::writeConfig(const TKiv_Prop& prop) {
    d_.controller.Prop = prop;
    d_.port.CP_State = CP_BUSY;
    if (!ok(d_.controller.SetConfigIO())) {
        console_.memo(QStringLiteral("Error load config from file"));
        return failed(Exit::WriteFailed, QStringLiteral("the configuration was not written"));
    }
    console_.memo(QStringLiteral("Load config from file OK"));
    if (!ok(d_.controller.GetConfigIO())) {
        console_.memo(QStringLiteral("Error read config"));
        return failed(Exit::WriteFailed, QStringLiteral("the configuration was not read back"));
    }
    console_.memo(QStringLiteral("read config OK"));
    d_.port.CP_State = CP_ENABLED;
    for (const TKiv_Param& entry : Config_Write_Order) {
        if (!comparable(entry.Field))
            continue;
        // Values travel as their low 16 bits.
        const std::int32_t sent = prop.*entry.Field & 0xFFFF;
        const std::int32_t read = d_.controller.Prop.*entry.Field & 0xFFFF;
        if (sent != read)
            return failed(Exit::WriteFailed, QStringLiteral("%1 reads back as %2 instead of %3")
                                                 .arg(QString::fromLatin1(Field_Name(entry.Field)))
                                                 .arg(read)
                                                 .arg(sent));
    }
    return Exit::Ok;
}

Exit ControllerSession::store() {
    d_.port.CP_State = CP_BUSY;
    std::int32_t confirmation = 0;
    if (!ok(d_.controller.GetParam(Param_Store_Config, confirmation))) {
        console_.memo(QStringLiteral("Error save config to controller"));
        return failed(Exit::WriteFailed,
                      QStringLiteral("the controller did not confirm the store"));
    }
    console_.memo(QStringLiteral("Save config to controller OK"));
    d_.port.CP_State = CP_ENABLED;
    return Exit::Ok;
}

} // namespace kiv::cli
