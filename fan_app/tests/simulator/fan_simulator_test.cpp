/*
 * Runs the simulator over real UDP sockets on loopback addresses, and once as a separate program.
 * The fixture holds a started simulator and a bound client; exchange sends a request from the
 * client and returns the reply that arrives on the same socket. Other tests watch the
 * requestHandled signal or the count of missed requests instead of a reply. Socket signals need a
 * running event loop, so waiting goes through QSignalSpy::wait or QTest::qWaitFor, and main
 * creates the QCoreApplication they depend on.
 */
#include "hex.h"
#include "protocol/parameters.h"
#include "protocol/walk.h"
#include "simulator/fan_simulator.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace talso::simulator {
namespace {

using namespace protocol;

constexpr int kReplyWaitMs = 5000; // generous: only a lost reply takes this long
const std::string kFanId = "FAN0000000000001";

// QByteArray copies the bytes, so the result does not depend on the frame's lifetime.
QByteArray toQt(const Frame& frame) {
    return QByteArray(reinterpret_cast<const char*>(frame.data()), qsizetype(frame.size()));
}

// Makes an owned copy as well, with bytes above 7F kept intact because conversion to an unsigned
// byte wraps modulo 256.
Frame fromQt(const QByteArray& bytes) {
    return Frame(bytes.begin(), bytes.end());
}

class FanSimulatorOnLoopback : public ::testing::Test {
protected:
    // Port 0 lets the system pick a free port, which keeps parallel runs from colliding; the
    // simulator's is read back through port(). A failed ASSERT here keeps the test body from
    // running.
    void SetUp() override {
        ASSERT_TRUE(simulator.start(QHostAddress::LocalHost, 0, false, false))
            << simulator.errorString().toStdString();
        ASSERT_TRUE(client.bind(QHostAddress::LocalHost, 0));
    }

    // Sends a request to `to` and returns the one reply, from where it came.
    std::optional<QNetworkDatagram> exchange(const Frame& request, const QHostAddress& to) {
        // Created before the send, so that no arrival can go unrecorded.
        QSignalSpy replies(&client, &QUdpSocket::readyRead);
        const Frame readAlarm{param::kAlarm};
        client.writeDatagram(toQt(request), to, simulator.port());
        // A datagram that is already waiting need not raise another signal, so the wait is entered
        // only when nothing is pending.
        if (!client.hasPendingDatagrams() && !replies.wait(kReplyWaitMs)) {
            return std::nullopt;
        }
        // Takes one datagram; a second one would stay queued for the next call.
        return client.receiveDatagram();
    }

