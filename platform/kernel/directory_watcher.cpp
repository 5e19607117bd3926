#include "kernel/directory_watcher.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

namespace tz {

namespace fs = std::filesystem;

namespace {

// What changes a listing: names that come and go, and files written or touched. Writes alone are
// left out: a growing archive would wake the watcher at every block.
constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB |
                                  IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// The watch no longer stands for the directory at its path.
constexpr std::uint32_t kGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

std::int64_t nanoseconds(const timespec& t) {
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// How far apart two times of a file may be and still read the same.
std::int64_t tickOf(const timespec& t) {
    if (t.tv_nsec == 0)
        return 2'000'000'000;  // a file system that keeps whole seconds, or two
    timespec res{};
    if (::clock_getres(CLOCK_REALTIME_COARSE, &res) != 0)
        return 10'000'000;
    return std::max<std::int64_t>(nanoseconds(res), 1);
}

struct Event {
    int watch;
    std::uint32_t mask;
    std::string name;
};

}  // namespace

bool DirectoryWatcher::Stamp::operator==(const Stamp& o) const {
    return there == o.there && device == o.device && inode == o.inode && mode == o.mode &&
           nanoseconds(modified) == nanoseconds(o.modified) && nanoseconds(changed) == nanoseconds(o.changed);
}

DirectoryWatcher::Stamp DirectoryWatcher::stampOf(const fs::path& directory) {
    Stamp s;
    struct stat st {};
    if (::stat(directory.c_str(), &st) != 0)
        return s;
    s = {true, st.st_dev, st.st_ino, st.st_mode, st.st_mtim, st.st_ctim, false};
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // A name made in the same tick as the last change would leave the times as they are.
    s.unsettled = nanoseconds(now) - nanoseconds(st.st_mtim) < tickOf(st.st_mtim);
    return s;
}

DirectoryWatcher::DirectoryWatcher(Limits limits)
    : inotify_(limits.inotify ? ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC) : -1), limits_(limits) {}

int DirectoryWatcher::addWatch(const fs::path& path, bool* full) {
    *full = false;
    if (!inotify_ || held_.size() >= limits_.maxWatches) {
        *full = true;
        return -1;
    }
    // Two names of one directory get the same watch back.
    const int wd = ::inotify_add_watch(inotify_.get(), path.c_str(), kEvents);
    if (wd < 0) {
        *full = errno == ENOSPC || errno == ENOMEM;
        return -1;
    }
    held_.insert(wd);
    return wd;
}

bool DirectoryWatcher::used(int watch) const {
    return std::any_of(followed_.begin(), followed_.end(),
                       [watch](const auto& e) { return e.second.watch == watch || e.second.parentWatch == watch; });
}

void DirectoryWatcher::release(int watch) {
    if (watch < 0 || used(watch) || held_.erase(watch) == 0)
        return;
    ::inotify_rm_watch(inotify_.get(), watch);
}

bool DirectoryWatcher::follow(const fs::path& directory, Followed& f) {
    if (f.polled || f.watch >= 0)
        return false;
    bool full = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (const int wd = addWatch(directory, &full); wd >= 0) {
            f.watch = wd;
            const int parent = std::exchange(f.parentWatch, -1);
            release(parent);
            // Made between the failed look and the parent's watch: its owners may have missed it.
            return attempt > 0;
        }
        if (full || attempt > 0)
            break;
        // Gone or unreadable: its parent tells when a directory comes (back) under its name, or
        // its permissions change.
        if (f.parentWatch < 0)
            f.parentWatch = addWatch(directory.parent_path(), &full);
        if (full)
            break;
    }
    if (full) {
        f.polled = true;
        f.stamp = stampOf(directory);
        const int parent = std::exchange(f.parentWatch, -1);
        release(parent);
    }
    return false;
}

void DirectoryWatcher::watch(Owner owner, const std::vector<fs::path>& directories) {
    if (directories.empty())
        owners_.erase(owner);
    else
        owners_[owner] = std::set<fs::path>(directories.begin(), directories.end());
    pending_.erase(owner);
    std::set<fs::path> wanted;
    for (const auto& [o, dirs] : owners_) wanted.insert(dirs.begin(), dirs.end());
    for (auto it = followed_.begin(); it != followed_.end();) {
        if (wanted.count(it->first) != 0) {
            ++it;
            continue;
        }
        const Followed f = it->second;
        it = followed_.erase(it);
        release(f.watch);
        release(f.parentWatch);
    }
    for (const auto& dir : wanted) {
        const bool fresh = followed_.count(dir) == 0;
        Followed& f = followed_[dir];
        if (fresh && !inotify_) {
            f.polled = true;
            f.stamp = stampOf(dir);
        }
        if (follow(dir, f))
            ownersOf(dir, pending_);
    }
}

void DirectoryWatcher::ownersOf(const fs::path& directory, std::set<Owner>& into) const {
    for (const auto& [owner, dirs] : owners_)
        if (dirs.count(directory) != 0)
            into.insert(owner);
}

std::set<DirectoryWatcher::Owner> DirectoryWatcher::takeChanged() {
    std::set<Owner> changed = std::move(pending_);
    pending_.clear();
    if (!inotify_)
        return changed;
    std::vector<Event> events;
    bool overflow = false;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(inotify_.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & IN_Q_OVERFLOW)
                overflow = true;
            else
                events.push_back({event->wd, event->mask, event->len > 0 ? std::string(event->name) : std::string()});
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    std::set<int> gone;
    for (const Event& e : events)
        if (e.mask & kGone)
            gone.insert(e.watch);
    std::vector<fs::path> hit;
    for (auto& [dir, f] : followed_) {
        const std::string name = dir.filename().string();
        const int watch = f.watch, parentWatch = f.parentWatch;  // a lambda cannot take a binding in C++20
        if (!overflow && std::none_of(events.begin(), events.end(), [&](const Event& e) {
                return (watch >= 0 && e.watch == watch) ||
                       (parentWatch >= 0 && e.watch == parentWatch && (e.name == name || e.name.empty()));
            }))
            continue;
        ownersOf(dir, changed);
        hit.push_back(dir);
        if (f.watch >= 0 && gone.count(f.watch) != 0)
            f.watch = -1;
        if (f.parentWatch >= 0 && gone.count(f.parentWatch) != 0)
            f.parentWatch = -1;
    }
    for (const int wd : gone)
        if (!used(wd) && held_.erase(wd) != 0)
            ::inotify_rm_watch(inotify_.get(), wd);  // moved elsewhere
    // What stands at the path now is followed: the directory made there, or its parent again.
    for (const fs::path& dir : hit) follow(dir, followed_[dir]);
    return changed;
}

std::set<DirectoryWatcher::Owner> DirectoryWatcher::poll() {
    std::set<Owner> changed;
    for (auto& [dir, f] : followed_) {
        if (!f.polled)
            continue;
        Stamp now = stampOf(dir);
        if (!(now == f.stamp) || f.stamp.unsettled)
            ownersOf(dir, changed);
        f.stamp = now;
    }
    return changed;
}

bool DirectoryWatcher::polled(Owner owner) const {
    const auto it = owners_.find(owner);
    if (it == owners_.end())
        return false;
    return std::any_of(it->second.begin(), it->second.end(), [this](const fs::path& dir) {
        const auto f = followed_.find(dir);
        return f != followed_.end() && f->second.polled;
    });
}

}  // namespace tz
