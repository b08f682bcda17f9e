#include "cli/kiv_cli.h"

#include "cli/config_report.h"
#include "cli/controller_session.h"
#include "controller/config_file.h"

#include <QFile>

#include <optional>

namespace kiv::cli {

namespace {

struct Request {
    QStringList words; // the command and its arguments
    bool json = false;
    bool quiet = false;
    bool autoSwitch = false;
    bool help = false;
};

// Options may stand anywhere; "--" ends them.
std::optional<Request> parse(const QStringList& arguments, QString& problem) {
    Request request;
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) ||
            argument == QLatin1String("-")) {
            request.words << argument;
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--json")) {
            request.json = true;
        } else if (argument == QLatin1String("--quiet") || argument == QLatin1String("-q")) {
            request.quiet = true;
        } else if (argument == QLatin1String("--auto")) {
            request.autoSwitch = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            request.help = true;
        } else {
            problem = QStringLiteral("unknown option %1").arg(argument);
            return std::nullopt;
        }
    }
    return request;
}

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

QString identityJson(const ControllerSession& session) {
    const ChipIdentity& chip = session.identity();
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

QString fileProblem(const QString& path, const TConfigFileResult& result) {
    switch (result.Status) {
    case TConfigFileStatus::TooShort:
        return QStringLiteral("%1: shorter than one configuration record (%2 bytes)")
            .arg(path)
            .arg(Kiv_Prop_Size);
    default:
        return QStringLiteral("%1: %2").arg(path, result.Error);
    }
}

class Commands {
public:
    Commands(const Request& request, Device& device, Console& console)
        : request_(request), console_(console), session_(device, console),
          controller_(device.controller) {}

    std::optional<Exit> run() {
        const QStringList& w = request_.words;
        if (is(w, {"identify"}))
            return identify();
        if (is(w, {"flash", nullptr}))
            return flash(w[1]);
        if (is(w, {"config", "get"}))
            return configGet();
        if (is(w, {"config", "save", nullptr}))
            return configSave(w[2]);
        if (is(w, {"config", "load", nullptr}))
            return configLoad(w[2]);
        if (is(w, {"store"}))
            return store();
        if (is(w, {"mode", "vcp"}))
            return mode(BridgeMode::Vcp);
        if (is(w, {"mode", "usbxpress"}))
            return mode(BridgeMode::UsbXpress);
        return std::nullopt;
    }

private:
    Exit identify() {
        if (const Exit e = session_.locate(true, request_.autoSwitch); e != Exit::Ok)
            return e;
        if (const Exit e = session_.identify(); e != Exit::Ok)
            return e;
        console_.result(request_.json ? identityJson(session_) : identityText(session_));
        return Exit::Ok;
    }

    Exit flash(const QString& path) {
        // A file that cannot be a firmware image is refused before the device is touched.
        if (!QFile::exists(path)) {
            console_.error(QStringLiteral("%1: no such file").arg(path));
            return Exit::BadFile;
        }
        if (const Exit e = session_.locate(true, request_.autoSwitch); e != Exit::Ok)
            return e;
        if (const Exit e = session_.identify(); e != Exit::Ok)
            return e;
        return session_.flash(path);
    }

    Exit work() {
        if (const Exit e = session_.locate(true, request_.autoSwitch); e != Exit::Ok)
            return e;
        return session_.enterWork();
    }

    Exit configGet() {
        if (const Exit e = work(); e != Exit::Ok)
            return e;
        console_.result(request_.json ? Config_Json(controller_.Prop)
                                      : Config_Table(controller_.Prop));
        return Exit::Ok;
    }

    Exit configSave(const QString& path) {
        if (const Exit e = work(); e != Exit::Ok)
            return e;
        const TConfigFileResult saved = Save_Config_File(path, controller_.Prop);
        if (!saved.ok()) {
            console_.error(fileProblem(path, saved));
            return Exit::BadFile;
        }
        console_.memo(QStringLiteral("Save current config to file OK"));
        return Exit::Ok;
    }

    Exit configLoad(const QString& path) {
        // Read first: a damaged file must not leave the controller half written.
        TKiv_Prop prop;
        const TConfigFileResult loaded = Load_Config_File(path, prop);
        if (!loaded.ok()) {
            console_.error(fileProblem(path, loaded));
            return Exit::BadFile;
        }
        if (const Exit e = work(); e != Exit::Ok)
            return e;
        return session_.writeConfig(prop);
    }

    Exit store() {
        if (const Exit e = work(); e != Exit::Ok)
            return e;
        return session_.store();
    }

    Exit mode(BridgeMode target) {
        if (const Exit e = session_.locate(false, false); e != Exit::Ok)
            return e;
        if (session_.mode() == target) {
            console_.result(QStringLiteral("Bridge mode: %1 (unchanged)").arg(modeName(target)));
            return Exit::Ok;
        }
        if (const Exit e = session_.switchMode(target); e != Exit::Ok)
            return e;
        console_.result(QStringLiteral("Bridge mode: %1").arg(modeName(target)));
        return Exit::Ok;
    }

    const Request& request_;
    Console& console_;
    ControllerSession session_;
    TKiv_Tarvo& controller_;
};

} // namespace

