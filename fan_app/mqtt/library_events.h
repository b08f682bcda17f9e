#pragma once

#include <QObject>

#include <functional>
#include <mutex>
#include <vector>

namespace talso::mqtt {

// What libmosquitto's thread reports, handed over to the thread of this object. The events
// wait in a locked queue that this thread drains, so ThreadSanitizer sees each hand-over: the
// distribution's Qt is not instrumented, and whatever crossed in a queued call's own copy of
// its arguments would look like a race there, or hide one.
class LibraryEvents : public QObject {
    Q_OBJECT
public:
    explicit LibraryEvents(QObject* parent = nullptr);

    // On any thread: `event` runs on this object's thread, after those posted before it.
    void post(std::function<void()> event);

signals:
    // Only a wake-up, connected when this object was made: nothing of ours crosses in it.
    void waiting();

private:
    void drain();

    std::mutex mutex_;
    std::vector<std::function<void()>> events_;
};

} // namespace talso::mqtt
