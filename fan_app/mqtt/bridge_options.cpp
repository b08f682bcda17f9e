/*
 * Turns the command line into BridgeOptions and checks the two files it may name. Each parser
 * returns nothing on bad input and leaves a sentence for the user in problem, so the first mistake
 * ends the parsing and no half-filled options get out. parseBridgeOptions() only records the paths
 * of the password and CA files; readPasswordFile() and caFileProblem() open them in separate
 * calls. Both read at most a fixed number of bytes, whatever the path turns out to be.
 */
#include "mqtt/bridge_options.h"

#include "fans/option_value.h"

#include <QFile>
#include <QSslCertificate>

#include <algorithm>

namespace talso::mqtt {

namespace {

constexpr int DeviceIdLength = 16;
constexpr int ShortestPoll = 100;
constexpr int LongestPoll = 60000;
// A password is one short line; a file that goes on (a device, a log) is not one.
constexpr qint64 LongestPasswordFile = 4 * 1024;
// Far above a system's whole list of trusted CAs (about 200 KiB).
constexpr qint64 LongestCaFile = 4 * 1024 * 1024;

// A topic level of our own: no wildcards, no empty levels at either end.
bool validPrefix(const QString& prefix) {
    // A slash inside is fine: home/fans passes, while /home and home/ do not. The bridge relies on
    // this when it adds its own slash behind the prefix.
    return !prefix.isEmpty() && !prefix.contains(QLatin1Char('+')) &&
           !prefix.contains(QLatin1Char('#')) && !prefix.startsWith(QLatin1Char('/')) &&
           !prefix.endsWith(QLatin1Char('/'));
}

// Accepts HOST, HOST:PORT and the bracketed [HOST]:PORT, which an IPv6 address needs because its
// own colons would hide where the port begins. For example, broker:1884 gives the host broker and
// the port 1884.
bool parseBroker(const QString& text, BrokerSettings& broker) {
    QString host = text;
    QString port;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        // The closing bracket's index is also one more than the length of the host: in [abc] it is
        // 4, and the three characters from index 1 are taken.
        host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        // Only a port may follow the bracket, so [abc]1884 is refused.
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(':')))
            return false;
        port = rest.mid(1);
    } else if (const qsizetype colon = text.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        host = text.left(colon);
        port = text.mid(colon + 1);
    }
    if (host.isEmpty())
        return false;
    // The host is stored even if the port then proves wrong; the caller throws the whole options
    // away in that case.
    broker.host = host;
    // With no port given, broker.port keeps the value it had. A plain host that ends in a colon is
    // refused, as a port was announced and is missing.
    if (port.isEmpty())
        return text.indexOf(QLatin1Char(':')) < 0 || text.startsWith(QLatin1Char('['));
    bool ok = false;
    // toUInt() reports a sign or stray letters through ok. The range test also keeps the cast to
    // 16 bits exact, where 65536 would turn into 0.
    const uint number = port.toUInt(&ok);
    if (!ok || number < 1 || number > 65535)
        return false;
    broker.port = static_cast<quint16>(number);
    return true;
}

std::optional<FanSpec> parseFan(const QString& text) {
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    // Without an '@' the whole text is the ID and the host stays unset, which stands for a fan to
    // be found by broadcast.
    FanSpec fan{text.left(at < 0 ? text.size() : at), {}, {}};
    if (!validBridgeDeviceId(fan.id))
        return std::nullopt;
    if (at >= 0) {
        // QHostAddress only parses and does not look names up. A host name, an IPv6 address or
        // nothing after the '@' therefore fails the protocol test.
        const QHostAddress host(text.mid(at + 1));
        if (host.protocol() != QAbstractSocket::IPv4Protocol)
            return std::nullopt;
        fan.host = host;
    }
    return fan;
}

} // namespace

// The ranges are spelled out because QChar's own letter test would also accept letters outside
// ASCII. The ID becomes a topic level, and this set leaves out '/', '+' and '#', which have a
// meaning in MQTT topics.
bool validBridgeDeviceId(const QString& id) {
    return id.size() == DeviceIdLength && std::all_of(id.begin(), id.end(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
                      (c >= u'a' && c <= u'z') || c == u'-' || c == u'_';
           });
}

