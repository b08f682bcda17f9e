/*
 * Pins down how the queue orders, replaces, limits and expires writes. A write is added, moves
 * onto the wire with startNext() and leaves with finishCurrent(); until it moves, a newer value
 * for the same parameter may replace it or its deadline may remove it. Times are plain values
 * counted from a fixed start, so deadlines are tested without waiting.
 */
#include "mqtt/write_queue.h"

#include <gtest/gtest.h>

namespace talso::mqtt {
namespace {

using namespace std::chrono_literals;

// The time the commands come in; the queue never reads a clock of its own.
const Clock::time_point Start{};
constexpr auto Deadline = 3s;

// The deadline runs from when the command came: one that came at 1 s expires at 4 s.
QueuedWrite command(const char* name, const char* value, Clock::duration cameAt = {}) {
    QueuedWrite write;
    write.parameter = fans::findParameter(QLatin1String(name));
    write.value = QLatin1String(value);
    write.deadline = Start + cameAt + Deadline;
    return write;
}

std::vector<QString> valuesOf(const std::vector<QueuedWrite>& writes) {
    std::vector<QString> values;
    for (const QueuedWrite& w : writes)
        values.push_back(w.value);
    return values;
}

std::vector<QString> strings(std::initializer_list<const char*> texts) {
    std::vector<QString> values;
    for (const char* t : texts)
        values.push_back(QLatin1String(t));
    return values;
}

TEST(WriteQueue, ANewerValueTakesThePlaceOfTheOneWaitingButNotOfTheOneOnTheWire) {
    WriteQueue queue;
    EXPECT_EQ(queue.add(command("humidity_threshold", "50")), WriteQueue::Added::Waiting);
    ASSERT_TRUE(queue.startNext());
    EXPECT_EQ(queue.current()->value, QStringLiteral("50"));
    EXPECT_EQ(queue.add(command("humidity_threshold", "51")), WriteQueue::Added::Waiting);
    EXPECT_EQ(queue.add(command("power", "off")), WriteQueue::Added::Waiting);
    EXPECT_EQ(queue.add(command("humidity_threshold", "52")), WriteQueue::Added::Replaced);
    EXPECT_EQ(queue.add(command("humidity_threshold", "53")), WriteQueue::Added::Replaced);
    // The one on the wire stays there; the newest value keeps the place of the first.
    EXPECT_EQ(queue.current()->value, QStringLiteral("50"));
    // The write on the wire comes out first, then the waiting ones. 53 stands before "off"
    // although it was added later, because it took the place of 51.
    EXPECT_EQ(valuesOf(queue.takeAll()), strings({"50", "53", "off"}));
    EXPECT_TRUE(queue.empty());
}

TEST(WriteQueue, WritesAreTakenOneAtATimeInTheOrderTheParametersCame) {
    WriteQueue queue;
    // The name serves as the value too, so the values sent show the order of the parameters.
    for (const char* name : {"power", "boost_speed", "silent_mode"})
        queue.add(command(name, name));
    std::vector<QString> sent;
    while (queue.startNext())
        sent.push_back(queue.finishCurrent().value);
    EXPECT_EQ(sent, strings({"power", "boost_speed", "silent_mode"}));
    EXPECT_TRUE(queue.empty());
}

TEST(WriteQueue, OneParameterMoreThanMayWaitIsRefusedWhileNewerValuesStillReplace) {
    const std::vector<const char*> names{
        "power",         "24_hours_mode",   "light_sensor",         "temperature_sensor",
        "motion_sensor", "external_switch", "interval_ventilation", "silent_mode",
        "boost_speed"};
    // Ties the list to the limit: if the limit changes, the test stops here instead of checking
    // the wrong count.
    ASSERT_EQ(names.size(), WriteQueue::MaxWaiting + 1);
    WriteQueue queue;
    for (std::size_t i = 0; i < WriteQueue::MaxWaiting; ++i)
        EXPECT_EQ(queue.add(command(names[i], "on")), WriteQueue::Added::Waiting) << names[i];
    EXPECT_EQ(queue.add(command(names.back(), "90")), WriteQueue::Added::Refused);
    // A replacement takes no extra place, so it is accepted even when the queue is full.
    EXPECT_EQ(queue.add(command("power", "off")), WriteQueue::Added::Replaced);
    // The one on the wire no longer waits: one more may.
    ASSERT_TRUE(queue.startNext());
    EXPECT_EQ(queue.add(command(names.back(), "90")), WriteQueue::Added::Waiting);
    EXPECT_EQ(queue.add(command("interval_speed", "60")), WriteQueue::Added::Refused);
}

TEST(WriteQueue, WaitingWritesPastTheirDeadlineAreTakenOutAndTheOneOnTheWireStays) {
    WriteQueue queue;
    queue.add(command("power", "off"));
    ASSERT_TRUE(queue.startNext());
    queue.add(command("boost_speed", "90"));
    queue.add(command("silent_mode", "on", 1s));
    queue.add(command("interval_speed", "60", 2s));
    // A replacement brings its own, later deadline.
    queue.add(command("boost_speed", "95", 2s));
    // Deadlines by now: power 3 s, silent_mode 4 s, interval_speed 5 s, and boost_speed 5 s
    // instead of its first 3 s.
    EXPECT_TRUE(queue.takeExpired(Start + Deadline - 1ms).empty());
    // At exactly 4 s silent_mode is out, so a deadline that has just been reached counts as
    // passed. With its old deadline boost_speed would be out as well.
    EXPECT_EQ(valuesOf(queue.takeExpired(Start + 1s + Deadline)), strings({"on"}));
    EXPECT_EQ(queue.current()->value, QStringLiteral("off"));
    EXPECT_EQ(valuesOf(queue.takeExpired(Start + 10s)), strings({"95", "60"}));
    EXPECT_EQ(queue.current()->value, QStringLiteral("off"));
    // Nothing waits any more, but a write on the wire still counts until it is finished.
    EXPECT_FALSE(queue.empty());
    queue.finishCurrent();
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(queue.startNext());
}

} // namespace
} // namespace talso::mqtt
