// Which of the directories some owners show have changed on the disk, through inotify: one watch
// for each directory however many owners show it, and whatever comes between two looks counts
// as one change.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "kernel/unique_fd.h"

namespace tz {

class DirectoryWatcher {
public:
    using Owner = std::uintptr_t;

    // Without inotify (no instance to be had) nothing is ever seen changing.
    DirectoryWatcher();
    DirectoryWatcher(const DirectoryWatcher&) = delete;
    DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;

    // The directories `owner` shows, in place of those it showed before; none forgets the owner.
    void watch(Owner owner, const std::vector<std::filesystem::path>& directories);
    // Readable when a change is waiting; -1 without inotify.
    int descriptor() const { return inotify_.get(); }
    // The owners of the directories that changed since the last look, without waiting.
    std::set<Owner> takeChanged();

private:
    void release(const std::filesystem::path& directory);

    UniqueFd inotify_;
    std::map<std::filesystem::path, int> watches_;   // directory to its watch
    std::map<Owner, std::set<std::filesystem::path>> owners_;
};

}  // namespace tz
