/*
 * Runs one fan command from a command line and turns its outcome into an exit status. runFanCli
 * parses the words into a Request, has Commands::setUp check the connection options, and calls
 * run, which checks the command itself before any socket is opened. withClient then opens the
 * socket and withTarget also finds the fan, so config_, client_ and target_ are filled in that
 * order. Usage mistakes travel back as an empty result with a text in `problem`; later failures
 * print their own message and return an Exit.
 */
#include "cli/fan_cli.h"

#include "fans/fan_client.h"
#include "fans/fan_parameters.h"
#include "fans/option_value.h"
#include "protocol/parameters.h"
#include "protocol/walk.h"
#include "settings/connection_settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <optional>
#include <set>

namespace talso::cli {

namespace {

using namespace fans;
using namespace protocol;
using namespace std::chrono_literals;

// fanCliUsage states this figure in its text, so the two must change together.
constexpr auto DefaultTimeout = 3000ms;
// Attempts at a write that the read-back does not confirm yet.
constexpr int WriteAttempts = 3;

// An unset option differs from an empty one: unset falls back to the environment, the access point
// or the default. The host, port and ID are kept as text here and checked in Commands::setUp,
// while the time-out is checked during parsing.
struct Request {
    QStringList words;
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> host;
    std::optional<QString> port;
    std::chrono::milliseconds timeout = DefaultTimeout;
    bool json = false;
    bool help = false;
};

// Results and errors go to separate streams, so a program that reads --json output never finds
// messages mixed into it.
class Output {
public:
    Output(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}
    void line(const QString& text) const { put(out_, text + QLatin1Char('\n')); }
    void error(const QString& text) const {
        put(err_, QStringLiteral("talso_fan_cli: ") + text + QLatin1Char('\n'));
    }
    void json(const QJsonDocument& document) const {
        put(out_, QString::fromUtf8(document.toJson(QJsonDocument::Indented)));
    }

private:
    // Writes UTF-8 whatever the locale, and flushes every time so that results and errors keep
    // their order when both streams end in the same place.
    static void put(std::FILE* stream, const QString& text) {
        const QByteArray bytes = text.toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
        std::fflush(stream);
    }
    std::FILE* out_;
    std::FILE* err_;
};

// Accepts options before, between and after the command words; a repeated option replaces its
// earlier value. Only arguments that begin with two dashes are rejected as unknown, so a value
// such as -5 still counts as a word. --help does not stop the parsing, so a bad option after it is
// still reported.
std::optional<Request> parse(const QStringList& arguments, QString& problem) {
    Request request;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        auto value = [&] { return takeOptionValue(arguments, i, problem); };
        if (argument == QLatin1String("--json")) {
            request.json = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            request.help = true;
        } else if (argument == QLatin1String("--id")) {
            // Assigns and tests in one step: a missing value leaves the option empty and ends the
            // parsing, with `problem` already filled in by takeOptionValue.
            if (!(request.id = value()))
                return std::nullopt;
        } else if (argument == QLatin1String("--name")) {
            if (!(request.name = value()))
                return std::nullopt;
        } else if (argument == QLatin1String("--host")) {
            if (!(request.host = value()))
                return std::nullopt;
        } else if (argument == QLatin1String("--port")) {
            if (!(request.port = value()))
                return std::nullopt;
        } else if (argument == QLatin1String("--timeout")) {
            // A missing value, text that is not a whole number, and a number below 1 all end in
            // the same message, because `ok` stays false or `ms` is too small.
            const auto text = value();
            bool ok = false;
            const int ms = text ? text->toInt(&ok) : 0;
            if (!ok || ms < 1) {
                problem = QStringLiteral("--timeout takes milliseconds above 0");
                return std::nullopt;
            }
            request.timeout = std::chrono::milliseconds(ms);
        } else if (argument.startsWith(QLatin1String("--"))) {
            problem = QStringLiteral("unknown option %1").arg(argument);
            return std::nullopt;
        } else {
            request.words << argument;
        }
    }
    // Checked after the loop, so the conflict is found whichever option comes first.
    if (request.id && request.name) {
        problem = QStringLiteral("give --id or --name, not both");
        return std::nullopt;
    }
    return request;
}

// Allows printable ASCII without the space, 0x21 to 0x7E, at exactly the fixed length.
bool validDeviceId(const QString& id) {
    return id.size() == settings::DeviceIdLength && std::all_of(id.begin(), id.end(), [](QChar c) {
               return c.unicode() > 0x20 && c.unicode() < 0x7F;
           });
}

// Holds references to the request and the output, so both must outlive it. setUp has to succeed
// before run is called, because run opens the client with the config_ that setUp fills in.
class Commands {
public:
    Commands(const Request& request, const Output& output) : request_(request), output_(output) {}