// Options may come in any order, so the rule that ties the password file to a user name is tested
// after the loop. A repeated option overwrites its earlier value, except --fan, which collects.
// --help only sets a flag: a wrong argument after it is still reported.
std::optional<BridgeOptions> parseBridgeOptions(const QStringList& arguments, QString& problem) {
    BridgeOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // The reference stays bound to the option's own text, so is() goes on testing the name
        // after the value has been taken.
        const QString& argument = arguments[i];
        auto value = [&] { return fans::takeOptionValue(arguments, i, problem); };
        auto is = [&](const char* name) { return argument == QLatin1String(name); };
        if (is("--help") || is("-h")) {
            options.help = true;
        } else if (is("--no-discovery")) {
            options.discovery = false;
        } else if (is("--password")) {
            // Command lines show up in the system's process list. The message leaves out what
            // followed the option, so the password does not reach the output either.
            problem = QStringLiteral("a password is never given on the command line: use "
                                     "--password-file");
            return std::nullopt;
        } else if (is("--broker") || is("--username") || is("--password-file") || is("--cafile") ||
                   is("--prefix") || is("--discovery-prefix") || is("--fan") || is("--poll-ms")) {
            // An option that takes a value has to be named in the test above and have its own
            // branch below.
            const std::optional<QString> text = value();
            if (!text)
                return std::nullopt;
            if (is("--broker")) {
                if (!parseBroker(*text, options.broker)) {
                    problem = QStringLiteral("--broker takes HOST or HOST:PORT");
                    return std::nullopt;
                }
            } else if (is("--username")) {
                options.broker.username = *text;
            } else if (is("--password-file")) {
                options.passwordFile = *text;
            } else if (is("--cafile")) {
                options.broker.caFile = *text;
            } else if (is("--prefix") || is("--discovery-prefix")) {
                if (!validPrefix(*text)) {
                    problem = QStringLiteral("%1 takes a topic without wildcards or an outer "
                                             "'/'")
                                  .arg(argument);
                    return std::nullopt;
                }
                (is("--prefix") ? options.prefix : options.discoveryPrefix) = *text;
            } else if (is("--fan")) {
                const std::optional<FanSpec> fan = parseFan(*text);
                if (!fan) {
                    problem = QStringLiteral("--fan takes ID or ID@ADDRESS: an ID of 16 letters, "
                                             "digits, '-' or '_' and an IPv4 address");
                    return std::nullopt;
                }
                options.fans.push_back(*fan);
            } else {
                // This branch is --poll-ms by elimination. Another option added to the outer test
                // without a branch of its own would land here and be read as milliseconds.
                bool ok = false;
                const int ms = text->toInt(&ok);
                // Both limits are allowed: 100 and 60000 pass, 99 and 60001 do not.
                if (!ok || ms < ShortestPoll || ms > LongestPoll) {
                    problem = QStringLiteral("--poll-ms takes milliseconds from %1 to %2")
                                  .arg(ShortestPoll)
                                  .arg(LongestPoll);
                    return std::nullopt;
                }
                options.pollInterval = std::chrono::milliseconds(ms);
            }
        } else {
            problem = QStringLiteral("unknown argument %1").arg(argument);
            return std::nullopt;
        }
    }
    // MQTT carries a password only together with a user name.
    if (!options.passwordFile.isEmpty() && options.broker.username.isEmpty()) {
        problem = QStringLiteral("--password-file needs --username: a broker takes a password "
                                 "only with a user name");
        return std::nullopt;
    }
    return options;
}