QString Kiv_Cli_Usage() {
    return QStringLiteral(
        "Usage: kiv_tarvo_cli [options] COMMAND\n"
        "\n"
        "The service tool's work on a Tarvo controller without its window: the same\n"
        "bridge, bootloader and parameter steps, and the same memo lines.\n"
        "\n"
        "Commands:\n"
        "  identify              bridge mode, chip and firmware version\n"
        "  flash FILE.hex        check the image, erase, write, verify, restart the firmware\n"
        "  config get            the 33 configuration fields as a table (or --json)\n"
        "  config save FILE.cnf  read the configuration and save it to a file\n"
        "  config load FILE.cnf  write a file's configuration and read it back\n"
        "  store                 have the controller store its configuration (parameter 96)\n"
        "  mode vcp|usbxpress    switch the bridge's driver mode\n"
        "\n"
        "Options:\n"
        "  --auto                switch a bridge found in VCP mode to USBXpress mode first\n"
        "  --json                results as JSON; memo lines then go to standard error\n"
        "  -q, --quiet           no memo lines and no progress, only results and errors\n"
        "  -h, --help            this text\n"
        "\n"
        "Progress goes to standard error: a bar with the time left on a terminal, a line\n"
        "per tenth otherwise.\n"
        "\n"
        "Environment:\n"
        "  KIV_TARVO_BRIDGE      the back end, as for the window: \"linux\" (the default, the\n"
        "                        machine's cp210x bridges), \"tty:PATH\" (one serial device),\n"
        "                        \"sim\" (the simulated board; options :usbxpress, :timed,\n"
        "                        :two, :mute=N, :unplug=N)\n"
        "\n"
        "Exit status:\n"
        "  0  success\n"
        "  2  bad arguments\n"
        "  3  no device: no bridge, several, an unknown one, or one in VCP mode\n"
        "  4  not the controller: its bootloader or firmware does not answer\n"
        "  5  bad file: a firmware or configuration file that cannot be read or used\n"
        "  6  write or verify failure: erase, write, verify, read-back or store failed\n"
        "  7  lost connection: the bridge left the bus during the work\n");
}

int Run_Kiv_Cli(const QStringList& arguments, BridgeBackend& backend, std::FILE* out,
                std::FILE* err, bool errorIsTerminal) {
    QString problem;
    const std::optional<Request> request = parse(arguments, problem);
    Console console(out, err,
                    {request && request->quiet, request && request->json, errorIsTerminal});
    if (request && request->help) {
        console.result(Kiv_Cli_Usage());
        return code(Exit::Ok);
    }
    Device device(backend.usbXpress(), backend.manufacturing(), backend.clock());
    std::optional<Exit> outcome;
    if (request) {
        if (request->words.isEmpty())
            problem = QStringLiteral("no command given");
        else if (!(outcome = Commands(*request, device, console).run()))
            problem = QStringLiteral("unknown command \"%1\"").arg(request->words.join(' '));
    }
    if (!outcome) {
        console.error(problem);
        std::fputs(Kiv_Cli_Usage().toUtf8().constData(), err);
        return code(Exit::Usage);
    }
    for (const std::string& notice : backend.takeNotices())
        console.memo(QString::fromStdString(notice));
    if (*outcome == Exit::NoDevice && !backend.usable())
        console.error(QStringLiteral("KIV_TARVO_BRIDGE names no usable back end (try \"sim\")"));
    return code(*outcome);
}

} // namespace kiv::cli
