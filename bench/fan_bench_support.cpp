/*
 * Runs a simulated fan on a worker thread and turns /proc counters into figures for the
 * benchmarks. Constructing FanOnThread moves the fan to its thread and binds the socket there;
 * from then on each datagram is stamped, handed to the model and answered on that thread. A burst
 * works beside this as a chain of timers that sends made-up speed values to the last requester.
 * The benchmark's thread reads the stamps and counters through getters that copy them under one
 * mutex. Process samples are running totals, so callers take two and subtract.
 */
#include "fan_bench_support.h"

#include "protocol/frame.h"
#include "protocol/parameters.h"
#include "protocol/values.h"

#include <QDir>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

namespace talso::bench {

// Must run on the fan's own thread, after the move: the socket is created here so that it belongs
// to that thread and its events arrive there.
void TimedFan::begin() {
    socket_ = new QUdpSocket(this);
    socket_->setProxy(QNetworkProxy::NoProxy);
    // Port 0 lets the system pick a free port, which can be read back once the bind is done.
    socket_->bind(QHostAddress::LocalHost, 0);
    port_ = socket_->localPort();
    connect(socket_, &QUdpSocket::readyRead, this, [this] {
        // Drains the socket, since one readyRead can stand for several datagrams and is not
        // repeated for those left unread.
        while (socket_->hasPendingDatagrams()) {
            const QNetworkDatagram request = socket_->receiveDatagram();
            const auto now = Clock::now();
            {
                // The lock covers the bookkeeping alone and is released before the model works, so
                // a getter on another thread does not wait for the reply to be built.
                std::lock_guard lock(mutex_);
                if (!firstRequest_)
                    firstRequest_ = now;
                ++requests_;
                peer_ = request.senderAddress();
                peerPort_ = static_cast<quint16>(request.senderPort());
            }
            const QByteArray bytes = request.data();
            const auto reply = model_.handle(protocol::Frame(bytes.begin(), bytes.end()));
            // Such a request is counted but gets no send stamp, so requests() can exceed the size
            // of replySent().
            if (!reply)
                continue;
            {
                std::lock_guard lock(mutex_);
                replySent_.push_back(Clock::now());
            }
            socket_->writeDatagram(reinterpret_cast<const char*>(reply->data()),
                                   static_cast<qint64>(reply->size()), request.senderAddress(),
                                   static_cast<quint16>(request.senderPort()));
        }
    });
}

std::vector<Clock::time_point> TimedFan::replySent() const {
    std::lock_guard lock(mutex_);
    return replySent_;
}

// Needs a peer, so wait for hasPeer() first. The first value leaves at once: a count of 3 from
// 1000 sends 1000, 1001 and 1002. A count of 0 just clears the old send times.
void TimedFan::startBurst(int count, std::chrono::milliseconds minGap,
                          std::chrono::milliseconds maxGap, std::uint16_t firstValue) {
    {
        std::lock_guard lock(mutex_);
        burstLeft_ = count;
        nextValue_ = firstValue;
        minGap_ = minGap;
        maxGap_ = maxGap;
        burstSent_.clear();
    }
    sendNext();
}

// Sends one value and arms a timer for the next call. The call after the last value finds
// burstLeft_ at 0 and ends the chain.
void TimedFan::sendNext() {
    std::uint16_t value = 0;
    {
        std::lock_guard lock(mutex_);
        if (burstLeft_ == 0)
            return;
        --burstLeft_;
        value = nextValue_++;
    }
    // Polls answered meanwhile report the same value, so they do not change the label.
    model_.setValue(protocol::param::kSpeedRpm, {static_cast<std::uint8_t>(value & 0xFF),
                                                 static_cast<std::uint8_t>(value >> 8)});
    const protocol::Frame item = protocol::encodeWord(protocol::param::kSpeedRpm, value);
    const protocol::Frame frame = protocol::buildFrame(protocol::kFunctionResponse, item, 0,
                                                       protocol::kDefaultDeviceId, "1111");
    {
        std::lock_guard lock(mutex_);
        burstSent_[value] = Clock::now();
    }
    // The peer is read without the lock because the thread that runs this is also the one that
    // writes it.
    socket_->writeDatagram(reinterpret_cast<const char*>(frame.data()),
                           static_cast<qint64>(frame.size()), peer_, peerPort_);
    // Both ends are included, and minGap must not exceed maxGap. The generator has a fixed seed,
    // so each new fan draws the same sequence.
    std::uniform_int_distribution<int> gap(static_cast<int>(minGap_.count()),
                                           static_cast<int>(maxGap_.count()));
    QTimer::singleShot(std::chrono::milliseconds(std::max(1, gap(random_))), Qt::PreciseTimer, this,
                       [this] { sendNext(); });
}

std::optional<Clock::time_point> TimedFan::firstRequest() const {
    std::lock_guard lock(mutex_);
    return firstRequest_;
}

int TimedFan::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool TimedFan::hasPeer() const {
    std::lock_guard lock(mutex_);
    return peerPort_ != 0;
}

std::map<std::uint16_t, Clock::time_point> TimedFan::burstSent() const {
    std::lock_guard lock(mutex_);
    return burstSent_;
}

bool TimedFan::burstDone() const {
    std::lock_guard lock(mutex_);
    return burstLeft_ == 0;
}

// The blocking call returns once begin() has finished on the new thread, which makes port() valid
// and lets it be read without a lock. The fan is deleted by its own thread as that thread
// finishes.
FanOnThread::FanOnThread() {
    fan->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, fan, &QObject::deleteLater);
    thread.start();
    QMetaObject::invokeMethod(fan, &TimedFan::begin, Qt::BlockingQueuedConnection);
}