    FanSimulator simulator{FanConfig{kFanId, 6, Ipv4{}, 900}};
    QUdpSocket client;
};

TEST_F(FanSimulatorOnLoopback, RepliesToTheSenderAndReportsItsListeningAddress) {
    EXPECT_NE(simulator.port(), 0);
    const auto reply =
        exchange(buildFrame(kFunctionRead, Frame(AddressReadSet.begin(), AddressReadSet.end()), 0,
                            kFanId, {}),
                 QHostAddress::LocalHost);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->senderAddress(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(reply->senderPort(), simulator.port());
    const Frame frame = fromQt(reply->data());
    const WalkResult walk = walkFrame(frame);
    // Fatal, because the next line indexes the first item.
    ASSERT_EQ(walk.items.size(), 1u);
    EXPECT_EQ(decodeIp(walk.items[0].following)->toString(), "127.0.0.1");
}

TEST_F(FanSimulatorOnLoopback, HearsDiscoveryBroadcastOnLoopback) {
    const auto reply =
        exchange(buildFrame(kFunctionRead, Frame(DiscoveryReadSet.begin(), DiscoveryReadSet.end()),
                            0, kDefaultDeviceId, {}),
                 QHostAddress(QStringLiteral("127.255.255.255")));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->senderAddress(), QHostAddress(QHostAddress::LocalHost));
    const Frame frame = fromQt(reply->data());
    // The expected id is wrong on purpose: with the last argument true the frame must be accepted
    // all the same, since a searching client does not know the ids yet.
    EXPECT_EQ(acceptFrame(frame, 1, "unrelated", true), Acceptance::Accepted);
    EXPECT_EQ(walkFrame(frame).items.size(), 2u);
}

TEST_F(FanSimulatorOnLoopback, ReportsEveryRequestEvenUnanswered) {
    // The signal carries the request and the reply; an empty second argument means that nothing
    // was sent back.
    QSignalSpy handled(&simulator, &FanSimulator::requestHandled);
    client.writeDatagram(QByteArray("not a frame"), QHostAddress::LocalHost, simulator.port());
    ASSERT_TRUE(handled.wait(kReplyWaitMs));
    EXPECT_EQ(handled.at(0).at(0).toByteArray(), QByteArray("not a frame"));
    EXPECT_TRUE(handled.at(0).at(1).toByteArray().isEmpty());
}

TEST_F(FanSimulatorOnLoopback, AnUnreachableFanTakesNothingInUntilItIsBackOnTheNetwork) {
    const Frame readPower = buildFrame(kFunctionRead, Frame{param::kPower}, 0, kFanId, {});
    const std::optional<Frame> before = simulator.model().value(param::kPower);
    ASSERT_TRUE(before);
    // The opposite of the present value, so a write that got through would show as a change.
    const Frame flipped{static_cast<std::uint8_t>(before->at(0) == 0 ? 1 : 0)};
    QSignalSpy handled(&simulator, &FanSimulator::requestHandled);
    simulator.setReachable(false);
    client.writeDatagram(
        toQt(buildFrame(kFunctionWrite, Frame{param::kPower, flipped.at(0)}, 0, kFanId, {})),
        QHostAddress::LocalHost, simulator.port());
    client.writeDatagram(toQt(readPower), QHostAddress::LocalHost, simulator.port());
    // Both requests must be counted as missed before the silence is checked; otherwise an empty
    // client socket could just mean that nothing had arrived yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return simulator.missedRequests() == 2; }, kReplyWaitMs));
    EXPECT_FALSE(client.hasPendingDatagrams());
    EXPECT_EQ(handled.count(), 0);

    simulator.setReachable(true);
    const auto reply = exchange(readPower, QHostAddress::LocalHost);
    ASSERT_TRUE(reply);
    EXPECT_EQ(simulator.model().value(param::kPower), before);
    // Only the read sent after the return is counted, so the two missed requests were dropped, not
    // queued.
    EXPECT_EQ(handled.count(), 1);
}

TEST(FanSimulators, TwoFansOnOnePortBothAnswerADiscoveryBroadcast) {
    FanSimulator first{FanConfig{"FAN000000000000A"}};
    FanSimulator second{FanConfig{"FAN000000000000B"}};
    ASSERT_TRUE(first.start(QHostAddress(QStringLiteral("127.0.0.2")), 0, false, false))
        << first.errorString().toStdString();
    // Reuses the port the system gave to the first fan, so the first must be started beforehand.
    ASSERT_TRUE(second.start(QHostAddress(QStringLiteral("127.0.0.3")), first.port(), false, false))
        << second.errorString().toStdString();
    QUdpSocket client;
    ASSERT_TRUE(client.bind(QHostAddress::LocalHost, 0));
    QSignalSpy handledByFirst(&first, &FanSimulator::requestHandled);
    QSignalSpy handledBySecond(&second, &FanSimulator::requestHandled);
    client.writeDatagram(
        toQt(buildFrame(kFunctionRead, Frame(DiscoveryReadSet.begin(), DiscoveryReadSet.end()), 0,
                        kDefaultDeviceId, {})),
        QHostAddress(QStringLiteral("127.255.255.255")), first.port());
    // Waiting for one fan runs the event loop for both, so the other's signal may already have
    // passed. The count is checked first, or the wait would sit out its full time.
    ASSERT_TRUE(handledByFirst.count() == 1 || handledByFirst.wait(kReplyWaitMs));
    ASSERT_TRUE(handledBySecond.count() == 1 || handledBySecond.wait(kReplyWaitMs));

    QSet<QString> senders;
    // Replies may come in either order, and one readyRead may cover both, so each round looks for
    // a pending datagram before waiting. A missing reply ends the loop and leaves the set short
    // for the comparison below.
    for (int reply = 0; reply < 2; ++reply) {
        QSignalSpy arrived(&client, &QUdpSocket::readyRead);
        if (!client.hasPendingDatagrams() && !arrived.wait(kReplyWaitMs)) {
            break;
        }
        senders.insert(client.receiveDatagram().senderAddress().toString());
    }
    EXPECT_EQ(senders, (QSet<QString>{QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")}));
}

// The program as a demo starts it: --low-battery makes the fan report its alarm.
TEST(FanSimulatorProgram, LowBatteryOptionIsReportedAsTheAlarm) {
    for (const bool low : {false, true}) {
        QProcess program;
        QStringList arguments{"--port", "0", "--broadcast-address", "none"};
        if (low)
            arguments << "--low-battery";
        program.start(QStringLiteral(FAN_SIMULATOR_PROGRAM), arguments);
        ASSERT_TRUE(program.waitForStarted());
        // "fan_simulator: ID listening on 127.0.0.1:PORT"
        QByteArray banner;
        // Output can arrive in pieces, so it is gathered up to the line end. If the program falls
        // silent or exits, the loop ends and the port check fails with the text received so far.
        while (!banner.contains('\n') && program.waitForReadyRead(kReplyWaitMs))
            banner += program.readAllStandardOutput();
        // toUShort gives 0 for anything that is not a number, which the next line catches.
        const quint16 port = banner.trimmed().split(':').last().toUShort();
        ASSERT_NE(port, 0) << banner.toStdString();
        QUdpSocket client;
        ASSERT_TRUE(client.bind(QHostAddress::LocalHost, 0));
        QSignalSpy replies(&client, &QUdpSocket::readyRead);
        const Frame readAlarm{param::kAlarm};
        // The program was started without an id, so it is addressed by the default one.
        client.writeDatagram(toQt(buildFrame(kFunctionRead, readAlarm, 0, kDefaultDeviceId, {})),
                             QHostAddress::LocalHost, port);
        ASSERT_TRUE(client.hasPendingDatagrams() || replies.wait(kReplyWaitMs));
        // The walk's values point into the frame, which must outlive them.
        const Frame reply = fromQt(client.receiveDatagram().data());
        const WalkResult walk = walkFrame(reply);
        ASSERT_EQ(walk.items.size(), 1u);
        EXPECT_EQ(walk.items[0].number, param::kAlarm);
        EXPECT_EQ(Frame(walk.items[0].value.begin(), walk.items[0].value.end()),
                  Frame{static_cast<std::uint8_t>(low ? 1 : 0)})
            << "low battery " << low;
        // Waiting after the kill lets the QProcess be destroyed with no child still running.
        program.kill();
        program.waitForFinished();
    }
}

} // namespace
} // namespace talso::simulator

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