    // An empty result means wrong usage, explained in `problem`, and nothing has been sent by
    // then. Any Exit means the command was carried out or failed after its words were accepted.
    std::optional<Exit> run(QString& problem) {
        const QStringList& w = request_.words;
        if (w.isEmpty()) {
            problem = QStringLiteral("no command given");
            return std::nullopt;
        }
        const QString command = w.front();
        if (command == QLatin1String("discover") && w.size() == 1)
            return withClient([&] { return discover(); });
        if (command == QLatin1String("status") && w.size() == 1)
            return withTarget([&] { return read(HomeReadSet); });
        // This check and the next one settle the word counts first, so the branches below can read
        // w[1] and w[2] without testing again.
        if (command == QLatin1String("get") && w.size() == 1) {
            problem = QStringLiteral("get needs the names of the parameters to read");
            return std::nullopt;
        }
        if (command == QLatin1String("set") && w.size() != 3) {
            problem = QStringLiteral("set needs a parameter and its value, e.g. set power on");
            return std::nullopt;
        }
        if (command == QLatin1String("get")) {
            // Collects every number before anything is sent, so one unknown name stops the whole
            // command. Order and repeats are kept, and a parameter named twice is printed twice as
            // text.
            std::vector<std::uint8_t> numbers;
            for (qsizetype i = 1; i < w.size(); ++i) {
                const FanParameter* p = findParameter(w[i]);
                if (!p) {
                    problem = QStringLiteral("unknown parameter \"%1\"").arg(w[i]);
                    return std::nullopt;
                }
                numbers.push_back(p->number);
            }
            return withTarget([&] { return read(numbers); });
        }
        if (command == QLatin1String("set")) {
            const FanParameter* p = findParameter(w[1]);
            if (!p) {
                problem = QStringLiteral("unknown parameter \"%1\"").arg(w[1]);
                return std::nullopt;
            }
            // The value is checked and converted here, so a bad one is a usage error and never
            // reaches the network.
            const std::optional<WriteItem> write = buildWrite(*p, w[2], problem);
            if (!write)
                return std::nullopt;
            return withTarget([&] { return set(*p, *write); });
        }
        // These two arrive here only when extra words follow them, as their plain forms returned
        // above.
        if (command == QLatin1String("discover") || command == QLatin1String("status"))
            problem = QStringLiteral("%1 takes no arguments").arg(command);
        else
            problem = QStringLiteral("unknown command \"%1\"").arg(command);
        return std::nullopt;
    }

