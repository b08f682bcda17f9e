// The home-automation bridge: the fans on an MQTT broker.
#include "mqtt/bridge.h"
#include "mqtt/bridge_options.h"
#include "mqtt/fan_list.h"
#include "settings/connection_settings.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using talso::mqtt::Exit;

// The signal handler writes to index 1 and the event loop watches index 0.
int stopPipe[2] = {-1, -1};

// Runs in signal context, where Qt calls and logging are not allowed. write() is
// async-signal-safe, so a single byte wakes the notifier in main() and the actual stop happens on
// the event loop.
void onStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
}

int exitWith(Exit status) {
    return static_cast<int>(status);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    // The first argument is the program's own name, which is not an option.
    arguments.removeFirst();

    QString problem;
    std::optional<talso::mqtt::BridgeOptions> options =
        talso::mqtt::parseBridgeOptions(arguments, problem);
    if (!options) {
        talso::mqtt::log(problem);
        std::fputs(talso::mqtt::bridgeUsage().toUtf8().constData(), stderr);
        return exitWith(Exit::Usage);
    }
    // Help that was asked for is regular output on stdout with status Ok; after a parse error the
    // same text goes to stderr.
    if (options->help) {
        std::fputs(talso::mqtt::bridgeUsage().toUtf8().constData(), stdout);
        return exitWith(Exit::Ok);
    }
    if (!options->passwordFile.isEmpty()) {
        options->broker.password = talso::mqtt::readPasswordFile(options->passwordFile, problem);
        if (!options->broker.password) {
            talso::mqtt::log(problem);
            return exitWith(Exit::Unreadable);
        }
    }
    // Checked before the bridge exists, so a bad CA file ends the program with its own status and
    // no connection is attempted.
    if (!options->broker.caFile.isEmpty()) {
        if (const std::optional<QString> caProblem =
                talso::mqtt::caFileProblem(options->broker.caFile)) {
            talso::mqtt::log(*caProblem);
            return exitWith(Exit::Unreadable);
        }
    }
    const QString settingsPath = talso::settings::settingsFilePath();
    if (talso::mqtt::fansToServe(options->fans, settingsPath).empty()) {
        talso::mqtt::log(
            QStringLiteral("no fan to serve: give --fan or add fans to %1").arg(settingsPath));
        return exitWith(Exit::NoFans);
    }

    talso::link::LinkConfig link = talso::link::LinkConfig::fromEnvironment();
    // The interval from the options replaces the one in the environment's configuration, and has
    // to be set before the bridge is given the link.
    link.pollInterval = options->pollInterval;
    talso::mqtt::Bridge bridge(*options, link, settingsPath);
    // Connected before start(), so a fatal error raised from then on finds a receiver. The bridge
    // is stopped first, then the loop is told to end with the error's status.
    QObject::connect(&bridge, &talso::mqtt::Bridge::fatal, &app,
                     [&](Exit status, const QString& message) {
                         talso::mqtt::log(message);
                         bridge.stop();
                         app.exit(exitWith(status));
                     });

    // SIGTERM (systemd) and SIGINT end the bridge with a goodbye on the event loop.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, stopPipe) != 0) {
        talso::mqtt::log(QStringLiteral("cannot set up the stop signal"));
        return exitWith(Exit::NetworkError);
    }
    QSocketNotifier stopNotifier(stopPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, [&] {
        talso::mqtt::log(QStringLiteral("stopping"));
        bridge.stop();
        app.exit(exitWith(Exit::Ok));
    });
    // The handlers come after the socket pair and the notifier, so they never write to descriptor
    // -1. A signal that arrives earlier keeps its previous action.
    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGINT, onStopSignal);

    // A failed start returns its status and message here, without entering the event loop.
    if (const auto failure = bridge.start()) {
        talso::mqtt::log(failure->second);
        return exitWith(failure->first);
    }
    // Returns the code given to app.exit(): Ok after a stop signal, the error's status after a
    // fatal one.
    return app.exec();
}