std::optional<QByteArray> readPasswordFile(const QString& path, QString& problem) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem =
            QStringLiteral("cannot read the password file %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // One byte more than allowed is asked for: 4097 bytes read prove that the file is too long,
    // while exactly 4096 are accepted. The size the file reports is not used, since devices and
    // pipes do not give a useful one.
    const QByteArray content = file.read(LongestPasswordFile + 1);
    if (content.size() > LongestPasswordFile) {
        problem = QStringLiteral("the password file %1 is larger than %2 KiB: it holds the "
                                 "password on its first line and nothing else")
                      .arg(path)
                      .arg(LongestPasswordFile / 1024);
        return std::nullopt;
    }
    QByteArray line = content.left(content.indexOf('\n'));
    // Files with Windows line ends leave a carriage return before the line feed. Spaces are kept,
    // as they may belong to the password.
    while (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// Returns the problem, so an empty result means that the file can be used. Nothing of the content
// is kept; the path in the broker settings is what counts later.
std::optional<QString> caFileProblem(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the CA file %1: %2").arg(path, file.errorString());
    // The same one-byte-over read as for the password file, here with the limit of 4 MiB.
    const QByteArray pem = file.read(LongestCaFile + 1);
    if (pem.size() > LongestCaFile)
        return QStringLiteral("the CA file %1 is larger than %2 MiB, more than any list of "
                              "certificates")
            .arg(path)
            .arg(LongestCaFile / (1024 * 1024));
    // One certificate that cannot be parsed is enough to refuse the whole file, as is a file in
    // which no PEM block is found.
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(pem, QSsl::Pem);
    if (certificates.isEmpty() || std::any_of(certificates.begin(), certificates.end(),
                                              [](const QSslCertificate& c) { return c.isNull(); }))
        return QStringLiteral("the CA file %1 holds no certificate: --cafile takes the PEM "
                              "certificates (\"BEGIN CERTIFICATE\") of the CA that signed the "
                              "broker's")
            .arg(path);
    return std::nullopt;
}

// The defaults, the 4 KiB limit and the exit statuses are written out by hand here, so a change of
// LongestPasswordFile, of the defaults in BridgeOptions or of Exit has to be repeated in this
// text.
QString bridgeUsage() {
    return QStringLiteral(
        "Usage: talso_fan_mqtt [options]\n"
        "\n"
        "Keeps the fans on an MQTT broker: state, availability, commands and Home Assistant's\n"
        "discovery.\n"
        "\n"
        "Options:\n"
        "  --broker HOST[:PORT]      the broker (default localhost:1883)\n"
        "  --username NAME           user name at the broker\n"
        "  --password-file FILE      the password, the file's first line (with --username;\n"
        "                            the file is at most 4 KiB)\n"
        "  --cafile FILE             talk TLS, trusting the certificates of FILE\n"
        "  --prefix TOPIC            the bridge's topics (default talso_fan)\n"
        "  --discovery-prefix TOPIC  Home Assistant's discovery topics (default homeassistant)\n"
        "  --no-discovery            publish no discovery messages\n"
        "  --fan ID[@ADDRESS]        a fan, at ADDRESS or found by broadcast (repeatable);\n"
        "                            the fans of the window's list are served too\n"
        "  --poll-ms N               poll every N ms (default 1000)\n"
        "  -h, --help                this text\n"
        "\n"
        "Topics (PREFIX/ID/...): state (retained JSON, as talso_fan_cli status --json),\n"
        "availability (online/offline), set/PARAM (the values of talso_fan_cli set),\n"
        "error (JSON: param, value, reason); PREFIX/bridge/availability. A command is for\n"
        "now: one the fan has not taken within 3 s is answered on error and dropped, and a\n"
        "newer value replaces one that still waits.\n"
        "\n"
        "Environment: TALSO_FAN_BROADCAST_HOST, TALSO_FAN_PORT and TALSO_FAN_DOCUMENTS_DIR,\n"
        "as for the window.\n"
        "\n"
        "Exit status:\n"
        "  0  stopped by SIGTERM or SIGINT\n"
        "  2  bad arguments\n"
        "  3  the password file or the CA file cannot be read or used (no certificate)\n"
        "  4  the broker refused the user name or password\n"
        "  5  no fan given and none in the window's list\n"
        "  6  no UDP socket, or the MQTT client could not start\n"
        "  7  no TLS connection: the broker's certificate was not accepted\n");
}

} // namespace talso::mqtt
