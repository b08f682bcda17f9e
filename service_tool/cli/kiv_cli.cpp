/*
 * Turns a command line into one run of the tool and a process exit code. runKivCli() parses the
 * arguments, answers a help request and reports usage mistakes before any bridge is attached.
 * run() then attaches the bridges, opens the report when one is wanted, and hands the request to
 * the listing, to all bridges, to the named one or to the only one. One Terminal made at the top
 * is shared by every console of the run, and each path comes back as an Exit value that is
 * converted to a number only at the very end.
 */
#include "cli/kiv_cli.h"

#include "cli/all_bridges.h"
#include "cli/bridge_list.h"
#include "cli/console.h"
#include "cli/request.h"
#include "cli/unit_commands.h"
#include "cli/unit_report.h"

#include <QFile>

#include <optional>

namespace kiv::cli {

namespace {

// Both limits are themselves accepted. The usage text repeats the two numbers by hand, so a change
// here needs one there as well.
constexpr std::int32_t LowestBaud = 1200;
constexpr std::int32_t HighestBaud = 115200;

// Options may stand anywhere; "--" ends them. Options with a value take the next argument.
std::optional<Request> parse(const QList<QByteArray>& raw, QString& problem) {
    // All arguments are decoded up front into a list that runs parallel to `raw`, so one index
    // reaches both forms of an argument. Whoever returns nullopt from this function must set
    // `problem` first: runKivCli() tests only that text before it dereferences the request.
    QStringList arguments;
    for (const QByteArray& argument : raw)
        arguments << QFile::decodeName(argument);
    Request request;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Guards the ++i in the branches below, which would otherwise step past the end of the
        // list.
        const bool valueFollows = i + 1 < arguments.size();
        // A lone "-" is a word and not an option, and after "--" everything is a word: "-- -x.cnf"
        // gives the word "-x.cnf".
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) ||
            argument == QLatin1String("-")) {
            request.words << argument;
            // Added together with the decoded word, so rawWords[n] holds the original bytes of
            // words[n]. Decoding can change a file name that is not valid in the local encoding.
            request.rawWords << raw[i];
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--json")) {
            request.json = true;
        } else if (argument == QLatin1String("--quiet") || argument == QLatin1String("-q")) {
            request.quiet = true;
        } else if (argument == QLatin1String("--auto")) {
            request.autoSwitch = true;
        } else if (argument == QLatin1String("--force")) {
            request.force = true;
        } else if (argument == QLatin1String("--all")) {
            request.all = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            request.help = true;
        } else if (argument == QLatin1String("--device") && valueFollows) {
            // Stepping the index here consumes the value, so the loop does not meet it again as a
            // word. The value is taken as it stands, even when it starts with a dash.
            request.device = arguments[++i];
        } else if (argument == QLatin1String("--report") && valueFollows) {
            request.reportPath = arguments[++i];
        } else if (argument == QLatin1String("--baud") && valueFollows) {
            bool number = false;
            // The flag tells a real number from text: "9600x" converts to 0 with the flag false.
            // The rate is checked here, so that a bad one is refused before any device is opened.
            request.baud = arguments[++i].toInt(&number);
            if (!number || request.baud < LowestBaud || request.baud > HighestBaud) {
                problem = QStringLiteral("--baud wants a rate from %1 to %2")
                              .arg(LowestBaud)
                              .arg(HighestBaud);
                return std::nullopt;
            }
        } else if (argument == QLatin1String("--device") || argument == QLatin1String("--report") ||
                   argument == QLatin1String("--baud")) {
            // Reached only when the option was the last argument, because the branches above take
            // it whenever a value follows.
            problem = QStringLiteral("%1 wants a value").arg(argument);
            return std::nullopt;
        } else {
            problem = QStringLiteral("unknown option %1").arg(argument);
            return std::nullopt;
        }
    }
    // Checked after the loop, when all options are known, so the order in which they were given
    // does not matter.
    if (request.all && !request.device.isEmpty()) {
        problem = QStringLiteral("--all and --device exclude each other");
        return std::nullopt;
    }
    // Several bridges share the output and their lines carry prefixes, which would break a JSON
    // document.
    if (request.all && request.json) {
        problem = QStringLiteral("--all gives prefixed lines, not JSON; use --report");
        return std::nullopt;
    }
    return request;
}

// Lists every selector that was not understood in one message, each in quotes: "abc", "xyz".
QString unknownSelectorsText(const std::vector<std::string>& selectors) {
    QStringList names;
    for (const std::string& selector : selectors)
        names << QStringLiteral("\"%1\"").arg(QString::fromStdString(selector));
    return QStringLiteral("KIV_TARVO_BRIDGE names no usable back end in %1 (try \"sim\")")
        .arg(names.join(QStringLiteral(", ")));
}