    // Works the other way round from run: a returned text is the problem, and an empty result
    // means success. Values start from the environment, and --port then replaces the one found
    // there.
    std::optional<QString> setUp() {
        config_ = link::LinkConfig::fromEnvironment();
        if (request_.port) {
            bool ok = false;
            // toUInt fails on signs, letters and empty text, while 0 and 70000 parse but fall to
            // the range test. The cast below therefore loses nothing.
            const uint port = request_.port->toUInt(&ok);
            if (!ok || port < 1 || port > 65535)
                return QStringLiteral("--port takes a number from 1 to 65535");
            config_.port = static_cast<std::uint16_t>(port);
        }
        // A host name or an IPv6 address has another protocol and is refused, so no name lookup is
        // ever needed.
        if (request_.host &&
            QHostAddress(*request_.host).protocol() != QAbstractSocket::IPv4Protocol)
            return QStringLiteral("--host takes a numeric IPv4 address");
        if (request_.id && !validDeviceId(*request_.id))
            return QStringLiteral("a device ID has 16 characters");
        return std::nullopt;
    }

private:
    // Builds the client only now, when config_ is final. `work` runs only with an open socket, so
    // the commands can use client_ without checking it.
    template <typename Work> Exit withClient(Work work) {
        client_.emplace(config_, request_.timeout);
        QString error;
        if (!client_->open(error)) {
            output_.error(QStringLiteral("no UDP socket: %1").arg(error));
            return Exit::NetworkError;
        }
        return work();
    }

    // findTarget returns an Exit only on failure; an empty result means target_ is ready for
    // `work`.
    template <typename Work> Exit withTarget(Work work) {
        return withClient([&] {
            if (const std::optional<Exit> failed = findTarget())
                return *failed;
            return work();
        });
    }

    // The access-point fan, or the fan of --id / --name, found by broadcast unless --host
    // says where it is.
    std::optional<Exit> findTarget() {
        std::optional<QString> id = request_.id;
        if (request_.name) {
            const settings::LoadResult loaded = settings::loadConnectionList();
            // Only an unreadable list stops here. Any other status goes on with the list it came
            // with, and a name that is not in it then ends in UnknownName.
            if (loaded.status == settings::LoadStatus::Unreadable) {
                output_.error(QStringLiteral("cannot read the connection list %1: %2")
                                  .arg(settings::settingsFilePath(), loaded.problem));
                return Exit::ListUnreadable;
            }
            const auto& items = loaded.list.userItems();
            // Names are compared exactly, and if two entries share one, the first in the list is
            // used.
            const auto match = std::find_if(items.begin(), items.end(), [&](const auto& item) {
                return item.name == *request_.name;
            });
            if (match == items.end()) {
                output_.error(QStringLiteral("no fan named \"%1\" in %2")
                                  .arg(*request_.name, settings::settingsFilePath()));
                return Exit::UnknownName;
            }
            id = match->deviceId;
        }
        // Without an ID the target keeps its default ID settings, and only the address is filled
        // in: --host if given, else the access point.
        if (!id) {
            target_.address = QHostAddress(request_.host.value_or(config_.apHost));
            return std::nullopt;
        }
        target_.deviceId = id->toStdString();
        target_.anyId = false;
        // With --host the address is known, so the broadcast is skipped and the ID serves only to
        // address the frames.
        if (request_.host) {
            target_.address = QHostAddress(*request_.host);
            return std::nullopt;
        }
        // A failed send is tested before the plain lack of an answer, so that a dead network is
        // not reported as a silent fan.
        const std::optional<QHostAddress> address = client_->locate(target_.deviceId);
        if (!address && client_->sendFailure())
            return unreachable(config_.broadcastHost);
        if (!address) {
            output_.error(QStringLiteral("no fan with ID %1 answered the broadcast to %2")
                              .arg(*id, config_.broadcastHost));
            return Exit::NoAnswer;
        }
        target_.address = *address;
        return std::nullopt;
    }

    // Call only after sendFailure has returned a value, since its text is dereferenced here.
    Exit unreachable(const QString& destination) {
        output_.error(QStringLiteral("the network is unreachable: nothing could be sent to %1 (%2)")
                          .arg(destination, *client_->sendFailure()));
        return Exit::Unreachable;
    }

