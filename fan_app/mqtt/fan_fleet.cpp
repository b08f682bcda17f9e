/*
 * Keeps the values of several fans current over one UDP socket and carries out writes to them, one
 * at a time per fan. After start(), poll() asks the fans with a known address and counts silent
 * rounds, while search() broadcasts for the others. Answers pass through readPending() to apply(),
 * which learns addresses, merges values into the fan's state and confirms the write under way. A
 * write waits in its fan's queue, goes out through sendNext() and sendWrite(), is repeated by
 * checkWrites() and ends in finishWrite() or dropWrites(), which report the outcome by signal.
 */
#include "mqtt/fan_fleet.h"

#include "protocol/parameters.h"
#include "protocol/values.h"
#include "protocol/walk.h"

#include <QNetworkDatagram>
#include <QNetworkProxy>

#include <algorithm>

namespace talso::mqtt {

namespace {

using namespace protocol;
using namespace std::chrono_literals;

// Polls without an answer after which the window shows its no-connection overlay.
constexpr int SilentPollsUntilOffline = 10;
// A write is sent again when its read-back has not confirmed it within this time.
constexpr auto WriteWait = 500ms;
// Counts the first sending too: an unanswered write goes out at about 0, 500 and 1000 ms and is
// given up at about 1500 ms, if its deadline allows that many.
constexpr int WriteAttempts = 3;
// Sets how finely WriteWait is measured: an overdue write is noticed up to about 50 ms late.
constexpr auto WriteCheckInterval = 50ms;
// A command is for now: one not carried out within this time is answered and dropped.
constexpr auto CommandDeadline = 3s;

Bytes bytesOf(const Frame& frame) {
    return {frame.data(), frame.size()};
}

// An answer may carry just some of the values, so the document counts as complete once each
// parameter of the home read set has been reported. Each number in that set needs an entry in the
// parameter list.
bool complete(const QJsonObject& state) {
    return std::all_of(HomeReadSet.begin(), HomeReadSet.end(), [&](std::uint8_t number) {
        return state.contains(QLatin1String(fans::findParameter(number)->name));
    });
}

QString lateReason() {
    return QStringLiteral("not carried out within %1 s, dropped")
        .arg(std::chrono::seconds(CommandDeadline).count());
}

// Every parameter but the address and the discovery answers shows that the link works.
bool ordinary(std::uint8_t number) {
    return number != param::kCurrentIp && number != param::kDeviceType &&
           number != param::kDeviceId;
}

} // namespace

// Sets up timers and connections but starts nothing: polling and searching begin in start(), the
// write timer with the first write sent.
FanFleet::FanFleet(const link::LinkConfig& config, std::chrono::milliseconds pollInterval,
                   std::vector<FanSpec> fans, QObject* parent)
    : QObject(parent), config_(config) {
    setFans(std::move(fans));
    pollTimer_.setInterval(pollInterval);
    // While a fan is searched for, the window asks twice as often.
    searchTimer_.setInterval(pollInterval / 2);
    writeTimer_.setInterval(WriteCheckInterval);
    connect(&pollTimer_, &QTimer::timeout, this, &FanFleet::poll);
    connect(&searchTimer_, &QTimer::timeout, this, &FanFleet::search);
    connect(&writeTimer_, &QTimer::timeout, this, &FanFleet::checkWrites);
    connect(&socket_, &QUdpSocket::readyRead, this, &FanFleet::readPending);
    // Fans on the local network are never reached through a proxy.
    socket_.setProxy(QNetworkProxy::NoProxy);
}

// A fan with the same ID and host keeps its address, values, online state and queued writes; one
// with a new host starts blank and offline. No signal is emitted from here.
void FanFleet::setFans(std::vector<FanSpec> specs) {
    std::vector<Fan> fans;
    for (const FanSpec& spec : specs) {
        Fan* known = find(spec.id);
        const bool keep = known && known->spec.host == spec.host;
        Fan fan = keep ? std::move(*known) : Fan{};
        // A given host is used as the address at once, so such a fan is polled without a search.
        // Without a host the address stays empty and search() takes over.
        if (!keep) {
            fan.deviceId = spec.id.toStdString();
            fan.address = spec.host;
        }
        fan.spec = spec;
        fans.push_back(std::move(fan));
    }
    // Replaced only after the loop, because find() looks through the old list during it. Pointers
    // to fans obtained earlier are invalid from here on.
    fans_ = std::move(fans);
    specs_ = std::move(specs);
}

bool FanFleet::start(QString& error) {
    // Port 0 lets the system choose a free port. Requests leave from this same socket, so the
    // answers come back to it.
    if (!socket_.bind(QHostAddress::AnyIPv4, 0)) {
        error = socket_.errorString();
        return false;
    }
    pollTimer_.start();
    searchTimer_.start();
    // Both run once right away, so the first values need not wait for a whole timer interval.
    search();
    poll();
    return true;
}

bool FanFleet::online(const QString& id) const {
    const Fan* fan = find(id);
    return fan && fan->online;
}

// Empty for an unknown fan and also for one whose values are not all in yet, so a caller never
// gets a partial document.
QJsonObject FanFleet::state(const QString& id) const {
    const Fan* fan = find(id);
    return fan && complete(fan->state) ? fan->state : QJsonObject();
}

QString FanFleet::firmware(const QString& id) const {
    const Fan* fan = find(id);
    return fan ? fan->firmware : QString();
}

FanFleet::Fan* FanFleet::find(const QString& id) {
    const auto it =
        std::find_if(fans_.begin(), fans_.end(), [&](const Fan& fan) { return fan.spec.id == id; });
    return it == fans_.end() ? nullptr : &*it;
}

// The cast lets both overloads share one search, which changes nothing; the result is const again
// for the caller.
const FanFleet::Fan* FanFleet::find(const QString& id) const {
    return const_cast<FanFleet*>(this)->find(id);
}

// UDP does not tell whether a datagram arrived. The next poll or search, or the repeated write,
// makes up for a lost one.
void FanFleet::send(const QHostAddress& to, const Frame& frame) {
    socket_.writeDatagram(reinterpret_cast<const char*>(frame.data()), qint64(frame.size()), to,
                          config_.port);
}

void FanFleet::poll() {
    for (Fan& fan : fans_) {
        // Judges the round since the previous poll. At a 1 s interval, with a last answer just
        // after the poll at 0 s, the poll at 1 s resets the count, those at 2 s to 11 s count 1 to
        // 10, and the fan goes offline at 11 s.
        if (fan.heard) {
            fan.silentPolls = 0;
        } else if (++fan.silentPolls >= SilentPollsUntilOffline) {
            // Starting over gives an address found later another ten polls to prove itself before
            // it is discarded in turn.
            fan.silentPolls = 0;
            // A fan of the list may have moved: it is looked for by broadcast again.
            if (!fan.spec.host)
                fan.address.reset();
            if (fan.online) {
                fan.online = false;
                emit availabilityChanged(fan.spec.id, false);
                dropWrites(fan, fan.writes.takeAll(),
                           QStringLiteral("not carried out: the fan is offline"));
            }
        }
        // Cleared before the requests go out, so that an answer to this round sets it again.
        fan.heard = false;
        if (!fan.address)
            continue;
        // The values are asked for in every round, the firmware only until it is known.
        send(*fan.address, buildFrame(kFunctionRead, HomeReadSet, 0, fan.deviceId, {}));
        if (fan.firmware.isEmpty())
            send(*fan.address, buildFrame(kFunctionRead, FirmwareReadSet, 0, fan.deviceId, {}));
    }
}

void FanFleet::search() {
    const QHostAddress broadcast(config_.broadcastHost);
    for (const Fan& fan : fans_)
        if (!fan.address)
            send(broadcast, buildFrame(kFunctionRead, AddressReadSet, 0, fan.deviceId, {}));
}

void FanFleet::readPending() {
    // Must empty the socket: Qt does not emit readyRead again while an earlier datagram is left
    // unread.
    while (socket_.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_.receiveDatagram();
        const QByteArray data = datagram.data();
        const Frame reply(data.begin(), data.end());
        // Parsed once just to learn which fan is speaking; the full check below needs that fan's
        // own ID to compare with.
        const std::optional<FrameView> view = parseFrame(bytesOf(reply));
        if (!view)
            continue;
        const QString id = QString::fromLatin1(reinterpret_cast<const char*>(view->deviceId.data()),
                                               qsizetype(view->deviceId.size()));
        Fan* fan = find(id);
        if (fan && isAccepted(bytesOf(reply), 1, fan->deviceId, false))
            apply(*fan, reply, datagram.senderAddress());
    }
}

// Handles one accepted answer. The order matters: address first, then the sign of life, so that a
// fan is announced as available before its firmware or values are.
void FanFleet::apply(Fan& fan, const Frame& reply, const QHostAddress& sender) {
    const std::map<std::uint8_t, Item> items = fans::itemsByNumber(reply);
    if (!fan.address) {
        // Only the answer to the broadcast search is taken from an unknown sender.
        const auto ip = items.find(param::kCurrentIp);
        if (ip == items.end())
            return;
        // A value that cannot be decoded gives a null address, and an all-zero one equals AnyIPv4;
        // both lead to the sender's address below.
        const auto reported = decodeIp(ip->second.following);
        const QHostAddress address(reported ? QString::fromStdString(reported->toString())
                                            : QString());
        // A fan that does not know its address yet is reached where it answered from.
        fan.address = address.isNull() || address == QHostAddress::AnyIPv4 ? sender : address;
        // Asks for the values at once instead of at the next poll. The fan stays offline until it
        // answers this from the address just learned.
        send(*fan.address, buildFrame(kFunctionRead, HomeReadSet, 0, fan.deviceId, {}));
        return;
    }
    // The tolerant comparison accepts an IPv4 sender that is reported in its IPv6-mapped form.
    if (!sender.isEqual(*fan.address, QHostAddress::TolerantConversion))
        return;
    if (!std::any_of(items.begin(), items.end(), [](const auto& i) { return ordinary(i.first); }))
        return;
    fan.heard = true;
    if (!fan.online) {
        fan.online = true;
        emit availabilityChanged(fan.spec.id, true);
    }
    if (const auto fw = items.find(param::kFirmware); fw != items.end()) {
        const QString firmware =
            fans::valueText(*fans::findParameter(param::kFirmware), fw->second);
        if (firmware != fan.firmware) {
            fan.firmware = firmware;
            emit firmwareKnown(fan.spec.id, firmware);
        }
    }
    // Merged into a copy: a read-back of one parameter must not erase the others, and the
    // comparison below needs the old values.
    QJsonObject state = fan.state;
    const QJsonObject reported = fans::valuesJson(HomeReadSet, items);
    for (auto it = reported.begin(); it != reported.end(); ++it)
        state.insert(it.key(), it.value());
    // Values are stored even while some are missing, but the signal waits for the answer that
    // completes the document. After that, only a change emits it.
    if (state != fan.state) {
        fan.state = state;
        if (complete(state))
            emit stateChanged(fan.spec.id, state);
    }
    QueuedWrite* write = fan.writes.current();
    if (!write)
        return;
    // Any answer that holds the parameter will do, a regular poll's as well as the read-back's.
    const auto held = items.find(write->parameter->number);
    if (held == items.end())
        return;
    // A different value is not yet a failure, since the answer may predate the write. It is kept
    // for the message that checkWrites() gives when the attempts run out.
    write->lastHeld = fans::rawValue(*write->parameter, held->second);
    if (write->lastHeld == write->write.expected)
        finishWrite(fan, std::nullopt);
}

// Failures known at once are reported before anything is queued. The queue keeps a pointer to
// `parameter`, so that object must outlive the write.
void FanFleet::write(const QString& id, const fans::FanParameter& parameter,
                     const fans::WriteItem& write, const QString& value) {
    Fan* fan = find(id);
    const QString name = QLatin1String(parameter.name);
    if (!fan || !fan->online || !fan->address) {
        emit commandFailed(id, name, value, QStringLiteral("the fan is offline"));
        return;
    }
    // Power that has not been reported yet counts as off, because a missing value differs from
    // true. Switching boost off is not held back.
    if (parameter.number == param::kBoost && write.expected == 1 &&
        fan->state.value(QStringLiteral("power")) != QJsonValue(true)) {
        emit commandFailed(id, name, value,
                           QStringLiteral("the fan is off: boost starts only while it runs"));
        return;
    }
    QueuedWrite queued;
    queued.parameter = &parameter;
    queued.write = write;
    queued.value = value;
    // Runs from the moment of queueing, so waiting behind other writes uses it up: a write that
    // starts after 2.8 s is sent once, as its 3 s are over when a repeat would be due.
    queued.deadline = Clock::now() + CommandDeadline;
    if (fan->writes.add(std::move(queued)) == WriteQueue::Added::Refused) {
        emit commandFailed(id, name, value,
                           QStringLiteral("refused: %1 other settings already wait for the fan")
                               .arg(WriteQueue::MaxWaiting));
        return;
    }
    // With a write already under way the new one just waits; finishWrite() starts it later.
    if (!fan->writes.current())
        sendNext(*fan);
}

// Expired writes go first, so that the one started next is still wanted. The fan must have an
// address.
void FanFleet::sendNext(Fan& fan) {
    dropWrites(fan, fan.writes.takeExpired(Clock::now()), lateReason());
    if (fan.writes.startNext())
        sendWrite(fan);
}

void FanFleet::sendWrite(Fan& fan) {
    QueuedWrite& write = *fan.writes.current();
    ++write.attempts;
    write.sentAt = Clock::now();
    send(*fan.address, fans::writeFrame(*write.parameter, write.write, fan.deviceId));
    const std::uint8_t number[] = {write.parameter->number};
    // Asks for the parameter just written, so the confirmation need not wait for the next poll.
    send(*fan.address, buildFrame(kFunctionRead, number, 0, fan.deviceId, {}));
    writeTimer_.start();
}

void FanFleet::checkWrites() {
    const Clock::time_point now = Clock::now();
    bool waiting = false;
    for (Fan& fan : fans_) {
        dropWrites(fan, fan.writes.takeExpired(now), lateReason());
        const QueuedWrite* write = fan.writes.current();
        if (write && now - write->sentAt >= WriteWait) {
            // poll() may have discarded the address since the write was sent, and then there is
            // nowhere to repeat it to.
            if (!fan.address)
                finishWrite(fan, QStringLiteral("the fan is offline"));
            // Not even sent again once its deadline has passed.
            else if (write->attempts < WriteAttempts && now < write->deadline)
                sendWrite(fan);
            else if (write->lastHeld)
                finishWrite(
                    fan, QStringLiteral("the fan holds %1 after the write").arg(*write->lastHeld));
            else
                finishWrite(fan, QStringLiteral("the fan did not confirm the write"));
        }
        // Looked at after the steps above, since finishing one write may have started the next.
        // The timer runs on while any fan has a write left.
        waiting = waiting || !fan.writes.empty();
    }
    if (!waiting)
        writeTimer_.stop();
}

// Takes the write out of the queue before reporting it, then moves on to the next one. No failure
// text means that the fan confirmed the value.
void FanFleet::finishWrite(Fan& fan, const std::optional<QString>& failure) {
    const QueuedWrite done = fan.writes.finishCurrent();
    const QString name = QLatin1String(done.parameter->name);
    if (failure)
        emit commandFailed(fan.spec.id, name, done.value, *failure);
    else
        emit commandConfirmed(fan.spec.id, name);
    if (fan.address)
        sendNext(fan);
    else
        dropWrites(fan, fan.writes.takeAll(),
                   QStringLiteral("not carried out: the fan is offline"));
}

// Expects writes already taken out of the queue and reports each one separately, so every dropped
// command gets its own answer.
void FanFleet::dropWrites(Fan& fan, std::vector<QueuedWrite> writes, const QString& reason) {
    for (const QueuedWrite& write : writes)
        emit commandFailed(fan.spec.id, QLatin1String(write.parameter->name), write.value, reason);
}

} // namespace talso::mqtt
