// A simulated fan on UDP for tests and demos.
#include "simulator/fan_simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

using talso::simulator::FanConfig;
using talso::simulator::FanSimulator;

std::optional<talso::protocol::Ipv4> parseIpv4(const QString& text) {
    QHostAddress address;
    // Only numeric text parses, so a host name fails here. An IPv6 address does parse and is
    // turned away by the second test.
    if (!address.setAddress(text) || address.protocol() != QAbstractSocket::IPv4Protocol) {
        return std::nullopt;
    }
    const quint32 v = address.toIPv4Address();
    return talso::protocol::Ipv4{{static_cast<std::uint8_t>(v >> 24),
                                  static_cast<std::uint8_t>(v >> 16),
                                  static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)}};
}

// Returns the exit status as well, so that main can report a bad option and leave in one
// statement.
int fail(const QString& message) {
    QTextStream(stderr) << "fan_simulator: " << message << '\n';
    return 2;
}

std::optional<double> parseProbability(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Written as a negated range because "nan" parses as a number: NaN fails both comparisons, so
    // the negation rejects it, while a test for value < 0 or value > 1 would let it through.
    if (!ok || !(value >= 0.0 && value <= 1.0)) {
        return std::nullopt;
    }
    return value;
}

} // namespace

int main(int argc, char* argv[]) {
    // Must exist before the parser reads the arguments from it and before the simulator creates
    // its sockets and timer.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fan_simulator"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A simulated Wi-Fi room fan. It answers read requests (function 1) with responses\n"
        "(function 6), applies writes (functions 2 and 3, with the reads after FC 01),\n"
        "reports its address for parameter A3, answers discovery (B9 7C) and counts the\n"
        "boost time down once a second. Replies go only to the sender of each request.\n"
        "Besides its own address it listens on the matching broadcast address\n"
        "(127.255.255.255 for a loopback address, 255.255.255.255 otherwise).\n"
        "The fault options make its replies travel badly, reproducibly for one seed."));
    parser.addHelpOption();
    const QCommandLineOption addressOption(
        QStringLiteral("address"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
        QStringLiteral("ip"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("UDP port (default 4000; 0 picks one)."),
                                        QStringLiteral("n"), QStringLiteral("4000"));
    const QCommandLineOption idOption(
        QStringLiteral("id"),
        QStringLiteral("Device ID; without it the fan answers as the access-point fan "
                       "(DEFAULT_DEVICEID)."),
        QStringLiteral("id"));
    const QCommandLineOption typeOption(QStringLiteral("type"),
                                        QStringLiteral("Device type for discovery (default 6)."),
                                        QStringLiteral("n"), QStringLiteral("6"));
    const QCommandLineOption reportOption(
        QStringLiteral("report-address"),
        QStringLiteral("Address reported for parameter A3 (default: the listening address)."),
        QStringLiteral("ip"));
    const QCommandLineOption broadcastOption(
        QStringLiteral("broadcast-address"),
        QStringLiteral("Broadcast address to listen on instead of the matching one; "
                       "\"none\" for no broadcasts."),
        QStringLiteral("ip"));
    const QCommandLineOption dropOption(
        QStringLiteral("drop"), QStringLiteral("Share of replies lost (0 to 1, default 0)."),
        QStringLiteral("p"), QStringLiteral("0"));
    const QCommandLineOption duplicateOption(
        QStringLiteral("duplicate"),
        QStringLiteral("Share of replies sent twice (0 to 1, default 0)."), QStringLiteral("p"),
        QStringLiteral("0"));
    const QCommandLineOption corruptOption(
        QStringLiteral("corrupt"),
        QStringLiteral("Share of replies with one byte changed (0 to 1, default 0)."),
        QStringLiteral("p"), QStringLiteral("0"));
    const QCommandLineOption reorderOption(
        QStringLiteral("reorder"),
        QStringLiteral("Share of replies held back until after the next one (0 to 1, default 0)."),
        QStringLiteral("p"), QStringLiteral("0"));
    const QCommandLineOption delayOption(
        QStringLiteral("delay"), QStringLiteral("Milliseconds every reply waits (default 0)."),
        QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption seedOption(
        QStringLiteral("seed"),
        QStringLiteral("Seed of the faults above; the same seed repeats them (default 1)."),
        QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption lowBatteryOption(
        QStringLiteral("low-battery"),
        QStringLiteral(
            "Report a low battery (the alarm, parameter 02), so that the warning shows."));
    parser.addOptions({addressOption, portOption, idOption, typeOption, reportOption,
                       broadcastOption, dropOption, duplicateOption, corruptOption, reorderOption,
                       delayOption, seedOption, lowBatteryOption});
    // Ends the program itself for --help and for options it does not know, so the code below sees
    // only the options declared above.
    parser.process(app);

    FanConfig config;
    // The option has no default value, so leaving it out keeps the ID that FanConfig starts with,
    // while an explicit empty one is an error.
    if (parser.isSet(idOption)) {
        // Latin-1 gives one byte per character, so the size test counts characters as its message
        // says.
        const QByteArray id = parser.value(idOption).toLatin1();
        if (id.isEmpty() || id.size() > 255) {
            return fail(QStringLiteral("--id must have 1 to 255 characters"));
        }
        config.deviceId = id.toStdString();
    }
    bool ok = false;
    const uint type = parser.value(typeOption).toUInt(&ok);
    // The range is tested while the value is still wide: 65536 cast to 16 bits would silently
    // become 0. The port below is treated the same way.
    if (!ok || type > 0xFFFF) {
        return fail(QStringLiteral("--type must be a number from 0 to 65535"));
    }
    config.deviceType = static_cast<std::uint16_t>(type);
    config.lowBattery = parser.isSet(lowBatteryOption);
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 0xFFFF) {
        return fail(QStringLiteral("--port must be a number from 0 to 65535"));
    }
    // A host name is not looked up and gives a null address. IPv6 is accepted here, and such a
    // simulator then listens on no broadcast address unless one is given.
    const QHostAddress address(parser.value(addressOption));
    if (address.isNull()) {
        return fail(QStringLiteral("--address is not an IP address"));
    }
    // Storing the address is half of it: start() is also told that the option was set, or it would
    // replace this value with the listening address.
    if (parser.isSet(reportOption)) {
        const auto reported = parseIpv4(parser.value(reportOption));
        if (!reported) {
            return fail(QStringLiteral("--report-address must be an IPv4 address"));
        }
        config.reportAddress = *reported;
    }

    talso::simulator::FaultOptions faults;
    // Pairs each option with the field it fills, so one loop checks the four alike and names the
    // failing option in its message.
    const std::pair<const QCommandLineOption*, double*> probabilities[] = {
        {&dropOption, &faults.drop},
        {&duplicateOption, &faults.duplicate},
        {&corruptOption, &faults.corrupt},
        {&reorderOption, &faults.reorder}};
    // No isSet() is needed: an option left out yields its default text "0", which parses to 0.0
    // and switches that fault off.
    for (const auto& [option, target] : probabilities) {
        const auto value = parseProbability(parser.value(*option));
        if (!value) {
            return fail(
                QStringLiteral("--%1 must be a number from 0 to 1").arg(option->names()[0]));
        }
        *target = *value;
    }
    const int delay = parser.value(delayOption).toInt(&ok);
    // toInt accepts a minus sign, so negative delays need a test of their own. Zero means that
    // replies are sent directly, without a timer.
    if (!ok || delay < 0 || delay > 60000) {
        return fail(QStringLiteral("--delay must be a number of milliseconds from 0 to 60000"));
    }
    faults.delayMs = delay;
    // The 32-bit parse sets the upper bound: 4294967296 does not fit, so ok turns false and no
    // range test is needed.
    faults.seed = parser.value(seedOption).toUInt(&ok);
    if (!ok) {
        return fail(QStringLiteral("--seed must be a number from 0 to 4294967295"));
    }

    FanSimulator simulator(config);
    simulator.setFaults(faults);
    if (parser.isSet(broadcastOption)) {
        const QString text = parser.value(broadcastOption);
        // Both "none" and unreadable text give a null address, which the simulator takes as "no
        // broadcasts". The text is therefore compared again below, so that a typing error is
        // reported instead of turning broadcasts off.
        const QHostAddress broadcast =
            text == QStringLiteral("none") ? QHostAddress() : QHostAddress(text);
        if (broadcast.isNull() && text != QStringLiteral("none")) {
            return fail(QStringLiteral("--broadcast-address is not an IP address"));
        }
        // Has to come before start(), which reads the override once, when it binds the second
        // socket.
        simulator.setBroadcastAddress(broadcast);
    }
    // The last argument keeps its default, so the model's clock runs in this program.
    if (!simulator.start(address, static_cast<quint16>(port), parser.isSet(reportOption))) {
        return fail(QStringLiteral("cannot listen on %1:%2: %3")
                        .arg(address.toString())
                        .arg(port)
                        .arg(simulator.errorString()));
    }
    // The address and port are read back from the socket, so --port 0 prints the number that was
    // picked. Qt::endl flushes, which lets a program reading this through a pipe see the line
    // before the event loop starts.
    QTextStream(stdout) << "fan_simulator: " << QString::fromStdString(config.deviceId)
                        << " listening on " << simulator.address().toString() << ':'
                        << simulator.port() << Qt::endl;
    // Requests, delayed replies and clock ticks are handled only inside this loop.
    return app.exec();
}