    // `writes` writes were each followed by a read-back that waited the whole time-out.
    Exit noAnswer(int writes = 0) {
        if (client_->sendFailure())
            return unreachable(target_.address.toString());
        const QString where =
            QStringLiteral("%1 port %2").arg(target_.address.toString()).arg(config_.port);
        // Zero writes means a plain read with a single wait. After three writes at the default
        // time-out the message gives 3 * 3000 = 9000 ms in all.
        if (writes == 0)
            output_.error(QStringLiteral("no fan answered at %1 within %2 ms")
                              .arg(where)
                              .arg(request_.timeout.count()));
        else
            output_.error(QStringLiteral("no fan answered at %1: wrote %2 times and waited %3 ms "
                                         "for each read-back (%4 ms in all)")
                              .arg(where)
                              .arg(writes)
                              .arg(request_.timeout.count())
                              .arg(writes * request_.timeout.count()));
        return Exit::NoAnswer;
    }

    // Reads `numbers` until one answer holds all of them.
    std::optional<std::map<std::uint8_t, Item>> ask(std::span<const std::uint8_t> numbers,
                                                    Frame& reply) {
        const Frame request = buildFrame(kFunctionRead, numbers, 0, target_.deviceId, {});
        // The predicate turns down a frame that lacks even one requested number, so an answer to
        // some other request does not end the wait early.
        const auto answer = client_->request(target_, request, [&](const Frame& frame) {
            const auto items = itemsByNumber(frame);
            return std::all_of(numbers.begin(), numbers.end(),
                               [&](std::uint8_t n) { return items.count(n) != 0; });
        });
        if (!answer)
            return std::nullopt;
        // The items point into the frame's bytes, so they are taken from the caller's `reply`;
        // `answer` ends with this method and would leave them dangling.
        reply = *answer;
        return itemsByNumber(reply);
    }

    // Prints the values that arrived even when others are missing, names each missing one as an
    // error, and then returns NoAnswer. Each number must be in the parameter table, as the lookup
    // is used unchecked.
    Exit read(std::span<const std::uint8_t> numbers) {
        Frame reply;
        const auto items = ask(numbers, reply);
        // An answer without any items is treated like no answer at all.
        if (!items || items->empty())
            return noAnswer();
        bool missing = false;
        for (std::uint8_t number : numbers) {
            const FanParameter* p = findParameter(number);
            const auto found = items->find(number);
            if (found == items->end()) {
                missing = true;
                output_.error(
                    QStringLiteral("the fan did not report %1").arg(QLatin1String(p->name)));
                continue;
            }
            if (!request_.json)
                output_.line(QStringLiteral("%1: %2").arg(QLatin1String(p->name),
                                                          valueText(*p, found->second)));
        }
        if (request_.json)
            output_.json(QJsonDocument(valuesJson(numbers, *items)));
        return missing ? Exit::NoAnswer : Exit::Ok;
    }

    // `answered` separates a silent fan from one that replied without this parameter; the result
    // is empty in both cases. set needs the difference to choose its exit status.
    std::optional<Item> readBack(const FanParameter& p, bool& answered) {
        Frame reply;
        const std::uint8_t number[] = {p.number};
        const auto items = ask(number, reply);
        answered = items.has_value();
        if (!items || !items->count(p.number))
            return std::nullopt;
        // The item's bytes point into `reply`, which ends here.
        lastReply_ = std::move(reply);
        // Parsed again from lastReply_, so the item's bytes stay valid until the next successful
        // read-back replaces that frame. Take what you need from an item before reading back
        // again.
        return itemsByNumber(lastReply_).at(p.number);
    }

    // Turns a reported item into its raw number; the result is empty if there is no item or
    // rawValue finds no number in it.
    std::optional<std::uint32_t> held(const FanParameter& p, const std::optional<Item>& item) {
        return item ? rawValue(p, *item) : std::nullopt;
    }

