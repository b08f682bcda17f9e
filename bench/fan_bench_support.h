// Shared pieces of the fan benchmarks: a simulated fan on its own thread that stamps what it
// receives and sends, and figures read from /proc for a process under test.

#pragma once

#include "simulator/fan_model.h"

#include <QHostAddress>
#include <QObject>
#include <QThread>
#include <QUdpSocket>

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

#include <sys/types.h>

namespace talso::bench {

using Clock = std::chrono::steady_clock;

// The fan model behind a loopback socket. It answers every request, remembers when the first
// one came, and can send unsolicited speed replies (each with a new rpm value) so that a
// latency run gets many samples without waiting for the one-second poll.
class TimedFan : public QObject {
public:
    std::uint16_t port() const { return port_; }

    void begin();
    // Sends `count` speed replies to the last requester, `minGap` to `maxGap` apart (random
    // phase against any polling loop). Values start at `firstValue`. Runs on the fan's thread.
    void startBurst(int count, std::chrono::milliseconds minGap, std::chrono::milliseconds maxGap,
                    std::uint16_t firstValue);

    std::optional<Clock::time_point> firstRequest() const;
    // When each answer to a request left, stamped just before its send: on loopback the
    // datagram is in the peer's socket when the send returns.
    std::vector<Clock::time_point> replySent() const;
    int requests() const;
    bool hasPeer() const;
    // Send time of each burst value.
    std::map<std::uint16_t, Clock::time_point> burstSent() const;
    bool burstDone() const;

private:
    void sendNext();

    talso::simulator::FanModel model_;
    QUdpSocket* socket_ = nullptr;
    std::uint16_t port_ = 0;
    QHostAddress peer_;
    quint16 peerPort_ = 0;

    mutable std::mutex mutex_;
    std::optional<Clock::time_point> firstRequest_;
    std::vector<Clock::time_point> replySent_;
    int requests_ = 0;
    std::map<std::uint16_t, Clock::time_point> burstSent_;
    int burstLeft_ = 0;
    std::uint16_t nextValue_ = 0;
    std::chrono::milliseconds minGap_{0}, maxGap_{0};
    std::mt19937 random_{12345};
};

// A TimedFan on a thread of its own.
struct FanOnThread {
    QThread thread;
    TimedFan* fan = new TimedFan();

    FanOnThread();
    ~FanOnThread();
};

// What /proc tells about a process: CPU time of all its threads, context switches of each live
// thread, resident memory.
struct ProcessSample {
    double cpuSeconds = 0;
    // Thread ID -> voluntary and involuntary context switches.
    std::map<long, std::pair<long, long>> switches;
    long rssKb = 0;
};
ProcessSample sampleProcess(pid_t pid);

// Context switches between two samples, over the threads alive at both (idle thread-pool
// threads that retire meanwhile would otherwise subtract their whole history).
struct SwitchDelta {
    long voluntary = 0;
    long involuntary = 0;
};
SwitchDelta switchesBetween(const ProcessSample& before, const ProcessSample& after);

double percentile(std::vector<double> values, double p);

} // namespace talso::bench
