/*
 * Runs one command of the command line against one controller and keeps a record of it. run stamps
 * the record and times dispatch, which matches the words against fixed shapes and calls one
 * handler. Handlers that take a file check it, or the place to save it, before session_ touches
 * the device; then they locate the bridge, bring the controller into the state the command needs
 * and do the work. The first step that does not return Exit::Ok ends the command with that status.
 */
#include "cli/unit_commands.h"

#include "bootloader/intel_hex.h"
#include "cli/config_report.h"
#include "controller/config_file.h"
#include "controller/config_limits.h"
#include "controller/file_save.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>

namespace kiv::cli {

namespace {

// A nullptr in the shape accepts any word, and the counts must agree: {"read", nullptr} matches
// "read x.bin" but neither "read" alone nor "read x.bin y". The size check also keeps words[i] in
// range.
bool is(const QStringList& words, std::initializer_list<const char*> shape) {
    if (words.size() != static_cast<qsizetype>(shape.size()))
        return false;
    qsizetype i = 0;
    for (const char* word : shape) {
        if (word != nullptr && words[i] != QLatin1String(word))
            return false;
        ++i;
    }
    return true;
}

// The identifier as a part of a file name: a tty path loses its /dev/ and its slashes.
QString fileSafe(QString id) {
    if (id.startsWith(QLatin1String("/dev/")))
        id.remove(0, 5);
    // A slash left after the prefix would name a folder, so it becomes a hyphen:
    // "/dev/serial/by-id/x" gives "serial-by-id-x".
    for (QChar& c : id)
        if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('_'))
            c = QLatin1Char('-');
    return id;
}

QString identityJson(const ControllerSession& session) {
    const ChipIdentity& chip = session.identity();
    // The version brings its own quotes and null has none, so the placeholder in the template
    // stays bare. The chip ID is padded to four hex digits: 0x2A prints as "0x002a".
    return QStringLiteral("{\n  \"bridge_mode\": \"%1\",\n  \"chip\": \"%2\",\n"
                          "  \"chip_id\": \"0x%3\",\n  \"programmed\": %4,\n"
                          "  \"firmware\": %5\n}")
        .arg(modeName(session.mode()), chip.name)
        .arg(chip.chipId, 4, 16, QLatin1Char('0'))
        .arg(chip.programmed ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(chip.programmed ? QStringLiteral("\"%1.%2\"").arg(chip.major).arg(chip.minor)
                             : QStringLiteral("null"));
}

QString identityText(const ControllerSession& session) {
    const ChipIdentity& chip = session.identity();
    return QStringLiteral("Bridge mode: %1\nChip: %2 (ID 0x%3)\nFirmware: %4")
        .arg(modeName(session.mode()), chip.name)
        .arg(chip.chipId, 4, 16, QLatin1Char('0'))
        .arg(chip.programmed ? QStringLiteral("%1.%2").arg(chip.major).arg(chip.minor)
                             : QStringLiteral("not programmed"));
}

// Only a regular file can hold an image or a record: a pipe would never end.
std::optional<QString> notAFile(const std::filesystem::path& path) {
    // The overload with an error code does not throw; a lookup that fails, for example in a folder
    // without search permission, is reported as a missing file.
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return QStringLiteral("%1: no such file").arg(shownName(path));
    if (const auto kind = notARegularFile(path))
        return QStringLiteral("%1: %2").arg(shownName(path), *kind);
    return std::nullopt;
}

// A save is refused before the controller is touched, not after minutes of reading it.
std::optional<QString> cannotSave(const std::filesystem::path& path) {
    if (const auto refusal = saveRefusal(path))
        return QStringLiteral("%1: %2; nothing was read or written").arg(shownName(path), *refusal);
    return std::nullopt;
}

QString fileProblem(const QString& path, const ConfigFileResult& result) {
    switch (result.status) {
    case ConfigFileStatus::TooShort:
        return QStringLiteral("%1: shorter than one configuration record (%2 bytes)")
            .arg(path)
            .arg(SETTINGS_SIZE);
    default:
        return QStringLiteral("%1: %2").arg(path, result.error);
    }
}

} // namespace

// These shapes must stay the same as those in dispatch: a command listed only here would pass this
// check and then make run return nothing.
bool isKnownCommand(const QStringList& w) {
    return is(w, {"identify"}) || is(w, {"flash", nullptr}) || is(w, {"read", nullptr}) ||
           is(w, {"config", "get"}) || is(w, {"config", "save", nullptr}) ||
           is(w, {"config", "load", nullptr}) || is(w, {"store"}) || is(w, {"mode", "vcp"}) ||
           is(w, {"mode", "usbxpress"});
}

QString pathForBridge(const QString& path, const QString& bridgeId, bool ownFile) {
    if (bridgeId.isEmpty())
        return path;
    const QString safe = fileSafe(bridgeId);
    // The placeholder is replaced even when ownFile is false, so a command that reads a file can
    // pick a different one for each bridge.
    if (path.contains(QLatin1String("{id}")))
        return QString(path).replace(QLatin1String("{id}"), safe);
    if (!ownFile)
        return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    // Only the last suffix is split off, and the 1 is its dot: for "/dev/ttyUSB0", "dump.bin"
    // becomes "dump-ttyUSB0.bin", "a.tar.gz" becomes "a.tar-ttyUSB0.gz" and "dump" becomes
    // "dump-ttyUSB0".
    const QString stem = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    return suffix.isEmpty() ? stem + QLatin1Char('-') + safe
                            : stem + QLatin1Char('-') + safe + QLatin1Char('.') + suffix;
}

// The request, the console and the device's controller are held by reference and must outlive this
// object. controller_ is the controller of the same device that session_ was given, which is why
// the config commands can read its settings once work has succeeded.
UnitCommands::UnitCommands(const Request& request, Device& device, Console& console,
                           QString bridgeId)
    : request_(request), console_(console), session_(device, console),
      controller_(device.controller), bridgeId_(std::move(bridgeId)) {
    session_.setBootloaderBaud(request.baud);
}

std::optional<Exit> UnitCommands::run() {
    UnitRecord& record = session_.record();
    record.started = QDateTime::currentDateTimeUtc();
    record.bridge = bridgeId_;
    record.command = request_.words.join(QLatin1Char(' '));
    // Durations come from the steady clock, because setting the system time during a command would
    // distort a difference of wall-clock times.
    const auto start = std::chrono::steady_clock::now();
    const std::optional<Exit> outcome = dispatch();
    record.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Without a matching command the record's exit keeps its default Ok, so the empty return value
    // alone tells the caller that nothing ran.
    if (outcome)
        record.exit = *outcome;
    return outcome;
}

std::optional<Exit> UnitCommands::dispatch() {
    const QStringList& w = request_.words;
    if (is(w, {"identify"}))
        return identify();
    // Flashing and loading only read their file, so they pass false and bridges can share one.
    // Reading and saving pass the request's `all`, so that each bridge writes a file of its own
    // instead of overwriting another's.
    if (is(w, {"flash", nullptr}))
        return flash(fileName(1, false));
    if (is(w, {"read", nullptr}))
        return readFlash(fileName(1, request_.all));
    if (is(w, {"config", "get"}))
        return configGet();
    if (is(w, {"config", "save", nullptr}))
        return configSave(fileName(2, request_.all));
    if (is(w, {"config", "load", nullptr}))
        return configLoad(fileName(2, false));
    if (is(w, {"store"}))
        return store();
    if (is(w, {"mode", "vcp"}))
        return mode(BridgeMode::Vcp);
    if (is(w, {"mode", "usbxpress"}))
        return mode(BridgeMode::UsbXpress);
    return std::nullopt;
}

Exit UnitCommands::identify() {
    if (const Exit e = session_.locate(true, request_.autoSwitch); e != Exit::Ok)
        return e;
    if (const Exit e = session_.identify(); e != Exit::Ok)
        return e;
    // Reached only after both steps succeeded, so standard results never contain a partly known
    // identity.
    console_.result(request_.json ? identityJson(session_) : identityText(session_));
    return Exit::Ok;
}

// The index must lie within words, which the shapes in dispatch ensure.
std::filesystem::path UnitCommands::fileName(qsizetype index, bool ownFile) const {
    const QString& text = request_.words[index];
    // When no raw bytes exist for this word, the encoded text takes their place, and the
    // comparison below then holds by construction.
    const QByteArray raw =
        index < request_.rawWords.size() ? request_.rawWords[index] : QFile::encodeName(text);
    // Text that does not encode back to the given bytes has lost some of them, as with a stray
    // 0xFF in a UTF-8 name. The bytes are then used unchanged: no bridge part is added and "{id}"
    // stays literal.
    if (QFile::encodeName(text) != raw)
        return std::filesystem::path(raw.toStdString());
    return std::filesystem::path(
        QFile::encodeName(pathForBridge(text, bridgeId_, ownFile)).toStdString());
}

Exit UnitCommands::flash(const std::filesystem::path& path) {
    // The whole file is read and checked before the device is touched.
    if (const auto problem = notAFile(path)) {
        console_.error(*problem);
        return Exit::BadFile;
    }
    const HexReadResult hex = readIntelHexFile(path.string());
    if (!hex.ok()) {
        const QString error = QStringLiteral("Firmware file error: %1")
                                  .arg(QString::fromStdString(describeHexError(hex.error)));
        console_.memo(error);
        console_.error(error);
        return Exit::BadFile;
    }
    if (const Exit e = session_.locate(true, request_.autoSwitch); e != Exit::Ok)
        return e;
    if (const Exit e = session_.identify(); e != Exit::Ok)
        return e;
    // The image may be dereferenced because a failed parse has already returned above.
    return session_.flash(*hex.image);
}

Exit UnitCommands::readFlash(const std::filesystem::path& path) {
    if (const auto problem = cannotSave(path)) {
        console_.error(*problem);
        return Exit::BadFile;
    }
    if (const Exit e = session_.locate(true, request_.autoSwitch); e != Exit::Ok)
        return e;
    if (const Exit e = session_.identify(); e != Exit::Ok)
        return e;
    return session_.readFlash(path);
}

// Shared start of the config and store commands. The settings in controller_ may be used only
// after this has returned Ok.
Exit UnitCommands::work() {
    if (const Exit e = session_.locate(true, request_.autoSwitch); e != Exit::Ok)
        return e;
    return session_.enterWork();
}

Exit UnitCommands::configGet() {
    if (const Exit e = work(); e != Exit::Ok)
        return e;
    console_.result(request_.json ? configJson(controller_.settings)
                                  : configTable(controller_.settings));
    return Exit::Ok;
}

Exit UnitCommands::configSave(const std::filesystem::path& path) {
    // Asked before work, so a refused path costs no contact with the bridge; the save itself can
    // still fail later and is checked separately.
    if (const auto problem = cannotSave(path)) {
        console_.error(*problem);
        return Exit::BadFile;
    }
    if (const Exit e = work(); e != Exit::Ok)
        return e;
    const ConfigFileResult saved = saveConfigFile(path, controller_.settings);
    if (!saved.ok()) {
        console_.error(fileProblem(shownName(path), saved));
        return Exit::BadFile;
    }
    console_.memo(QStringLiteral("Save current config to file OK"));
    return Exit::Ok;
}

Exit UnitCommands::configLoad(const std::filesystem::path& path) {
    // Read first: a damaged file must not leave the controller half written.
    if (const auto problem = notAFile(path)) {
        console_.error(*problem);
        return Exit::BadFile;
    }
    // The file is loaded into a local copy, so a file that is refused leaves the settings held by
    // controller_ as they were.
    ControllerSettings prop;
    const ConfigFileResult loaded = loadConfigFile(path, prop);
    if (!loaded.ok()) {
        console_.error(fileProblem(shownName(path), loaded));
        return Exit::BadFile;
    }
    // 132 bytes of anything read as a record; one the window could not have set is refused.
    if (const auto beyond = firstSettingOutOfRange(prop); beyond && !request_.force) {
        // --force skips only this range check; a file that is too short or cannot be read has
        // already been refused. The values fill %3 to %5 in call order: the value found, then the
        // lowest and highest allowed.
        console_.error(QStringLiteral("%1: %2 is %3, the Control Mode page sets %4 to %5 "
                                      "(--force loads it anyway)")
                           .arg(shownName(path), QString::fromLatin1(fieldName(beyond->field)))
                           .arg(beyond->value)
                           .arg(beyond->low)
                           .arg(beyond->high));
        return Exit::BadFile;
    }
    if (const Exit e = work(); e != Exit::Ok)
        return e;
    return session_.writeConfig(prop);
}

Exit UnitCommands::store() {
    if (const Exit e = work(); e != Exit::Ok)
        return e;
    return session_.store();
}

Exit UnitCommands::mode(BridgeMode target) {
    // Unlike the other commands, this one does not pass on the automatic switch option, since the
    // change of mode is made explicitly below.
    if (const Exit e = session_.locate(false, false); e != Exit::Ok)
        return e;
    // A bridge already in the target mode counts as success and is not switched again, so the
    // command can be repeated freely.
    if (session_.mode() == target) {
        console_.result(QStringLiteral("Bridge mode: %1 (unchanged)").arg(modeName(target)));
        return Exit::Ok;
    }
    if (const Exit e = session_.switchMode(target); e != Exit::Ok)
        return e;
    console_.result(QStringLiteral("Bridge mode: %1").arg(modeName(target)));
    return Exit::Ok;
}

} // namespace kiv::cli
