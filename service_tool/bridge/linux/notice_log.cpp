/*
 * Queues lines for the technician and remembers by key which troubles were told, so a repeated
 * report adds nothing until its key is cleared.
 */
#include "bridge/linux/notice_log.h"

#include <algorithm>
#include <utility>

namespace kiv::linux_bridge {

void NoticeLog::report(const std::string& key, std::vector<std::string> lines) {
    const std::lock_guard lock(mutex_);
    if (std::find(reported_.begin(), reported_.end(), key) != reported_.end())
        return;
    reported_.push_back(key);
    pending_.insert(pending_.end(), std::make_move_iterator(lines.begin()),
                    std::make_move_iterator(lines.end()));
}

void NoticeLog::clear(const std::string& key) {
    const std::lock_guard lock(mutex_);
    // Lines already queued stay queued.
    std::erase(reported_, key);
}

std::vector<std::string> NoticeLog::take() {
    const std::lock_guard lock(mutex_);
    // The keys stay, so taking the lines does not make them come again.
    return std::exchange(pending_, {});
}

} // namespace kiv::linux_bridge
