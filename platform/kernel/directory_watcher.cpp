#include "kernel/directory_watcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tz {

namespace fs = std::filesystem;

namespace {

// What changes a listing: names that come and go, and files written or touched. Writes alone are
// left out: a growing archive would wake the watcher at every block.
constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB |
                                  IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

DirectoryWatcher::DirectoryWatcher() : inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

void DirectoryWatcher::watch(Owner owner, const std::vector<fs::path>& directories) {
    std::set<fs::path> wanted(directories.begin(), directories.end());
    std::set<fs::path> before;
    if (auto it = owners_.find(owner); it != owners_.end()) before = std::move(it->second);
    if (wanted.empty()) owners_.erase(owner);
    else owners_[owner] = wanted;
    for (const auto& dir : wanted) {
        if (!inotify_ || watches_.count(dir) != 0) continue;
        // Two names of one directory get the same watch back.
        const int wd = ::inotify_add_watch(inotify_.get(), dir.c_str(), kEvents);
        if (wd >= 0) watches_[dir] = wd;   // else gone or unreadable: nothing to see
    }
    for (const auto& dir : before)
        if (wanted.count(dir) == 0) release(dir);
}

void DirectoryWatcher::release(const fs::path& directory) {
    const bool stillShown = std::any_of(owners_.begin(), owners_.end(),
                                        [&](const auto& entry) { return entry.second.count(directory) != 0; });
    auto it = watches_.find(directory);
    if (stillShown || it == watches_.end()) return;
    const int wd = it->second;
    watches_.erase(it);
    const bool shared = std::any_of(watches_.begin(), watches_.end(), [wd](const auto& entry) { return entry.second == wd; });
    if (!shared) ::inotify_rm_watch(inotify_.get(), wd);
}

std::set<DirectoryWatcher::Owner> DirectoryWatcher::takeChanged() {
    std::set<Owner> changed;
    if (!inotify_) return changed;
    std::set<int> touched;
    std::set<int> gone;
    bool overflow = false;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(inotify_.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & IN_Q_OVERFLOW) overflow = true;
            touched.insert(event->wd);
            if (event->mask & IN_IGNORED) gone.insert(event->wd);   // the directory went away
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    for (const auto& [owner, dirs] : owners_) {
        const bool hit = overflow || std::any_of(dirs.begin(), dirs.end(), [&](const fs::path& dir) {
                             auto it = watches_.find(dir);
                             return it != watches_.end() && touched.count(it->second) != 0;
                         });
        if (hit) changed.insert(owner);
    }
    // A directory made again under the same name is watched anew at its owner's next watch().
    std::erase_if(watches_, [&gone](const auto& entry) { return gone.count(entry.second) != 0; });
    return changed;
}

}  // namespace tz