    // Sends the write and reads the parameter back, up to WriteAttempts times, until the fan holds
    // the expected value. If the second read-back confirms it, the loop ends after two writes.
    Exit set(const FanParameter& p, const WriteItem& write) {
        if (p.number == param::kBoost && write.expected == 1) {
            // The window starts boost only while the fan runs.
            bool answered = false;
            // `power` is reduced to a number at once, because the item behind it lives in
            // lastReply_, which the read-backs below replace.
            const FanParameter& powerParameter = *findParameter(param::kPower);
            const auto power = held(powerParameter, readBack(powerParameter, answered));
            if (!answered)
                return noAnswer();
            // An empty `power` also differs from 1, so a fan that answers without a usable power
            // value counts as off.
            if (power != 1u) {
                output_.error(QStringLiteral("the fan is off: boost starts only while it runs"));
                return Exit::NotTaken;
            }
        }
        const Frame frame = writeFrame(p, write, target_.deviceId);
        bool everAnswered = false;
        std::optional<Item> item;
        int writes = 0;
        // A failed send ends the attempts early, since repeating it would only add waiting.
        while (writes < WriteAttempts && !client_->sendFailure()) {
            client_->send(target_, frame);
            ++writes;
            bool answered = false;
            item = readBack(p, answered);
            // One answer in any round is enough: a fan that replied once and then fell silent ends
            // in NotTaken below, not in NoAnswer.
            everAnswered = everAnswered || answered;
            if (held(p, item) == write.expected)
                break;
        }
        // If sending had already failed there may be no writes to report; noAnswer then looks at
        // the send failure first and returns Unreachable.
        if (!everAnswered)
            return noAnswer(writes);
        // The loop can end by success, by running out of attempts or by a send failure, so the
        // last read-back is compared once more. If that one brought nothing, the message says
        // "nothing".
        if (held(p, item) != write.expected) {
            output_.error(QStringLiteral("the fan holds %1 = %2 after the write")
                              .arg(QLatin1String(p.name),
                                   item ? valueText(p, *item) : QStringLiteral("nothing")));
            return Exit::NotTaken;
        }
        // The value the fan now holds, typed as `get --json` types it.
        if (request_.json)
            output_.json(QJsonDocument(QJsonObject{{QLatin1String(p.name), valueJson(p, *item)}}));
        else
            output_.line(QStringLiteral("%1: set").arg(QLatin1String(p.name)));
        return Exit::Ok;
    }

    // The list is printed before the outcome is judged, so with --json an empty search still gives
    // a valid empty array on the output, next to the error and its exit status.
    Exit discover() {
        const std::vector<FoundFan> fans = client_->discover();
        if (request_.json) {
            QJsonArray list;
            for (const FoundFan& fan : fans)
                list.append(
                    QJsonObject{{QStringLiteral("id"), QString::fromStdString(fan.deviceId)},
                                {QStringLiteral("address"), fan.address.toString()}});
            output_.json(QJsonDocument(list));
        } else {
            for (const FoundFan& fan : fans)
                output_.line(QStringLiteral("%1  %2").arg(QString::fromStdString(fan.deviceId),
                                                          fan.address.toString()));
        }
        // An empty result has two causes. A failed send means the broadcast never went out, and
        // this is reported ahead of the missing answers.
        if (fans.empty() && client_->sendFailure())
            return unreachable(config_.broadcastHost);
        if (fans.empty()) {
            output_.error(QStringLiteral("no fan answered the broadcast to %1 port %2")
                              .arg(config_.broadcastHost)
                              .arg(config_.port));
            return Exit::NoAnswer;
        }
        return Exit::Ok;
    }

    const Request& request_;
    const Output& output_;
    link::LinkConfig config_;
    // Empty until withClient builds it, because its settings are known only after setUp.
    std::optional<FanClient> client_;
    FanTarget target_;
    // Owns the bytes that the item returned by readBack points into.
    Frame lastReply_;
};

} // namespace

namespace {

// One line per entry of the parameter table, so a new parameter appears in the help without a
// change here. The width of -28 pads names on the right to line up the second column.
QString jsonKeys() {
    QString keys;
    for (const FanParameter& p : parameters())
        keys +=
            QStringLiteral("  %1 %2\n").arg(QLatin1String(p.name), -28).arg(jsonTypeDescription(p));
    return keys;
}

// A writeFunction of 0 marks a parameter that can only be read, so it has no form to show.
QString writeForms() {
    QString forms;
    for (const FanParameter& p : parameters())
        if (p.writeFunction != 0)
            forms += QStringLiteral("  %1 %2\n")
                         .arg(QLatin1String(p.name), -28)
                         .arg(writeFormDescription(p));
    return forms;
}

} // namespace

