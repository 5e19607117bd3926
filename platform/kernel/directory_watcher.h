// Which of the directories some owners show have changed on the disk, through inotify: one watch
// for each directory however many owners show it, and whatever comes between two looks counts
// as one change. A directory replaced at its path (moved away, removed, another renamed over it)
// is followed at the path: while none is there its parent is watched for the name. Where no watch
// can be had (no inotify instance, or the kernel's limit of watches reached) the directory is
// polled: its inode and times are compared at each poll().
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "kernel/unique_fd.h"

namespace tz {

class DirectoryWatcher {
public:
    using Owner = std::uintptr_t;

    // What the watcher may take of the kernel; tests ask for less to see the polling.
    struct Limits {
        bool inotify = true;                                               // false: as where none can be had
        std::size_t maxWatches = std::numeric_limits<std::size_t>::max();  // more: as at the kernel's limit
    };

    DirectoryWatcher() : DirectoryWatcher(Limits{}) {}
    explicit DirectoryWatcher(Limits limits);
    DirectoryWatcher(const DirectoryWatcher&) = delete;
    DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;

    // The directories `owner` shows, in place of those it showed before; none forgets the owner.
    void watch(Owner owner, const std::vector<std::filesystem::path>& directories);
    // Readable when a change is waiting; -1 without inotify.
    int descriptor() const { return inotify_.get(); }
    // The owners of the directories that changed since the last look, without waiting.
    std::set<Owner> takeChanged();
    // The owners of the polled directories whose inode or times changed since the last poll.
    std::set<Owner> poll();
    // Whether one of the directories the owner shows is polled rather than watched.
    bool polled(Owner owner) const;

private:
    struct Stamp {
        bool there = false;
        dev_t device = 0;
        ino_t inode = 0;
        mode_t mode = 0;
        timespec modified{};
        timespec changed{};
        bool unsettled = false;  // taken within a timestamp tick of its last change
        bool operator==(const Stamp& o) const;
    };
    static Stamp stampOf(const std::filesystem::path& directory);

    struct Followed {
        int watch = -1;        // on the directory
        int parentWatch = -1;  // on its parent, while the directory has no watch: it may come
        bool polled = false;
        Stamp stamp;  // of a polled one
    };

    int addWatch(const std::filesystem::path& path, bool* full);
    void release(int watch);
    bool used(int watch) const;
    // Watches the directory, or its parent while it cannot be; true when it came meanwhile.
    bool follow(const std::filesystem::path& directory, Followed& f);
    void ownersOf(const std::filesystem::path& directory, std::set<Owner>& into) const;

    UniqueFd inotify_;
    Limits limits_;
    std::set<int> held_;  // the watches taken
    std::map<std::filesystem::path, Followed> followed_;
    std::map<Owner, std::set<std::filesystem::path>> owners_;
    std::set<Owner> pending_;  // changed, found outside takeChanged
};

}  // namespace tz
