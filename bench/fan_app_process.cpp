// Talso_Fan as a process on loopback against a simulated fan in this program: start-up time
// from launch to the first poll on the wire, CPU time and wake-ups of the idle app, and its
// resident memory over a longer run. Prints figures; passes or fails nothing.
//   fan_app_process [--literal] [--launches N] [--idle S] [--memory S]
// --literal runs fan_literal_app (the first design's sleeping threads) instead.

#include "fan_bench_support.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

using namespace std::chrono_literals;
using talso::bench::Clock;

namespace {

// Spins a local event loop rather than sleeping, so this thread keeps serving its own Qt events,
// QProcess's among them. The simulated fan answers on its own thread either way.
void wait(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bool literal = false;
    int launches = 5;
    int idleSeconds = 60;
    int memorySeconds = 180;
    // A flag that needs a value is skipped when it comes last, and unknown arguments are ignored.
    // atoi gives 0 for text that is no number, which becomes 1 for launches and idle seconds; for
    // --memory, 0 turns the memory phase off.
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--literal") == 0)
            literal = true;
        else if (std::strcmp(argv[i], "--launches") == 0 && hasValue)
            launches = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--idle") == 0 && hasValue)
            idleSeconds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--memory") == 0 && hasValue)
            memorySeconds = std::max(0, std::atoi(argv[++i]));
    }
    const QString program =
        QCoreApplication::applicationDirPath() +
        (literal ? QStringLiteral("/fan_literal_app") : QStringLiteral("/Talso_Fan"));
    // One folder serves all the launches, so whatever an early one writes there is present for the
    // next. It is removed when main returns.
    QTemporaryDir documents;

    // Launches the program against the given fan and returns the process with its start-up time,
    // or with an empty time if no request came. The fan must be fresh, because it keeps the time
    // of its first request for good.
    auto start = [&](talso::bench::FanOnThread& fan) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TALSO_FAN_AP_HOST", "127.0.0.1");
        env.insert("TALSO_FAN_BROADCAST_HOST", "127.255.255.255");
        // The port is known here because the FanOnThread constructor returns only after the socket
        // is bound.
        env.insert("TALSO_FAN_PORT", QString::number(fan.fan->port()));
        env.insert("TALSO_FAN_DOCUMENTS_DIR", documents.path());
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        // Taken before start(), so creating the process counts towards the start-up time.
        const auto launched = Clock::now();
        process->start(program, {});
        std::optional<double> startupMs;
        // At most 10000 rounds of at least 1 ms, so about 10 s or a little more. The sleep does
        // not coarsen the result: the fan's thread stamps the request as it reads it, and this
        // loop just notices it later.
        for (int waited = 0; waited < 10000 && !fan.fan->firstRequest(); ++waited) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(1ms);
        }
        if (const auto first = fan.fan->firstRequest())
            startupMs = std::chrono::duration<double, std::milli>(*first - launched).count();
        return std::make_pair(std::move(process), startupMs);
    };
    // Asks the process to end and kills it if it is still there after 3 s. The second wait
    // collects the killed process before its QProcess is destroyed.
    auto stop = [](QProcess& process) {
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    };

    std::printf("%s\n", qPrintable(program));
    std::vector<double> startups;
    for (int i = 0; i < launches; ++i) {
        // A new fan for each launch gives an empty first-request time and a new port.
        talso::bench::FanOnThread fan;
        auto [process, startupMs] = start(fan);
        if (!startupMs) {
            std::printf("launch %d: no poll within 10 s\n", i + 1);
            return 1;
        }
        startups.push_back(*startupMs);
        stop(*process);
    }
    std::printf("start-up, launch to first poll on the wire (%d launches): median %.1f ms, "
                "min %.1f ms, max %.1f ms\n",
                launches, talso::bench::percentile(startups, 0.5),
                talso::bench::percentile(startups, 0), talso::bench::percentile(startups, 1));

    talso::bench::FanOnThread fan;
    auto [process, startupMs] = start(fan);
    const pid_t pid = static_cast<pid_t>(process->processId());
    wait(5s); // settle: first polls answered, pages laid out
    // The clock starts before the first sample and is read again after the second, so the span
    // covers both readings. The counters are totals since launch, so only their differences
    // describe the idle phase: 0.03 s of CPU time over 60 s prints as 0.05 %.
    const auto idleStart = Clock::now();
    const auto before = talso::bench::sampleProcess(pid);
    const int requestsBefore = fan.fan->requests();
    wait(std::chrono::seconds(idleSeconds));
    const auto after = talso::bench::sampleProcess(pid);
    const double seconds = std::chrono::duration<double>(Clock::now() - idleStart).count();
    const auto switches = talso::bench::switchesBetween(before, after);
    std::printf("idle over %.0f s (polling an answering fan, %zu threads at start, %zu at end): "
                "CPU %.3f %% of one core, wake-ups %.1f/s (voluntary context switches; "
                "%.1f/s involuntary), %.2f polls/s\n",
                seconds, before.switches.size(), after.switches.size(),
                100.0 * (after.cpuSeconds - before.cpuSeconds) / seconds,
                static_cast<double>(switches.voluntary) / seconds,
                static_cast<double>(switches.involuntary) / seconds,
                (fan.fan->requests() - requestsBefore) / seconds);

    if (memorySeconds > 0) {
        // Least-squares slope of RSS over time, sampled every 10 s.
        std::vector<std::pair<double, double>> points;
        const auto memoryStart = Clock::now();
        // Both ends are sampled, with no wait after the last one: 180 s gives 19 points, 25 s
        // gives three (0, 10 and 20 s), and less than 10 s gives one.
        for (int t = 0; t <= memorySeconds; t += 10) {
            points.emplace_back(std::chrono::duration<double>(Clock::now() - memoryStart).count(),
                                static_cast<double>(talso::bench::sampleProcess(pid).rssKb));
            if (t + 10 <= memorySeconds)
                wait(10s);
        }
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (const auto& [x, y] : points) {
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        const double n = static_cast<double>(points.size());
        // The slope is in KB per second. Points (0, 100), (10, 110) and (20, 120) give sx 30, sy
        // 330, sxx 500 and sxy 3500, so (10500 - 9900) / (1500 - 900) = 1, printed as +60 KB/min.
        // A single point would divide by zero, hence the flat trend.
        const double slope = n > 1 ? (n * sxy - sx * sy) / (n * sxx - sx * sx) : 0;
        // The first point lies about 5 s of settling plus the idle phase after launch. With 60 s
        // idle, 535 s remain until ten minutes, and the slope is carried over that span.
        std::printf("resident memory over %d s more of polling: %.0f KB at start, %.0f KB at end, "
                    "trend %+.1f KB/min, extrapolated to 10 min of polling: %.0f KB\n",
                    memorySeconds, points.front().second, points.back().second, slope * 60,
                    points.front().second + slope * (600 - idleSeconds - 5));
    }
    stop(*process);
    return 0;
}