QString fanCliUsage() {
    QString writable;
    // Power and boost are left out because the command list in the text already gives each its own
    // line.
    for (const FanParameter& p : parameters())
        if (p.writeFunction != 0 && p.number != param::kPower && p.number != param::kBoost)
            writable += QStringLiteral(" ") + QLatin1String(p.name);
    QString readable;
    for (const FanParameter& p : parameters())
        readable += QStringLiteral(" ") + QLatin1String(p.name);
    // All four parts go in through a single arg call, so a percent sign inside an inserted text is
    // not taken for a placeholder. The exit numbers listed here are plain text and must be kept in
    // step with Exit.
    return QStringLiteral(
               "Usage: talso_fan_cli [options] COMMAND\n"
               "\n"
               "The fan remote's work without its window.\n"
               "\n"
               "Commands:\n"
               "  discover            list the fans on the network (type 6): ID and address\n"
               "  status              the home page's values\n"
               "  get PARAM...        the values of these parameters\n"
               "  set power on|off    turn the fan on or off\n"
               "  set boost on|off    start boost (only while the fan runs) or stop it\n"
               "  set PARAM VALUE     write a setting; it is read back to confirm it\n"
               "\n"
               "Options:\n"
               "  --id ID             the fan with this device ID, found by broadcast\n"
               "  --name NAME         the fan of that name in the window's connection list\n"
               "  --host ADDRESS      the fan's IPv4 address (default: the access point)\n"
               "  --port N            UDP port (default 4000)\n"
               "  --timeout MS        how long to wait for the fan (default 3000)\n"
               "  --json              results as JSON\n"
               "  -h, --help          this text\n"
               "\n"
               "Parameters:%1\n"
               "Writable:%2\n"
               "\n"
               "What set takes (also the forms that get prints, as text or as JSON):\n"
               "%3"
               "\n"
               "Environment: TALSO_FAN_AP_HOST, TALSO_FAN_BROADCAST_HOST, TALSO_FAN_PORT and\n"
               "TALSO_FAN_DOCUMENTS_DIR, as for the window.\n"
               "\n"
               "Exit status:\n"
               "  0  success\n"
               "  2  bad arguments\n"
               "  3  no fan answered in time\n"
               "  4  --name names no fan of the connection list\n"
               "  5  the fan does not hold the value written\n"
               "  6  no UDP socket could be opened\n"
               "  7  the network is unreachable: nothing could be sent\n"
               "  8  --name: the connection list exists but cannot be read\n"
               "\n"
               "With --json, discover prints a list of {\"id\", \"address\"}; status, get and\n"
               "set print one object with a key per parameter (set: the value read back):\n"
               "%4")
        .arg(readable, writable, writeForms(), jsonKeys());
}

// Help wins over any command and needs neither setUp nor a network, but only if all the arguments
// could be parsed.
int runFanCli(const QStringList& arguments, std::FILE* out, std::FILE* err) {
    const Output output(out, err);
    QString problem;
    const std::optional<Request> request = parse(arguments, problem);
    if (request && request->help) {
        output.line(fanCliUsage());
        return static_cast<int>(Exit::Ok);
    }
    // Stays empty if parsing, setUp or run found a usage mistake. All three leave their text in
    // `problem`, so the single message below serves them all.
    std::optional<Exit> outcome;
    if (request) {
        Commands commands(*request, output);
        if (const std::optional<QString> setUpProblem = commands.setUp())
            problem = *setUpProblem;
        else
            outcome = commands.run(problem);
    }
    if (!outcome) {
        output.error(problem + QStringLiteral(" (talso_fan_cli --help lists the commands)"));
        return static_cast<int>(Exit::Usage);
    }
    return static_cast<int>(*outcome);
}

} // namespace talso::cli
