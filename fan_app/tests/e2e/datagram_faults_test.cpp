/*
 * Feeds numbered replies straight into the fault shaper, with no sockets or timers, and checks the
 * datagrams that come out. Probabilities of 1.0 make an outcome certain, so those cases compare
 * the whole wire exactly. Fractional probabilities are checked by repeating a seed and by bounding
 * the shaper's own counters.
 */
#include "simulator/datagram_faults.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace talso::simulator {
namespace {

QByteArray reply(int n) {
    return QByteArray("reply-") + QByteArray::number(n);
}

// Flattens the results in sending order. One reply may yield no datagram, one or several, and a
// reply still held after the last call is missing from the result.
std::vector<QByteArray> wireOf(DatagramFaults& faults, int replies) {
    std::vector<QByteArray> wire;
    for (int n = 0; n < replies; ++n) {
        for (QByteArray& datagram : faults.shape(reply(n))) {
            wire.push_back(std::move(datagram));
        }
    }
    return wire;
}

struct CertainFault {
    const char* name;
    FaultOptions options;
    std::vector<QByteArray> wireForThreeReplies;
};

class CertainFaults : public ::testing::TestWithParam<CertainFault> {};

TEST_P(CertainFaults, shapeEveryReplyTheSameWay) {
    DatagramFaults faults(GetParam().options);
    EXPECT_EQ(wireOf(faults, 3), GetParam().wireForThreeReplies);
}

// In the reorder row reply 2 is held with no later reply to release it, so three replies give two
// datagrams. A delay leaves content and order unchanged here.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CertainFaults,
    ::testing::Values(CertainFault{"none", {}, {reply(0), reply(1), reply(2)}},
                      CertainFault{"drop", {.drop = 1.0}, {}},
                      CertainFault{"duplicate",
                                   {.duplicate = 1.0},
                                   {reply(0), reply(0), reply(1), reply(1), reply(2), reply(2)}},
                      // Each held reply leaves after the next one, which is then not held itself.
                      CertainFault{"reorder", {.reorder = 1.0}, {reply(1), reply(0)}},
                      CertainFault{"delay only", {.delayMs = 50}, {reply(0), reply(1), reply(2)}}),
    [](const auto& info) {
        std::string name = info.param.name;
        // GoogleTest parameter names may not contain spaces, so "delay only" becomes "delay_only".
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(DatagramFaults, corruptionChangesExactlyOneByteOfEachReply) {
    DatagramFaults faults({.corrupt = 1.0, .seed = 7});
    for (int n = 0; n < 50; ++n) {
        const QByteArray sent = reply(n);
        const auto wire = faults.shape(sent);
        // Fatal checks, because the loop below indexes wire[0] up to the sent length.
        ASSERT_EQ(wire.size(), 1u);
        ASSERT_EQ(wire[0].size(), sent.size());
        int changed = 0;
        for (qsizetype i = 0; i < sent.size(); ++i) {
            changed += wire[0][i] != sent[i];
        }
        EXPECT_EQ(changed, 1) << n;
    }
    EXPECT_EQ(faults.injected().corrupted, 50);
}

TEST(DatagramFaults, theSameSeedRepeatsTheSameFaults) {
    const FaultOptions mixed{
        .drop = 0.2, .duplicate = 0.2, .corrupt = 0.1, .reorder = 0.1, .seed = 42};
    DatagramFaults first(mixed);
    DatagramFaults second(mixed);
    DatagramFaults otherSeed(
        {.drop = 0.2, .duplicate = 0.2, .corrupt = 0.1, .reorder = 0.1, .seed = 43});
    const auto wire = wireOf(first, 200);
    EXPECT_EQ(wireOf(second, 200), wire);
    // Over 200 replies two seeds practically never give the same wire.
    EXPECT_NE(wireOf(otherSeed, 200), wire);
}

TEST(DatagramFaults, mixedFaultsHitRoughlyTheirShare) {
    DatagramFaults faults({.drop = 0.2, .duplicate = 0.2, .seed = 5});
    constexpr int kReplies = 2000;
    const auto wire = wireOf(faults, kReplies);
    const auto& counts = faults.injected();
    // Binomial(2000, 0.2) stays far inside these bounds for any seed.
    EXPECT_GT(counts.dropped, 300);
    EXPECT_LT(counts.dropped, 500);
    // Centred on 320: about 1600 replies survive the drop, and a fifth of those are doubled.
    EXPECT_GT(counts.duplicated, 240);
    EXPECT_LT(counts.duplicated, 400);
    // A dropped reply adds nothing and a duplicated one adds one extra: 400 dropped and 320
    // duplicated would leave 1920.
    EXPECT_EQ(static_cast<int>(wire.size()), kReplies - counts.dropped + counts.duplicated);
}

} // namespace
} // namespace talso::simulator
