#include "dos/dos_directory.h"

#include "dos/cp1252.h"

#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <optional>

namespace tz::dos {

namespace fs = std::filesystem;

DosDirectory::DosDirectory(std::vector<DosDirEntry> entries) : entries_(std::move(entries)) {}

const DosDirectory::Index& DosDirectory::index() const {
    std::call_once(indexed_, [this] {
        index_.byDosName.reserve(entries_.size());
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            index_.byDosName.emplace(toUpper1252(entries_[i].dosName), i);
            if (auto inSet = utf8To1252(entries_[i].hostName))
                index_.byLongName[toUpper1252(*inSet)].push_back(i);
        }
    });
    return index_;
}

const DosDirEntry* DosDirectory::findDosName(std::string_view nameInSet) const {
    const auto& byDosName = index().byDosName;
    const auto it = byDosName.find(toUpper1252(nameInSet));
    return it == byDosName.end() ? nullptr : &entries_[it->second];
}

const DosDirEntry* DosDirectory::findTyped(std::string_view typed) const {
    // DOS names are unique without regard to case, so the exact match and the case-blind one
    // are the same entry.
    if (const DosDirEntry* entry = findDosName(typed))
        return entry;
    const auto& byLongName = index().byLongName;
    const auto it = byLongName.find(toUpper1252(typed));
    if (it == byLongName.end())
        return nullptr;
    for (std::size_t i : it->second) {
        if (utf8To1252(entries_[i].hostName) == typed)
            return &entries_[i];
    }
    return &entries_[it->second.front()];
}

std::vector<const DosDirEntry*> DosDirectory::withLongName(std::string_view nameInSet) const {
    std::vector<const DosDirEntry*> found;
    const auto& byLongName = index().byLongName;
    if (const auto it = byLongName.find(toUpper1252(nameInSet)); it != byLongName.end()) {
        for (std::size_t i : it->second) found.push_back(&entries_[i]);
    }
    return found;
}

const DosDirEntry* DosDirectory::findHostName(std::string_view hostName) const {
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), hostName,
                                     [](const DosDirEntry& e, std::string_view name) { return e.hostName < name; });
    return it != entries_.end() && it->hostName == hostName ? &*it : nullptr;
}

std::optional<std::string> DosDirectory::dosNameOf(std::string_view hostName) const {
    if (const DosDirEntry* entry = findHostName(hostName))
        return entry->dosName;
    auto inSet = utf8To1252(hostName);
    if (!inSet || !isValidDosName(*inSet) || findDosName(*inSet) != nullptr)
        return std::nullopt;
    return inSet;
}

