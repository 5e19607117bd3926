#include "runtime/change_notices.h"

namespace tz {

bool ChangeNotices::subscribe(HWND hwnd, UINT message, const std::vector<std::filesystem::path>& directories) {
    const auto owner = static_cast<DirectoryWatcher::Owner>(hwnd);
    if (message == 0) {
        watcher_.watch(owner, {});
        subscribers_.erase(hwnd);
        return true;
    }
    subscribers_[hwnd].message = message;
    watcher_.watch(owner, directories);
    return !watcher_.polled(owner);
}

std::vector<ChangeNotices::Notice> ChangeNotices::due(std::size_t programsEnded, Clock::time_point now) {
    std::set<DirectoryWatcher::Owner> changed = watcher_.takeChanged();
    if (now - lastPoll_ >= pace_.polls) {
        changed.merge(watcher_.poll());
        lastPoll_ = now;
    }
    for (DirectoryWatcher::Owner owner : changed)
        if (auto it = subscribers_.find(static_cast<HWND>(owner)); it != subscribers_.end())
            it->second.pending = true;
    const bool programEnded = programsEnded != programsEnded_;
    programsEnded_ = programsEnded;
    std::vector<Notice> notices;
    for (auto& [hwnd, s] : subscribers_) {
        // A program's end is told at once: the one who waited for it looks next.
        if (!programEnded && !(s.pending && now - s.lastNotice >= pace_.notices))
            continue;
        s.pending = false;
        s.lastNotice = now;
        notices.push_back({hwnd, s.message});
    }
    return notices;
}

}  // namespace tz
