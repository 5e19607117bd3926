#include "dos/dos_directory.h"

#include "dos/cp1252.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <list>
#include <optional>

namespace tz::dos {

namespace fs = std::filesystem;

DosDirectory::DosDirectory(std::vector<DosDirEntry> entries) : entries_(std::move(entries)) {}

const DosDirectory::Index& DosDirectory::index() const {
    std::call_once(indexed_, [this] {
        index_.byDosName.reserve(entries_.size());
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            index_.byDosName.emplace(toUpper1252(entries_[i].dosName), i);
            if (auto inSet = utf8To1252(entries_[i].hostName)) index_.byLongName[toUpper1252(*inSet)].push_back(i);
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
    if (const DosDirEntry* entry = findDosName(typed)) return entry;
    const auto& byLongName = index().byLongName;
    const auto it = byLongName.find(toUpper1252(typed));
    if (it == byLongName.end()) return nullptr;
    for (std::size_t i : it->second) {
        if (utf8To1252(entries_[i].hostName) == typed) return &entries_[i];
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

std::int64_t nanoseconds(const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

timespec coarsened(timespec t) {
    const std::int64_t resolution = testResolution.load(std::memory_order_relaxed);
    if (resolution <= 0) return t;
    const std::int64_t ns = nanoseconds(t) / resolution * resolution;
    return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

std::optional<DirStamp> stampOf(const fs::path& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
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
        if (::clock_getres(CLOCK_REALTIME_COARSE, &res) != 0) return std::int64_t{10'000'000};
        return std::max<std::int64_t>(nanoseconds(res), 1'000'000);
    }();
    std::int64_t kept = 1;
    while (kept < 1'000'000'000 && stamp.modified.tv_nsec % (kept * 10) == 0 && stamp.changed.tv_nsec % (kept * 10) == 0)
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
    if (key.has_relative_path() && !key.has_filename()) key = key.parent_path();
    return key.string();
}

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
        if (auto cached = lookUp(key, *stamp)) return cached;

        countRead(key);
        auto listing = std::make_shared<const DosDirectory>(readDosDirectory(dir));
        if (settled(*stamp, start)) keep(key, *stamp, listing);
        else forget(key);
        return listing;
    }

    std::size_t reads() const { return reads_.load(std::memory_order_relaxed); }

    std::size_t reads(const fs::path& dir) {
        std::lock_guard lock(mutex_);
        const auto it = readsByDirectory_.find(keyOf(dir));
        return it == readsByDirectory_.end() ? 0 : it->second;
    }

private:
    struct Slot {
        DirStamp stamp;
        std::shared_ptr<const DosDirectory> listing;
        std::list<std::string>::iterator recency;
    };

    std::shared_ptr<const DosDirectory> lookUp(const std::string& key, const DirStamp& stamp) {
        std::lock_guard lock(mutex_);
        const auto it = slots_.find(key);
        if (it == slots_.end()) return nullptr;
        if (!(it->second.stamp == stamp)) {
            drop(it);
            return nullptr;
        }
        recency_.splice(recency_.begin(), recency_, it->second.recency);
        return it->second.listing;
    }

    void keep(const std::string& key, const DirStamp& stamp, std::shared_ptr<const DosDirectory> listing) {
        std::lock_guard lock(mutex_);
        if (const auto it = slots_.find(key); it != slots_.end()) drop(it);
        if (listing->entries().size() > kMaxCachedEntries) return;
        entries_ += listing->entries().size();
        recency_.push_front(key);
        slots_.emplace(key, Slot{stamp, std::move(listing), recency_.begin()});
        while (slots_.size() > kMaxCachedDirectories || entries_ > kMaxCachedEntries) drop(slots_.find(recency_.back()));
    }

    void countRead(const std::string& key) {
        reads_.fetch_add(1, std::memory_order_relaxed);
        std::lock_guard lock(mutex_);
        ++readsByDirectory_[key];
    }

    void forget(const std::string& key) {
        std::lock_guard lock(mutex_);
        if (const auto it = slots_.find(key); it != slots_.end()) drop(it);
    }

    void drop(std::unordered_map<std::string, Slot>::iterator it) {
        entries_ -= it->second.listing->entries().size();
        recency_.erase(it->second.recency);
        slots_.erase(it);
    }

    std::mutex mutex_;
    std::unordered_map<std::string, Slot> slots_;
    std::list<std::string> recency_;   // most recently used first
    std::size_t entries_ = 0;
    std::atomic<std::size_t> reads_{0};
    std::unordered_map<std::string, std::size_t> readsByDirectory_;
};

DirectoryCache& cache() {
    static DirectoryCache instance;
    return instance;
}

}  // namespace

std::shared_ptr<const DosDirectory> dosDirectory(const fs::path& hostDir) { return cache().get(hostDir); }

std::size_t dosDirectoryReads() { return cache().reads(); }

std::size_t dosDirectoryReads(const fs::path& hostDir) { return cache().reads(hostDir); }

void setTimestampResolutionForTests(std::chrono::nanoseconds resolution) {
    testResolution.store(resolution.count(), std::memory_order_relaxed);
}

std::vector<DosDirEntry> listDosDirectory(const fs::path& hostDir) { return dosDirectory(hostDir)->entries(); }

std::optional<DosDirEntry> findDosEntry(const fs::path& hostDir, std::string_view typed) {
    const auto dir = dosDirectory(hostDir);
    if (const DosDirEntry* entry = dir->findTyped(typed)) return *entry;
    return std::nullopt;
}

std::optional<std::string> dosNameOf(const fs::path& hostDir, std::string_view hostName) {
    const auto dir = dosDirectory(hostDir);
    if (const DosDirEntry* entry = dir->findHostName(hostName)) return entry->dosName;
    auto inSet = utf8To1252(hostName);
    if (!inSet || !isValidDosName(*inSet) || dir->findDosName(*inSet) != nullptr) return std::nullopt;
    return inSet;
}

}  // namespace tz::dos
