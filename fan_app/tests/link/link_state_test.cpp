/*
 * Checks the one-slot outbox that passes frames between threads and the link settings read from
 * environment variables. The outbox is tried first from one thread, then with a producer racing
 * the taker. Each settings case sets or clears three variables, reads the config and puts the old
 * environment back when it ends.
 */
#include "link/link_config.h"
#include "link/link_state.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <ostream>
#include <thread>

namespace talso::link {
namespace {

TEST(Outbox, NewerFrameReplacesOneNotYetTaken) {
    Outbox outbox;
    outbox.put({1, 1});
    outbox.put({2, 2});
    EXPECT_TRUE(outbox.sendPending());
    EXPECT_EQ(outbox.take(), (protocol::Frame{2, 2}));
    EXPECT_FALSE(outbox.sendPending());
    // Taking empties the slot, and the replaced frame {1, 1} does not come back.
    EXPECT_EQ(outbox.take(), std::nullopt);
}

TEST(Outbox, TakerNeverSeesAHalfReplacedFrame) {
    Outbox outbox;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int i = 0; i < 20000; ++i) {
            const auto fill = static_cast<std::uint8_t>(i);
            // Length and content come from the same byte, so a blend of two frames breaks one of
            // the two checks below. For i = 200 the frame is 64 + 200 % 64 = 72 bytes of 200.
            outbox.put(protocol::Frame(64 + fill % 64, fill));
        }
        done = true;
    });
    int mixed = 0;
    int taken = 0;
    // `done` is read before the slot. It is set after the last put, so once it is seen, an empty
    // slot means that nothing more will come.
    while (!done || outbox.sendPending()) {
        if (auto frame = outbox.take()) {
            ++taken;
            const bool uniform = std::all_of(frame->begin(), frame->end(),
                                             [&](std::uint8_t b) { return b == frame->front(); });
            const bool lengthMatches = frame->size() == 64u + frame->front() % 64u;
            mixed += (uniform && lengthMatches) ? 0 : 1;
        }
    }
    producer.join();
    // The last frame has no successor to replace it, so at least one is taken and the zero below
    // is not empty of meaning.
    EXPECT_GT(taken, 0);
    EXPECT_EQ(mixed, 0);
}

// Changes one environment variable for the life of the object. A null value unsets it, which
// differs from setting it to an empty string; the old state is read before the change.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (value == nullptr) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }
    ~ScopedEnv() {
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* name_;
    // Needed beside the old value, because qgetenv returns an empty array both for an unset and
    // for an empty variable.
    bool had_;
    QByteArray old_;
};

struct EnvCase {
    const char* apHost;
    const char* broadcastHost;
    const char* port;
    QString wantAp;
    QString wantBroadcast;
    std::uint16_t wantPort;
};

void PrintTo(const EnvCase& c, std::ostream* os) {
    *os << (c.apHost ? c.apHost : "-") << ' ' << (c.broadcastHost ? c.broadcastHost : "-") << ' '
        << (c.port ? c.port : "-");
}

class LinkConfigFromEnvironment : public ::testing::TestWithParam<EnvCase> {};

TEST_P(LinkConfigFromEnvironment, OverridesOrKeepsDefaults) {
    const EnvCase& c = GetParam();
    // The three guards must be in place before the config is read, and they restore the
    // environment even if a check fails.
    ScopedEnv ap("TALSO_FAN_AP_HOST", c.apHost);
    ScopedEnv broadcast("TALSO_FAN_BROADCAST_HOST", c.broadcastHost);
    ScopedEnv port("TALSO_FAN_PORT", c.port);
    const LinkConfig config = LinkConfig::fromEnvironment();
    EXPECT_EQ(config.apHost, c.wantAp);
    EXPECT_EQ(config.broadcastHost, c.wantBroadcast);
    EXPECT_EQ(config.port, c.wantPort);
    // The intervals stay the same in every case, whatever the three variables hold.
    EXPECT_EQ(config.sendInterval.count(), 100);
    EXPECT_EQ(config.pollInterval.count(), 1000);
    EXPECT_EQ(config.searchPollInterval.count(), 500);
}

// Empty or blank hosts count as not set. A port of 0, one past the 16-bit limit of 65535, or one
// with trailing letters gives the default 4000.
INSTANTIATE_TEST_SUITE_P(
    Overrides, LinkConfigFromEnvironment,
    ::testing::Values(EnvCase{nullptr, nullptr, nullptr, "192.168.4.1", "255.255.255.255", 4000},
                      EnvCase{"127.0.0.1", "127.255.255.255", "4711", "127.0.0.1",
                              "127.255.255.255", 4711},
                      EnvCase{"", " ", "", "192.168.4.1", "255.255.255.255", 4000},
                      EnvCase{nullptr, nullptr, "0", "192.168.4.1", "255.255.255.255", 4000},
                      EnvCase{nullptr, nullptr, "65536", "192.168.4.1", "255.255.255.255", 4000},
                      EnvCase{nullptr, nullptr, "40a", "192.168.4.1", "255.255.255.255", 4000}));

} // namespace
} // namespace talso::link
