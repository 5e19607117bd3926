// The DOS view of a host directory, listed once and kept while the directory does not change.
#pragma once

#include "dos/alias_pins.h"
#include "dos/dos_names.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tz::dos {

// One listing with lookups by name; it does not change once made.
class DosDirectory {
public:
    explicit DosDirectory(std::vector<DosDirEntry> entries);

    // In the byte order of their host names.
    const std::vector<DosDirEntry>& entries() const { return entries_; }

    // The rule of findDosEntry.
    const DosDirEntry* findTyped(std::string_view typed) const;
    const DosDirEntry* findHostName(std::string_view hostName) const;
    // The entry whose DOS name is `nameInSet` without regard to case.
    const DosDirEntry* findDosName(std::string_view nameInSet) const;
    // The entries whose host names are `nameInSet` in the character set without regard to case,
    // in byte order.
    std::vector<const DosDirEntry*> withLongName(std::string_view nameInSet) const;
    // The rule of dosNameOf.
    std::optional<std::string> dosNameOf(std::string_view hostName) const;

private:
    struct Index {
        std::unordered_map<std::string, std::size_t> byDosName;                // upper case
        std::unordered_map<std::string, std::vector<std::size_t>> byLongName;  // upper case, byte order
    };
    const Index& index() const;

    std::vector<DosDirEntry> entries_;
    // Made on the first lookup by name: a panel that only shows the listing never pays for it.
    mutable std::once_flag indexed_;
    mutable Index index_;
};

// The directory's view, from the cache when the directory is the one listed (same device and
// inode) and has not changed since. A directory is watched for changes (inotify) before it is
// read: its listing is kept at once, and the names added, removed or renamed since, by this
// process or another, are applied to it in place. Where no watch can be had, the change and
// modification times tell: a directory whose times changed is read again, and a listing taken
// while they were within one timestamp tick of the listing's start is read again the next time,
// since a second change in that tick would leave the times as they are.
//
// While a directory's listing is kept its names are kept too (KeptDosNames): the names there
// keep their DOS names, names added take free numbers, and the alias of a name that went is given
// to no other; only the first listing of a directory (or one of another directory at its path)
// names it by the rule alone. Safe from any thread; at most kMaxCachedDirectories directories and
// kMaxCachedEntries entries (aliases kept for names gone counted) are kept, the least recently
// used going first.
std::shared_ptr<const DosDirectory> dosDirectory(const std::filesystem::path& hostDir);

inline constexpr std::size_t kMaxCachedDirectories = 256;
inline constexpr std::size_t kMaxCachedEntries = 400000;

// Pins from outside (the process that started this one): a directory of the path, device and
// inode given is named around them when it is first listed.
void pinAliases(std::vector<PinnedDirectory> directories);

// The pins that a program started now needs so that its listings give the names of each kept
// directory as they are kept here (each brought up to date first); only the directories whose
// names differ from what a fresh listing would give.
std::vector<PinnedDirectory> keptAliasPins();

// The DOS name that a new entry of that host name (not there yet) would get in the directory as
// its listing is kept: a free number beside the names there and the aliases kept.
std::optional<std::string> dosNameToCome(const std::filesystem::path& hostDir, const std::string& hostName);

// A directory about to take many names at once (an extraction into it): its watch goes now, so
// that the names coming cost no notices, and its next look reads it again in one pass, the names
// there still given around the kept ones, and watches it anew.
void unwatchUntilNextLook(const std::filesystem::path& hostDir);

// How many times the cache has read a directory from the disk (for tests of the cache).
std::size_t dosDirectoryReads();
// How many times it has read this one.
std::size_t dosDirectoryReads(const std::filesystem::path& hostDir);

// Tests: with `on` false, no directory is watched (the times alone tell) until it is true again.
void setChangeNoticesForTests(bool on);

// Tests: take the directories' times as a file system would that keeps them to `resolution`
// only (zero: as they are), so that two changes within one tick leave the same times.
void setTimestampResolutionForTests(std::chrono::nanoseconds resolution);

}  // namespace tz::dos