namespace {

// What tells one state of a directory from another.
struct DirStamp {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const DirStamp& o) const {
        return device == o.device && inode == o.inode && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};

std::atomic<std::int64_t> testResolution{0};

std::int64_t nanoseconds(const timespec& t) {
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

timespec coarsened(timespec t) {
    const std::int64_t resolution = testResolution.load(std::memory_order_relaxed);
    if (resolution <= 0)
        return t;
    const std::int64_t ns = nanoseconds(t) / resolution * resolution;
    return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

std::optional<DirStamp> stampOf(const fs::path& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return DirStamp{st.st_dev, st.st_ino, coarsened(st.st_mtim), coarsened(st.st_ctim)};
}

std::int64_t now() {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return nanoseconds(t);
}

// How far apart two changes may be and still get the same time: the kernel's coarse clock tick,
// or what the times themselves show of a file system that keeps less (whole seconds, two for
// FAT, hundredths for exFAT).
std::int64_t granularity(const DirStamp& stamp) {
    static const std::int64_t tick = [] {
        timespec res{};
        if (::clock_getres(CLOCK_REALTIME_COARSE, &res) != 0)
            return std::int64_t{10'000'000};
        return std::max<std::int64_t>(nanoseconds(res), 1'000'000);
    }();
    std::int64_t kept = 1;
    while (kept < 1'000'000'000 && stamp.modified.tv_nsec % (kept * 10) == 0 &&
           stamp.changed.tv_nsec % (kept * 10) == 0)
        kept *= 10;
    return std::max<std::int64_t>(2 * tick, 2 * kept);
}

// A listing can be kept only when no change after its start can leave the stamp as it was.
bool settled(const DirStamp& stamp, std::int64_t listingStart) {
    const std::int64_t latest = std::max(nanoseconds(stamp.modified), nanoseconds(stamp.changed));
    return latest + granularity(stamp) < listingStart;
}

std::string keyOf(const fs::path& dir) {
    fs::path key = dir.lexically_normal();
    if (key.has_relative_path() && !key.has_filename())
        key = key.parent_path();
    return key.string();
}

std::atomic<bool> forkedChild{false};

// What the kernel tells of changes to watched directories: a listing read after its directory's
// watch was set misses no change, so it is kept at once, and the names that the notices tell of
// are applied to it in place (no listing from the disk). Without notices (none to be had, or the
// watches used up) the times of the directory tell alone.
class ChangeNotices {
public:
    struct Notice {
        int watch;
        std::uint32_t mask;
        std::string name;
    };

    ChangeNotices() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        static const bool registered = [] {
            return ::pthread_atfork(nullptr, nullptr, [] { forkedChild.store(true, std::memory_order_relaxed); }) == 0;
        }();
        if (!registered && fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

    bool usable() const { return fd_ >= 0; }

    // Closes the descriptor without touching the watches, which are the parent's too.
    void leave() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    ~ChangeNotices() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ChangeNotices(const ChangeNotices&) = delete;
    ChangeNotices& operator=(const ChangeNotices&) = delete;

    // The watch of `dir`, or -1.
    int watch(const fs::path& dir) const {
        if (fd_ < 0)
            return -1;
        return ::inotify_add_watch(
            fd_, dir.c_str(),
            IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    }

    void unwatch(int watch) const {
        if (fd_ >= 0 && watch >= 0)
            ::inotify_rm_watch(fd_, watch);
    }

    // The notices queued so far.
    std::vector<Notice> take() const {
        std::vector<Notice> notices;
        if (fd_ < 0)
            return notices;
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                notices.push_back({event->wd, event->mask, event->len > 0 ? std::string(event->name) : std::string()});
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return notices;
    }

private:
    int fd_;
};

std::atomic<bool> noticesWanted{true};

class DirectoryCache {
public:
    std::shared_ptr<const DosDirectory> get(const fs::path& dir) {
        const std::string key = keyOf(dir);
        const std::int64_t start = now();
        const auto stamp = stampOf(dir);
        if (!stamp) {
            forget(key);
            return std::make_shared<const DosDirectory>(std::vector<DosDirEntry>{});
        }
        int watch = -1;
        {
            std::lock_guard lock(mutex_);
            if (forkedChild.load(std::memory_order_relaxed))
                leaveNoticesToParent();
            applyNotices();
            if (auto cached = lookUp(key, *stamp))
                return cached;
            const auto it = slots_.find(key);
            if (noticesWanted.load(std::memory_order_relaxed) && (it == slots_.end() || it->second.watch < 0))
                watch = watchFor(key, dir);
        }

        countRead(key);
        auto names = readHostNames(dir);
        std::lock_guard lock(mutex_);
        return keep(key, dir, *stamp, settled(*stamp, start), std::move(names), watch);
    }

    std::size_t reads() const { return reads_.load(std::memory_order_relaxed); }

    std::size_t reads(const fs::path& dir) {
        std::lock_guard lock(mutex_);
        const auto it = readsByDirectory_.find(keyOf(dir));
        return it == readsByDirectory_.end() ? 0 : it->second;
    }

    // Without notices from now on: every directory kept by them is read again.
    void stopNotices() {
        std::lock_guard lock(mutex_);
        for (auto it = slots_.begin(); it != slots_.end();) {
            auto next = std::next(it);
            if (it->second.watch >= 0)
                drop(it);
            it = next;
        }
    }

    void unwatchUntilNextLook(const fs::path& dir) {
        std::lock_guard lock(mutex_);
        const auto it = slots_.find(keyOf(dir));
        if (it == slots_.end() || it->second.watch < 0)
            return;
        // What its notices said so far goes too: the next look reads the whole directory.
        unwatch(it->second.watch);
        it->second.watch = -1;
        it->second.recheck = true;
    }

    void setPins(std::vector<PinnedDirectory> pins) {
        std::lock_guard lock(mutex_);
        pins_.clear();
        for (auto& dir : pins) {
            std::string key = dir.path;
            pins_.try_emplace(std::move(key), std::move(dir));
        }
    }

    std::vector<PinnedDirectory> keptAliases() {
        // Each kept directory brought up to date, the least recently used first so that the
        // order of use stays as it was.
        std::vector<fs::path> dirs;
        {
            std::lock_guard lock(mutex_);
            for (auto it = recency_.rbegin(); it != recency_.rend(); ++it) dirs.push_back(slots_.at(*it).dir);
        }
        for (const auto& dir : dirs) get(dir);
        std::lock_guard lock(mutex_);
        std::vector<PinnedDirectory> out;
        for (auto it = recency_.rbegin(); it != recency_.rend(); ++it) {
            const Slot& slot = slots_.at(*it);
            if (!slot.names && !slot.pinned)
                continue;
            auto pins = pinsToKeep(slot.listing->entries(), slot.names ? slot.names->kept() : pinsFor(*it, slot.stamp));
            if (pins.empty())
                continue;
            out.push_back({*it, static_cast<std::uint64_t>(slot.stamp.device),
                           static_cast<std::uint64_t>(slot.stamp.inode), std::move(pins)});
        }
        return out;
    }

    // The DOS name a new entry `hostName` gets beside the names of `dir` as they are kept.
    std::optional<std::string> nameToCome(const fs::path& dir, const std::string& hostName) {
        const auto listing = get(dir);
        std::vector<AliasPin> pins;
        {
            std::lock_guard lock(mutex_);
            const std::string key = keyOf(dir);
            if (const auto it = slots_.find(key); it != slots_.end() && it->second.listing == listing)
                pins = it->second.names ? it->second.names->kept() : pinsFor(key, it->second.stamp);
        }
        std::vector<HostDirName> names;
        names.reserve(listing->entries().size() + 1);
        pins.reserve(pins.size() + listing->entries().size());
        for (const auto& entry : listing->entries()) {
            names.push_back({entry.hostName, entry.isDirectory});
            pins.push_back({entry.dosName, entry.hostName});
        }
        names.push_back({hostName, false});
        const auto named = nameDosEntries(std::move(names), pins);
        const auto it =
            std::lower_bound(named.begin(), named.end(), hostName,
                             [](const DosDirEntry& e, const std::string& name) { return e.hostName < name; });
        if (it == named.end() || it->hostName != hostName)
            return std::nullopt;
        return it->dosName;
    }

private:
    // A child made by fork shares the notices with its parent: reading them would take them from
    // the parent, so the child goes by the times alone.
    void leaveNoticesToParent() {
        if (!notices_.usable())
            return;
        for (auto it = slots_.begin(); it != slots_.end();) {
            auto next = std::next(it);
            if (it->second.watch >= 0)
                release(it);
            it = next;
        }
        watched_.clear();
        notices_.leave();
    }

    struct Slot {
        fs::path dir;
        DirStamp stamp;
        std::shared_ptr<const DosDirectory> listing;
        std::list<std::string>::iterator recency;
        int watch = -1;        // -1: kept by its times
        bool recheck = false;  // kept by times too recent to tell: read again next time
        bool pinned = false;   // named with pins from outside
        // Made at the first change: the names given and the aliases kept for names gone.
        std::unique_ptr<KeptDosNames> names;

        std::size_t size() const { return listing->entries().size() + (names ? names->keptCount() : 0); }
    };

    // What the notices of one watch have said since its listing was read: each name there or not.
    struct Watched {
        std::string key;
        fs::path dir;
        std::map<std::string, bool> there;
        bool lost = false;  // the watch went, or notices were lost
    };

    int watchFor(const std::string& key, const fs::path& dir) {
        const int watch = notices_.watch(dir);
        if (watch < 0)
            return -1;
        if (const auto it = watched_.find(watch); it != watched_.end()) {
            // Another path to the same directory holds its watch: that one goes by its times.
            // The same path read by another thread meanwhile keeps what its notices said.
            return it->second.key == key ? watch : -1;
        }
        watched_.emplace(watch, Watched{key, dir, {}, false});
        return watch;
    }

    void applyNotices() {
        for (const auto& notice : notices_.take()) {
            if (notice.mask & IN_Q_OVERFLOW) {
                for (auto& [watch, watched] : watched_) watched.lost = true;
                continue;
            }
            const auto it = watched_.find(notice.watch);
            if (it == watched_.end())
                continue;
            Watched& watched = it->second;
            if (notice.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                watched.lost = true;
            } else if (notice.mask & (IN_CREATE | IN_MOVED_TO)) {
                watched.there[notice.name] = true;
            } else if (notice.mask & (IN_DELETE | IN_MOVED_FROM)) {
                watched.there[notice.name] = false;
            }
        }
    }

    const std::vector<AliasPin>& pinsFor(const std::string& key, const DirStamp& stamp) const {
        static const std::vector<AliasPin> none;
        const auto it = pins_.find(key);
        if (it == pins_.end() || it->second.device != static_cast<std::uint64_t>(stamp.device) ||
            it->second.inode != static_cast<std::uint64_t>(stamp.inode))
            return none;
        return it->second.pins;
    }

    // The slot's listing with the changes applied in place: the names there keep theirs. False
    // when it grew past what may be kept.
    bool change(const std::string& key, Slot& slot, const std::vector<KeptDosNames::Change>& changes) {
        if (changes.empty())
            return true;
        const std::size_t before = slot.size();
        if (!slot.names)
            slot.names = std::make_unique<KeptDosNames>(slot.listing->entries(), pinsFor(key, slot.stamp));
        slot.listing = std::make_shared<const DosDirectory>(slot.names->apply(slot.listing->entries(), changes));
        entries_ = entries_ - before + slot.size();
        return slot.size() <= kMaxCachedEntries;
    }

    // The kept listing with what its notices said; null when it must be read again.
    std::shared_ptr<const DosDirectory> brought(const std::string& key, Slot& slot) {
        const auto it = watched_.find(slot.watch);
        if (it == watched_.end() || it->second.lost)
            return nullptr;
        Watched& watched = it->second;
        std::vector<KeptDosNames::Change> changes;
        changes.reserve(watched.there.size());
        for (const auto& [name, there] : watched.there) {
            std::optional<bool> isDirectory;
            if (there) {
                struct stat st {};
                isDirectory = ::stat((watched.dir / name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            }
            changes.emplace_back(name, isDirectory);
        }
        watched.there.clear();
        if (!change(key, slot, changes))
            return nullptr;
        return slot.listing;
    }

    // The kept listing when it is up to date; null when the directory must be read. A slot of the
    // same directory stays, so that the names read are given around the names it gave.
    static constexpr std::size_t kManyNotices = 1024;

    std::shared_ptr<const DosDirectory> lookUp(const std::string& key, const DirStamp& stamp) {
        const auto it = slots_.find(key);
        if (it == slots_.end())
            return nullptr;
        Slot& slot = it->second;
        if (slot.stamp.device != stamp.device || slot.stamp.inode != stamp.inode) {
            drop(it);  // another directory at the path
            return nullptr;
        }
        std::shared_ptr<const DosDirectory> listing;
        if (slot.watch >= 0) {
            // Its times change with every notice.
            const auto watched = watched_.find(slot.watch);
            // Many names come at once (an extraction): one read of the directory costs less than
            // a look at each; the names read are still given around the kept ones.
            const bool many = watched != watched_.end() && watched->second.there.size() > kManyNotices &&
                              watched->second.there.size() * 4 > slot.size();
            if (watched == watched_.end() || watched->second.lost || many) {
                unwatch(slot.watch);  // read again, watched anew
                slot.watch = -1;
                return nullptr;
            }
            listing = brought(key, slot);
            if (!listing) {
                drop(it);
                return nullptr;
            }
        } else if (slot.stamp == stamp && !slot.recheck) {
            listing = slot.listing;
        } else {
            return nullptr;
        }
        recency_.splice(recency_.begin(), recency_, slot.recency);
        return listing;
    }

    // The listing of the names read, kept: given around the names of the slot of the same
    // directory, else named afresh.
    std::shared_ptr<const DosDirectory> keep(const std::string& key, const fs::path& dir, const DirStamp& stamp,
                                             bool settledStamp, std::vector<HostDirName> names, int watch) {
        auto it = slots_.find(key);
        if (it != slots_.end() && (it->second.stamp.device != stamp.device || it->second.stamp.inode != stamp.inode)) {
            drop(it);
            it = slots_.end();
        }
        if (it != slots_.end()) {
            Slot& slot = it->second;
            if (slot.watch >= 0 && watch >= 0 && slot.watch != watch)
                unwatch(watch);
            else if (slot.watch < 0)
                slot.watch = watch;
            slot.stamp = stamp;
            slot.recheck = slot.watch < 0 && !settledStamp;
            if (!change(key, slot, changesFrom(slot.listing->entries(), std::move(names)))) {
                auto listing = slot.listing;
                drop(it);
                return listing;
            }
            recency_.splice(recency_.begin(), recency_, slot.recency);
            auto listing = slot.listing;
            trim();
            return listing;
        }
        const auto& pins = pinsFor(key, stamp);
        auto listing = std::make_shared<const DosDirectory>(nameDosEntries(std::move(names), pins));
        if (listing->entries().size() > kMaxCachedEntries) {
            unwatch(watch);
            return listing;
        }
        entries_ += listing->entries().size();
        recency_.push_front(key);
        Slot slot{dir, stamp, listing, recency_.begin(), watch, watch < 0 && !settledStamp, !pins.empty(), nullptr};
        slots_.emplace(key, std::move(slot));
        trim();
        return listing;
    }

    // What changed from `entries` to the names read, in byte order.
    static std::vector<KeptDosNames::Change> changesFrom(const std::vector<DosDirEntry>& entries,
                                                         std::vector<HostDirName> names) {
        std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        std::vector<KeptDosNames::Change> changes;
        std::size_t i = 0;
        for (std::size_t j = 0; j < names.size(); ++j) {
            if (j > 0 && names[j].name == names[j - 1].name)
                continue;
            for (; i < entries.size() && entries[i].hostName < names[j].name; ++i)
                changes.emplace_back(entries[i].hostName, std::nullopt);
            if (i < entries.size() && entries[i].hostName == names[j].name) {
                if (entries[i].isDirectory != names[j].isDirectory)
                    changes.emplace_back(names[j].name, names[j].isDirectory);
                ++i;
            } else {
                changes.emplace_back(names[j].name, names[j].isDirectory);
            }
        }
        for (; i < entries.size(); ++i) changes.emplace_back(entries[i].hostName, std::nullopt);
        return changes;
    }

    void trim() {
        while (slots_.size() > kMaxCachedDirectories || entries_ > kMaxCachedEntries)
            drop(slots_.find(recency_.back()));
    }

    void countRead(const std::string& key) {
        reads_.fetch_add(1, std::memory_order_relaxed);
        std::lock_guard lock(mutex_);
        ++readsByDirectory_[key];
    }

    void forget(const std::string& key) {
        std::lock_guard lock(mutex_);
        if (const auto it = slots_.find(key); it != slots_.end())
            drop(it);
    }

    void unwatch(int watch) {
        if (watch < 0)
            return;
        notices_.unwatch(watch);
        watched_.erase(watch);
    }

    // Takes the slot out, its watch left as it is.
    void release(std::unordered_map<std::string, Slot>::iterator it) {
        entries_ -= it->second.size();
        recency_.erase(it->second.recency);
        slots_.erase(it);
    }

    void drop(std::unordered_map<std::string, Slot>::iterator it) {
        unwatch(it->second.watch);
        release(it);
    }

    std::mutex mutex_;
    ChangeNotices notices_;
    std::unordered_map<int, Watched> watched_;
    std::unordered_map<std::string, Slot> slots_;
    std::list<std::string> recency_;  // most recently used first
    std::size_t entries_ = 0;
    std::atomic<std::size_t> reads_{0};
    std::unordered_map<std::string, std::size_t> readsByDirectory_;
    std::unordered_map<std::string, PinnedDirectory> pins_;  // by directory
};

DirectoryCache& cache() {
    static DirectoryCache instance;
    return instance;
}

}  // namespace

std::shared_ptr<const DosDirectory> dosDirectory(const fs::path& hostDir) {
    return cache().get(hostDir);
}

void unwatchUntilNextLook(const fs::path& hostDir) {
    cache().unwatchUntilNextLook(hostDir);
}

std::size_t dosDirectoryReads() {
    return cache().reads();
}

std::size_t dosDirectoryReads(const fs::path& hostDir) {
    return cache().reads(hostDir);
}

void pinAliases(std::vector<PinnedDirectory> directories) {
    cache().setPins(std::move(directories));
}

std::vector<PinnedDirectory> keptAliasPins() {
    return cache().keptAliases();
}

std::optional<std::string> dosNameToCome(const fs::path& hostDir, const std::string& hostName) {
    return cache().nameToCome(hostDir, hostName);
}

void setChangeNoticesForTests(bool on) {
    noticesWanted.store(on, std::memory_order_relaxed);
    if (!on)
        cache().stopNotices();
}

void setTimestampResolutionForTests(std::chrono::nanoseconds resolution) {
    testResolution.store(resolution.count(), std::memory_order_relaxed);
}

std::vector<DosDirEntry> listDosDirectory(const fs::path& hostDir) {
    return dosDirectory(hostDir)->entries();
}

std::optional<DosDirEntry> findDosEntry(const fs::path& hostDir, std::string_view typed) {
    const auto dir = dosDirectory(hostDir);
    if (const DosDirEntry* entry = dir->findTyped(typed))
        return *entry;
    return std::nullopt;
}

std::optional<std::string> dosNameOf(const fs::path& hostDir, std::string_view hostName) {
    return dosDirectory(hostDir)->dosNameOf(hostName);
}

}  // namespace tz::dos