// Waits for the thread to end, as a QThread must not be destroyed while running. The fan pointer
// is dead afterwards.
FanOnThread::~FanOnThread() {
    thread.quit();
    thread.wait();
}

namespace {

// The key must start the line, so "voluntary_ctxt_switches:" does not match the
// "nonvoluntary_ctxt_switches:" line. stol skips the blanks and stops at the unit: "VmRSS:   51234
// kB" gives 51234. A missing line gives 0.
long statusField(const std::string& path, const std::string& key) {
    std::ifstream status(path);
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    return 0;
}

} // namespace

ProcessSample sampleProcess(pid_t pid) {
    ProcessSample sample;
    const std::string base = "/proc/" + std::to_string(pid);
    {
        std::ifstream stat(base + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // Fields after the command name, which may hold spaces: state is field 3.
        std::istringstream rest(text.substr(text.rfind(')') + 2));
        std::vector<std::string> fields{std::istream_iterator<std::string>(rest), {}};
        // Index 0 is field 3, so 11 and 12 are fields 14 and 15, user and system time in clock
        // ticks. At 100 ticks per second, 250 and 50 make 3 s.
        if (fields.size() > 12) {
            const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
            sample.cpuSeconds = (std::stod(fields[11]) + std::stod(fields[12])) / ticks;
        }
    }
    sample.rssKb = statusField(base + "/status", "VmRSS:");
    const QDir tasks(QString::fromStdString(base + "/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const std::string path = base + "/task/" + task.toStdString() + "/status";
        sample.switches[task.toLong()] = {statusField(path, "voluntary_ctxt_switches:"),
                                          statusField(path, "nonvoluntary_ctxt_switches:")};
    }
    return sample;
}

// If thread 10 goes from 100 to 130 voluntary switches, thread 11 ends and thread 12 appears, the
// result is 30.
SwitchDelta switchesBetween(const ProcessSample& before, const ProcessSample& after) {
    SwitchDelta delta;
    for (const auto& [tid, counts] : after.switches) {
        const auto earlier = before.switches.find(tid);
        if (earlier == before.switches.end())
            continue;
        delta.voluntary += counts.first - earlier->second.first;
        delta.involuntary += counts.second - earlier->second.second;
    }
    return delta;
}

// Takes the nearest rank after sorting its own copy. For five values, p 0.5 gives index 2; for
// four, 1.5 + 0.5 picks index 2, the upper of the middle pair. No values give 0.
double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

} // namespace talso::bench