// Without --device or --all only one bridge may be attached, as the window wants.
Exit runOnTheOneBridge(const Request& request, AttachedBridges& attached, Terminal& terminal,
                       UnitReport* report) {
    // The empty prefix gives plain lines and no bar in the terminal's block, which suits a run
    // with a single bridge.
    Console console(terminal, {request.quiet, request.json, QString()});
    // More than one bridge is refused before any of them is touched, since picking one by chance
    // could change the wrong controller.
    if (attached.bridges.size() > 1) {
        console.memo(QStringLiteral("Found more that one device"));
        console.memo(QStringLiteral("Remove all usb devices except for Tarvo controller!"));
        console.error(QStringLiteral("%1 bridges attached; attach only the controller, or pick "
                                     "one with --device, or use --all")
                          .arg(attached.bridges.size()));
        return Exit::NoDevice;
    }
    if (attached.bridges.size() == 1)
        return runOnBridge(request, attached.bridges.front(), terminal, report, false);
    // Nothing attached: the back end itself tells why, as the window's memo does.
    AttachedBridge none{std::string(), makeBridgeBackendFromEnvironment()};
    const Exit outcome = runOnBridge(request, none, terminal, report, false);
    // The extra line is added only when the run ended without a device and the back end says it
    // cannot be used; with a usable one the reason printed by the run is enough.
    if (outcome == Exit::NoDevice && !none.backend->usable())
        console.error(QStringLiteral("KIV_TARVO_BRIDGE names no usable back end (try \"sim\")"));
    return outcome;
}

Exit runOnTheNamedBridge(const Request& request, AttachedBridges& attached, Terminal& terminal,
                         UnitReport* report) {
    // The identifier must match exactly, upper and lower case included, and the first match is
    // used.
    for (AttachedBridge& bridge : attached.bridges)
        if (QString::fromStdString(bridge.id) == request.device)
            return runOnBridge(request, bridge, terminal, report, false);
    Console console(terminal, {request.quiet, request.json, QString()});
    console.error(QStringLiteral("no bridge \"%1\" attached (\"kiv_tarvo_cli list\" shows them)")
                      .arg(request.device));
    return Exit::NoDevice;
}

// The order matters: bad selectors are refused first, then the listing is answered, then the
// report is opened, and only after that is a controller worked on.
Exit run(const Request& request, Terminal& terminal) {
    Console console(terminal, {request.quiet, request.json, QString()});
    AttachedBridges attached = attachBridgesFromEnvironment();
    // These three requests depend on the full set of bridges, so a selector that was not
    // understood is an error for them even when nothing is attached.
    const bool picking = request.all || !request.device.isEmpty() ||
                         request.words == QStringList{QStringLiteral("list")};
    // A plain command stops here only if some bridge was attached beside the bad selector. With no
    // bridge at all it goes on to runOnTheOneBridge(), which explains the matter itself.
    if (!attached.unknownSelectors.empty() && (picking || !attached.bridges.empty())) {
        console.error(unknownSelectorsText(attached.unknownSelectors));
        return Exit::NoDevice;
    }
    // Answered before the report is opened, so a listing never creates or changes a report file.
    // With nothing attached it prints nothing and still succeeds.
    if (request.words == QStringList{QStringLiteral("list")}) {
        if (!attached.bridges.empty())
            console.result(bridgeList(attached.bridges, request.json));
        return Exit::Ok;
    }
    // The report is opened before any device is touched: a unit without a record is lost.
    UnitReport report;
    if (!request.reportPath.isEmpty()) {
        QString problem;
        // A report that cannot be opened ends the run while the controllers are still untouched.
        if (!report.open(request.reportPath, problem)) {
            console.error(problem);
            return Exit::BadFile;
        }
    }
    // Null tells the functions below that no report is wanted. The report object is a local of
    // this function, so the pointer holds only until they return.
    UnitReport* const reportTo = request.reportPath.isEmpty() ? nullptr : &report;
    // parse() has refused --all together with --device, so the order of these two tests decides
    // nothing.
    if (request.all)
        return runOnAllBridges(request, attached.bridges, terminal, reportTo);
    if (!request.device.isEmpty())
        return runOnTheNamedBridge(request, attached, terminal, reportTo);
    return runOnTheOneBridge(request, attached, terminal, reportTo);
}

} // namespace

