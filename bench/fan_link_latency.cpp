// Reply-to-dispatcher latency of the fan link and its wake-ups while idle, on loopback with
// the simulated fan. Prints figures; passes or fails nothing.
//   fan_link_latency [samples] [idle seconds]

#include "fan_bench_support.h"
#include "link/fan_link.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <QtCore/qtestsupport_core.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using talso::bench::Clock;
using talso::bench::FanOnThread;

namespace {

talso::link::LinkConfig loopbackConfig(std::uint16_t port) {
    talso::link::LinkConfig config;
    config.apHost = QStringLiteral("127.0.0.1");
    config.broadcastHost = QStringLiteral("127.255.255.255");
    config.port = port;
    return config;
}

// Expects sorted, non-empty input, as size() - 1 would wrap on an empty vector. The rank is cut
// down, not rounded: for 2000 samples, p 0.99 gives 1979.01 and so index 1979.
double percentile(std::vector<double> sorted, double p) {
    const auto index = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1));
    return sorted[index];
}

// Lets the link poll a simulated fan until the wanted number of replies has been dispatched, then
// subtracts the fan's send stamps from the dispatch stamps. Both come from the same steady clock
// in one process, so they can be compared directly.
void measureLatency(int samples) {
    FanOnThread fan;
    talso::link::LinkConfig config = loopbackConfig(fan.fan->port());
    config.pollInterval = 2ms; // more samples per second; the path of a reply is the same

    std::vector<Clock::time_point> dispatched;
    // Reserved up front so that growing the vector does not add to the latency being measured.
    dispatched.reserve(samples);
    talso::link::FanLink link(config);
    // A plain event loop, as the UI thread runs: QTest::qWaitFor would sleep between checks.
    QEventLoop loop;
    link.setDispatcher([&](const talso::protocol::Frame&) {
        // The stamp comes first, so the bookkeeping below is not part of its sample.
        dispatched.push_back(Clock::now());
        if (static_cast<int>(dispatched.size()) == samples) {
            loop.quit();
        }
        return talso::link::ReplyContent{};
    });
    // Caps the run at 60 s if too few replies arrive; the figures then cover those that did.
    QTimer::singleShot(60s, &loop, &QEventLoop::quit);
    link.start();
    loop.exec();

    // Replies and dispatches pair up in order: nothing is lost on loopback.
    const std::vector<Clock::time_point> sent = fan.fan->replySent();
    // The fan may have sent replies that were not yet dispatched when the loop ended, so the
    // longer list is cut to the shorter.
    const std::size_t pairs = std::min(sent.size(), dispatched.size());
    std::vector<double> micros;
    for (std::size_t i = 0; i < pairs; ++i) {
        micros.push_back(
            std::chrono::duration<double, std::micro>(dispatched[i] - sent[i]).count());
    }
    if (micros.empty()) {
        std::printf("latency: no replies reached the dispatcher\n");
        return;
    }
    std::sort(micros.begin(), micros.end());
    std::printf("reply arrival -> dispatcher: %zu samples, median %.1f us, p99 %.1f us, "
                "max %.1f us\n",
                micros.size(), percentile(micros, 0.5), percentile(micros, 0.99), micros.back());
}

// Counts for one thread of this process, by its kernel thread ID. The match is tied to the start
// of the line, which keeps the nonvoluntary line out. Returns -1 if there is no such line.
long voluntarySwitches(long tid) {
    std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
            return std::stol(line.substr(line.find(':') + 1));
        }
    }
    return -1;
}

// Measures the link thread in two ways over the same span: how often its event loop wakes, and how
// often the kernel saw the thread block. The fan's thread and the main thread are not included.
void measureIdleWakeups(int seconds) {
    FanOnThread fan;
    talso::link::FanLink link(loopbackConfig(fan.fan->port()));
    std::atomic<int> dispatched{0};
    link.setDispatcher([&](const talso::protocol::Frame&) {
        ++dispatched;
        return talso::link::ReplyContent{};
    });
    link.start();
    // Settle: the first poll and its answer.
    if (!QTest::qWaitFor([&] { return dispatched > 0; }, 5000)) {
        std::printf("idle: the fan never answered\n");
    }

    std::atomic<long> awakenings{0};
    long tid = 0;
    // The dispatcher object lives in the link's thread, so using it as the context runs the lambda
    // there. That is what makes gettid() return the link thread's ID, and blocking guarantees that
    // tid is set before the counters are read below.
    QMetaObject::invokeMethod(
        QAbstractEventDispatcher::instance(link.linkThread()),
        [&] {
            tid = gettid();
            auto* dispatcher = QAbstractEventDispatcher::instance(link.linkThread());
            // The direct connection counts on the link thread itself. A queued one would post an
            // event for each wake-up and disturb the figure.
            QObject::connect(
                dispatcher, &QAbstractEventDispatcher::awake, dispatcher, [&] { ++awakenings; },
                Qt::DirectConnection);
        },
        Qt::BlockingQueuedConnection);
    // The starting values are taken after the first answer, so that start-up and the first
    // exchange are left out of the rates.
    const long switchesBefore = voluntarySwitches(tid);
    const int dispatchedBefore = dispatched;
    // The main thread waits in a plain event loop, so nothing here polls the link during the
    // measurement.
    QEventLoop loop;
    QTimer::singleShot(std::chrono::seconds(seconds), &loop, &QEventLoop::quit);
    loop.exec();
    const long switches = voluntarySwitches(tid) - switchesBefore;

    std::printf("idle link (default 1000 ms poll, fan answering) over %d s: %.1f event-loop "
                "wake-ups/s, %.1f voluntary context switches/s, %.1f answers/s\n",
                seconds, static_cast<double>(awakenings) / seconds,
                static_cast<double>(switches) / seconds,
                static_cast<double>(dispatched - dispatchedBefore) / seconds);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The lower limit of 1 also covers text that atoi reads as 0, and keeps the idle rates from
    // dividing by zero.
    const int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int idleSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    measureLatency(samples);
    measureIdleWakeups(idleSeconds);
    return 0;
}
