#include "mqtt/library_events.h"

namespace talso::mqtt {

LibraryEvents::LibraryEvents(QObject* parent) : QObject(parent) {
    connect(this, &LibraryEvents::waiting, this, &LibraryEvents::drain, Qt::QueuedConnection);
}

void LibraryEvents::post(std::function<void()> event) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        wake = events_.empty();
        events_.push_back(std::move(event));
    }
    // One wake-up for a run of events: the drain takes all that wait by then.
    if (wake)
        emit waiting();
}

void LibraryEvents::drain() {
    std::vector<std::function<void()>> events;
    {
        std::lock_guard lock(mutex_);
        events.swap(events_);
    }
    for (const auto& event : events)
        event();
}

} // namespace talso::mqtt