// Written by hand and checked by nothing, so it has to follow the code: the options of parse(),
// the numbers of the Exit values, and the closing order 3, 4, 5, 7, 6, which repeats the ranking
// in severity(). The 2 for bad arguments is left out of that order.
QString cliUsage() {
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
        "  read FILE.hex         read the whole flash twice, compare, save it as Intel HEX\n"
        "  store                 have the controller store its configuration (parameter 96)\n"
        "  mode vcp|usbxpress    switch the bridge's driver mode\n"
        "  list                  the attached bridges: identifier, driver mode, product text\n"
        "\n"
        "Options:\n"
        "  --auto                switch a bridge found in VCP mode to USBXpress mode first\n"
        "  --device ID           the bridge with this identifier (see \"list\") among several\n"
        "  --all                 every attached bridge at once; each line starts with the\n"
        "                        bridge's identifier, the last says how many were done\n"
        "  --report FILE         append one JSON line per controller to FILE (a regular\n"
        "                        file, made when missing): time, bridge, chip, bootloader\n"
        "                        and firmware versions, image_sha256 (the SHA-256 of the\n"
        "                        bytes \"objcopy -I ihex -O binary --gap-fill 0xff\" makes of\n"
        "                        the file), bytes_written (what the chip took, before a\n"
        "                        failure too), padding_bytes (0xFF added after the file's\n"
        "                        data to fill the chip's last word), seconds, verdict and\n"
        "                        exit code; a unit erased but not written and verified\n"
        "                        whole has firmware_after \"no valid firmware\" and a\n"
        "                        verdict ending \"must be flashed again\"\n"
        "  --baud RATE           the bootloader's rate, 1200 to 115200 (default 38400); when\n"
        "                        it does not answer there, 38400 is tried\n"
        "  --force               config load: load a record even with settings beyond what\n"
        "                        the window's Control Mode page can set\n"
        "  --json                results as JSON; memo lines then go to standard error\n"
        "  -q, --quiet           no memo lines and no progress, only results and errors\n"
        "  -h, --help            this text\n"
        "\n"
        "Progress goes to standard error: a bar with the time left on a terminal (one per\n"
        "bridge with --all), a line per tenth otherwise.\n"
        "\n"
        "File names: \"{id}\" in a file name stands for the bridge's identifier. With --all,\n"
        "config save and read write a file per bridge (\"line.cnf\" becomes \"line-ID.cnf\"),\n"
        "and config load reads the one file for all unless its name holds \"{id}\".\n"
        "\n"
        "Environment:\n"
        "  KIV_TARVO_BRIDGE      the back ends, separated by commas: \"linux\" (the default,\n"
        "                        every cp210x bridge of the machine, known by its serial\n"
        "                        number, or by its tty when it has none or shares it),\n"
        "                        \"tty:PATH\" (one serial device, known by its path),\n"
        "                        \"sim\" (a simulated board, sim1, sim2, ... by its place;\n"
        "                        options :usbxpress, :timed, :two, :mute=N, :unplug=N,\n"
        "                        :maxbaud=N)\n"
        "\n"
        "Exit status:\n"
        "  0  success\n"
        "  2  bad arguments\n"
        "  3  no device: no bridge, several without --device or --all, an unknown one,\n"
        "     or one in VCP mode\n"
        "  4  not the controller: its bootloader or firmware does not answer, or its\n"
        "     chip is not in the chip table\n"
        "  5  bad file: a firmware or configuration file that cannot be read or used, or\n"
        "     a report, flash copy or saved configuration that cannot be written: a\n"
        "     target that is a folder, device, pipe or socket, or a read-only file, is\n"
        "     refused before the controller is touched (a symbolic link is written\n"
        "     through, and a saved file replaces the old one only when it is whole)\n"
        "  6  write or verify failure: erase, write, verify, read-back or store failed\n"
        "  7  lost connection: the bridge left the bus during the work\n"
        "With --all the most severe outcome of all controllers, from the least: 3, 4, 5,\n"
        "7, 6. A report line that cannot be written turns success into 5.\n");
}

// Gives back the process exit code. The streams stay the caller's; nothing here closes them.
int runKivCli(const QList<QByteArray>& arguments, std::FILE* out, std::FILE* err,
              bool errorIsTerminal, bool outputIsTerminal) {
    Terminal terminal(out, err, errorIsTerminal, outputIsTerminal);
    QString problem;
    const std::optional<Request> request = parse(arguments, problem);
    // Help outranks a missing or unknown command, but not a mistake found by parse(), which leaves
    // no request to look at: "--help --baud 5" ends as bad arguments.
    if (request && request->help) {
        put(out, cliUsage() + QLatin1Char('\n'));
        return code(Exit::Ok);
    }
    // Both tests below require a request, so a problem text set by parse() is never replaced.
    // "list" is compared on its own because run() answers it directly; with a further word after
    // it the comparison fails and isKnownCommand() decides.
    if (request && request->words.isEmpty())
        problem = QStringLiteral("no command given");
    else if (request && request->words != QStringList{QStringLiteral("list")} &&
             !isKnownCommand(request->words))
        problem = QStringLiteral("unknown command \"%1\"").arg(request->words.join(' '));
    if (!problem.isEmpty()) {
        // The error comes ahead of the long help text and both go to the error stream, so standard
        // output stays empty for a script.
        put(err, QStringLiteral("kiv_tarvo_cli: ") + problem + QLatin1Char('\n'));
        put(err, cliUsage());
        return code(Exit::Usage);
    }
    // The request is certain to be there: a failed parse has set `problem` and left through the
    // branch above.
    return code(run(*request, terminal));
}

} // namespace kiv::cli
