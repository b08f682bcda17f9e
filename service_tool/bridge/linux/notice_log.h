#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace kiv::linux_bridge {

// Lines for the technician about devices that exist but cannot be used. The same trouble is
// told once, not on every tick of the search, until something succeeds again.
class NoticeLog {
public:
    void report(const std::string& key, std::vector<std::string> lines);
    void clear(const std::string& key);
    std::vector<std::string> take();

private:
    std::mutex mutex_;
    std::vector<std::string> reported_;
    std::vector<std::string> pending_;
};

} // namespace kiv::linux_bridge
