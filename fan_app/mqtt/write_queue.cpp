/*
 * Keeps one fan's writes in order, with a single one in flight. A write enters through add(), goes
 * on the wire with startNext() and leaves through finishCurrent(), after which startNext() can
 * bring up the next.
 */
#include "mqtt/write_queue.h"

#include <algorithm>
#include <iterator>

namespace talso::mqtt {

WriteQueue::Added WriteQueue::add(QueuedWrite write) {
    // Only waiting writes are compared, so a new value for the parameter on the wire queues behind
    // it. Replacing keeps the old place and works even when the queue is full.
    const auto same = std::find_if(waiting_.begin(), waiting_.end(), [&](const QueuedWrite& w) {
        return w.parameter->number == write.parameter->number;
    });
    if (same != waiting_.end()) {
        *same = std::move(write);
        return Added::Replaced;
    }
    if (waiting_.size() >= MaxWaiting)
        return Added::Refused;
    waiting_.push_back(std::move(write));
    return Added::Waiting;
}

bool WriteQueue::startNext() {
    if (!current_ && !waiting_.empty()) {
        current_ = std::move(waiting_.front());
        waiting_.pop_front();
    }
    return current_.has_value();
}

QueuedWrite WriteQueue::finishCurrent() {
    QueuedWrite done = std::move(*current_);
    // A moved-from optional still holds a value, so without the reset startNext() would never
    // advance.
    current_.reset();
    return done;
}

std::vector<QueuedWrite> WriteQueue::takeExpired(Clock::time_point now) {
    // A deadline equal to now is already late: with deadlines 5, 1, 9 at time 5, the first two are
    // taken in that order.
    const auto late = std::stable_partition(waiting_.begin(), waiting_.end(),
                                            [&](const QueuedWrite& w) { return now < w.deadline; });
    std::vector<QueuedWrite> expired(std::make_move_iterator(late),
                                     std::make_move_iterator(waiting_.end()));
    waiting_.erase(late, waiting_.end());
    return expired;
}

std::vector<QueuedWrite> WriteQueue::takeAll() {
    std::vector<QueuedWrite> all;
    if (current_)
        all.push_back(finishCurrent());
    std::move(waiting_.begin(), waiting_.end(), std::back_inserter(all));
    waiting_.clear();
    return all;
}

} // namespace talso::mqtt
