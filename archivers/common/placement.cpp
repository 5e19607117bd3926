#include "common/placement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/commit_journal.h"
#include "common/exit_status.h"
#include "common/fd.h"
#include "common/program.h"
#include "common/stop_signals.h"

namespace tz::arc {
namespace fs = std::filesystem;
namespace {

constexpr char kNothingDone[] = " (nothing was extracted)";

std::string joined(const std::vector<std::string>& parts, std::size_t count)
{
    std::string path;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            path += '/';
        path += parts[i];
    }
    return path;
}

Failure errnoFailure(int err, const std::string& what)
{
    if (err == ENAMETOOLONG)
        return Failure(ExitStatus::FileError, what + ": the name is too long" + kNothingDone);
    const ExitStatus status = statusForErrno(err);
    const std::string head = status == ExitStatus::DiskFull ? "the disk is full: " : "";
    return Failure(status, head + what + ": " + std::strerror(err) + kNothingDone);
}

// Renames without replacing what stands at `to`; where the file system cannot promise that, a
// look first, then the plain rename.
int renameNoReplace(int fromDir, const char* from, int toDir, const char* to)
{
    if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return -1;
    struct stat st {};
    if (::fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::renameat(fromDir, from, toDir, to);
}

// Gives the unnamed file `fd` the name `name` in `dir`; fails with EEXIST when the name is taken.
// By the descriptor itself where the system lets its opener do so (it saves a walk through
// /proc), else through /proc/self/fd.
int linkUnnamed(int fd, int dir, const char* name)
{
    static bool byDescriptor = true;
    if (byDescriptor) {
        if (::linkat(fd, "", dir, name, AT_EMPTY_PATH) == 0)
            return 0;
        if (errno != ENOENT && errno != EPERM && errno != EINVAL)
            return -1;
        byDescriptor = false;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), dir, name, AT_SYMLINK_FOLLOW);
}

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    UniqueFd& operator=(UniqueFd&&) = delete;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// The moves of one commit, each one noted so that all can be taken back, and written to the
// journal before it is made, so that a run killed meanwhile is taken back by the next. Directories
// are opened one part at a time without following links, so a link that stands in a path, or
// appears there meanwhile, stops the move instead of leading it elsewhere.
class Moves {
public:
    Moves(const fs::path& target, const fs::path& work, const DosView& view, const char* program)
        : target_(target), work_(work), view_(view), program_(program),
          journal_(UniqueFd(::open(work.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)).get(),
                   view.show(work))
    {
        const int fd = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            throw errnoFailure(errno, "cannot open " + view.show(target));
        dirs_.emplace("", UniqueFd(fd));
    }
    Moves(const Moves&) = delete;
    Moves& operator=(const Moves&) = delete;

    // The directory of the first `count` parts, made where missing.
    int directory(const std::vector<std::string>& parts, std::size_t count)
    {
        int parent = dirs_.at("").get();
        for (std::size_t i = 0; i < count; ++i) {
            const std::string key = joined(parts, i + 1);
            if (const auto it = dirs_.find(key); it != dirs_.end()) {
                parent = it->second.get();
                continue;
            }
            int fd = openDirectory(parent, parts[i]);
            if (fd < 0 && errno == ENOENT) {
                journal_.makingDirectory(key);
                if (::mkdirat(parent, parts[i].c_str(), 0777) != 0)
                    throw errnoFailure(errno, "cannot make directory " + shown(key));
                struct stat made {};
                const bool known = ::fstatat(parent, parts[i].c_str(), &made, AT_SYMLINK_NOFOLLOW) == 0;
                steps_.push_back({Step::MadeDirectory, parent, parts[i], -1, {}, key, known ? made.st_ino : 0});
                if (known)
                    journal_.madeDirectory(key, made.st_ino);
                fd = openDirectory(parent, parts[i]);
            }
            if (fd < 0) {
                const int err = errno;
                struct stat st {};
                if ((err == ENOTDIR || err == ELOOP) &&
                    ::fstatat(parent, parts[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                    throw Failure(ExitStatus::FileError, "cannot make directory " + shown(key) +
                                                             (S_ISLNK(st.st_mode) ? ": a symbolic link stands there"
                                                                                  : ": a file stands there") +
                                                             kNothingDone);
                throw errnoFailure(err, "cannot open directory " + shown(key));
            }
            parent = dirs_.emplace(key, UniqueFd(fd)).first->second.get();
        }
        return parent;
    }

    // Moves `source` to the name `parts`, whose directory exists; what stood there is kept.
    // `there` says whether something stood at the name when the questions were asked; a name
    // still free takes the file at once.
    void placeFile(const fs::path& source, int unnamed, const std::vector<std::string>& parts, bool there)
    {
        const int dir = directory(parts, parts.size() - 1);
        const std::string& name = parts.back();
        const std::string key = joined(parts, parts.size());
        if (unnamed >= 0) {
            if (!there) {
                const ino_t inode = inodeOf(unnamed, key);
                journal_.placing(key, inode, generationOf(unnamed));
                if (linkUnnamed(unnamed, dir, name.c_str()) == 0) {
                    steps_.push_back({Step::Placed, dir, name, -1, {}, key, inode});
                    return;
                }
            }
            // The name is taken, or lies on another file system: it waits in the work directory.
            const auto [from, fromName] = sourceOf(source);
            if (linkUnnamed(unnamed, from, fromName.c_str()) != 0)
                throw errnoFailure(errno, "cannot put " + shown(key) + " in place");
            there = true;
        }
        if (!there) {
            const auto [from, fromName] = sourceOf(source);
            const ino_t inode = inodeAt(from, fromName, key);
            journal_.placing(key, inode);
            if (renameNoReplace(from, fromName.c_str(), dir, name.c_str()) == 0) {
                steps_.push_back({Step::Placed, dir, name, -1, {}, key, inode});
                return;
            }
            // Taken meanwhile, or another file system: the long way.
            if (errno != EEXIST && errno != EXDEV)
                throw errnoFailure(errno, "cannot put " + shown(key) + " in place");
        }
        setAside(dir, name, key);
        const ino_t inode = moveIn(source, dir, name, key);
        steps_.push_back({Step::Placed, dir, name, -1, {}, key, inode});
    }

    // Writes a file that waited in memory at the name `parts`, whose directory exists, as
    // placeFile() moves one in: what stood there is kept, a name still free is taken at once.
    void writeFile(const std::string& contents, unsigned mode, std::time_t modified,
                   const std::vector<std::string>& parts, bool there)
    {
        const int dir = directory(parts, parts.size() - 1);
        const std::string& name = parts.back();
        const std::string key = joined(parts, parts.size());
        int fd = there ? -1 : createFile(dir, name, mode, key);
        if (fd < 0) {
            if (!there && errno != EEXIST)
                throw errnoFailure(errno, "cannot extract " + key);
            setAside(dir, name, key);
            fd = createFile(dir, name, mode, key);
            if (fd < 0 && errno == EEXIST)
                throw Failure(ExitStatus::FileError, "cannot put " + shown(key) +
                                                         " in place: another file of that name is there" + kNothingDone);
            if (fd < 0)
                throw errnoFailure(errno, "cannot extract " + key);
        }
        UniqueFd file(fd);
        // Its inode goes to the journal before any byte is written.
        struct stat made {};
        const bool known = ::fstat(fd, &made) == 0;
        steps_.push_back({Step::Placed, dir, name, -1, {}, key, known ? made.st_ino : 0});  // a file half written goes back too
        if (!known)
            throw errnoFailure(errno, "cannot extract " + key);
        journal_.made(key, made.st_ino, generationOf(fd));
        const struct timespec times[2] = {{modified, 0}, {modified, 0}};
        if (!writeFully(fd, contents.data(), contents.size()) || ::futimens(fd, times) != 0)
            throw errnoFailure(errno, "cannot extract " + key);
        // A write the file system put off fails at the close.
        if (::close(file.release()) != 0)
            throw errnoFailure(errno, "cannot extract " + key);
    }

    // Takes every step back, the last first; what cannot be put back is reported.
    void rollBack() noexcept
    {
        bool failed = false;
        for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
            int rc = 0;
            struct stat st {};
            switch (it->kind) {
            case Step::Placed:
                // Only the file placed: one that took its name since stays.
                if (it->inode == 0 || (::fstatat(it->dir, it->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                                       st.st_ino == it->inode))
                    rc = ::unlinkat(it->dir, it->name.c_str(), 0);
                break;
            case Step::Kept:
                // Never over a file that took the name since; then it stays beside that name
                // rather than go with the work directory.
                rc = renameNoReplace(it->keptDir, it->keptName.c_str(), it->dir, it->name.c_str());
                if (rc != 0 && errno == EEXIST && it->keptDir != it->dir) {
                    const std::string beside = besideName("old");
                    if (renameNoReplace(it->keptDir, it->keptName.c_str(), it->dir, beside.c_str()) == 0) {
                        warn(program_, "could not put back " + shown(it->key) + " (another file has its name): it is kept as " +
                                           view_.show(target_ / fs::path(it->key).parent_path() / beside));
                        failed = true;
                        continue;
                    }
                    errno = EEXIST;
                }
                break;
            case Step::MadeDirectory: rc = ::unlinkat(it->dir, it->name.c_str(), AT_REMOVEDIR); break;
            }
            if (rc != 0) {
                warn(program_, "could not put back " + shown(it->key) + ": " + std::strerror(errno));
                failed = true;
            }
        }
        steps_.clear();
        if (!failed) {
            try {
                journal_.takenBack();
            } catch (const Failure&) {
                // Without the mark a replay looks at each step again, and finds it undone.
            }
        }
    }

    // Marks the commit done in the journal, then drops the replaced files that had to be kept
    // beside their names. Throws Failure, nothing dropped, when the mark cannot be written.
    void finish()
    {
        journal_.finished();
        for (const auto& step : steps_)
            if (step.kind == Step::Kept && step.keptDir == step.dir)
                ::unlinkat(step.dir, step.keptName.c_str(), 0);
        steps_.clear();
    }

private:
    struct Step {
        enum Kind { MadeDirectory, Kept, Placed } kind;
        int dir;
        std::string name;
        int keptDir;            // where a replaced file waits (Kept)
        std::string keptName;
        std::string key;        // the relative path, for messages
        ino_t inode = 0;        // what was placed or made (Placed, MadeDirectory); 0 unknown
    };

    // Makes the file `name` from memory, its intent in the journal first.
    int createFile(int dir, const std::string& name, unsigned mode, const std::string& key)
    {
        journal_.writing(key);
        return ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    }

    ino_t inodeOf(int fd, const std::string& key) const
    {
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            throw errnoFailure(errno, "cannot put " + shown(key) + " in place");
        return st.st_ino;
    }

    ino_t inodeAt(int dir, const std::string& name, const std::string& key) const
    {
        struct stat st {};
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            throw errnoFailure(errno, "cannot put " + shown(key) + " in place");
        return st.st_ino;
    }

    static int openDirectory(int parent, const std::string& name)
    {
        return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }

    std::string shown(const std::string& key) const { return view_.show(target_ / key); }

    // A hidden name beside the target's files, of the kind the stand-ins clean up after.
    std::string besideName(const char* kind)
    {
        return ".tazle-" + std::string(kind) + "-" + std::to_string(::getpid()) + "-" + std::to_string(++serial_);
    }

    // Moves what stands at `name` aside, when anything does; a directory there stops the move.
    void setAside(int dir, const std::string& name, const std::string& key)
    {
        struct stat st {};
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(st.st_mode))
                throw Failure(ExitStatus::FileError,
                              "cannot replace directory " + shown(key) + " by a file" + kNothingDone);
            keep(dir, name, key, st.st_ino);
        } else if (errno != ENOENT) {
            throw errnoFailure(errno, "cannot look at " + shown(key));
        }
    }

    // Moves the file at `name` aside: into the work directory, or, on another file system,
    // to a hidden name beside it.
    void keep(int dir, const std::string& name, const std::string& key, ino_t inode)
    {
        if (!kept_) {
            const fs::path keptPath = work_ / kSetAsideDirectory;
            if (::mkdir(keptPath.c_str(), 0700) != 0 && errno != EEXIST)
                throw errnoFailure(errno, "cannot write in " + view_.show(work_));
            const int fd = ::open(keptPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                throw errnoFailure(errno, "cannot write in " + view_.show(work_));
            kept_.emplace(fd);
        }
        std::string keptName = std::to_string(++serial_);
        int keptDir = kept_->get();
        journal_.settingAside(key, inode, false, keptName);
        int rc = renameNoReplace(dir, name.c_str(), keptDir, keptName.c_str());
        if (rc != 0 && errno == EXDEV) {
            keptDir = dir;
            keptName = besideName("old");
            journal_.settingAside(key, inode, true, keptName);
            rc = renameNoReplace(dir, name.c_str(), keptDir, keptName.c_str());
        }
        if (rc != 0)
            throw errnoFailure(errno, "cannot replace " + shown(key));
        steps_.push_back({Step::Kept, dir, name, keptDir, keptName, key});
    }

    // The open directory that holds `source` and its name there; the directories of the work
    // directory are opened once each.
    std::pair<int, std::string> sourceOf(const fs::path& source)
    {
        const fs::path parent = source.parent_path();
        auto it = sources_.find(parent.native());
        if (it == sources_.end())
            it = sources_.emplace(parent.native(),
                                  UniqueFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)))
                     .first;
        if (it->second.get() < 0)
            return {AT_FDCWD, source.native()};
        return {it->second.get(), source.filename().native()};
    }

    // Renames `source` to the free name `name`; a name taken meanwhile stops the move. Gives
    // the inode placed.
    ino_t moveIn(const fs::path& source, int dir, const std::string& name, const std::string& key)
    {
        const auto [from, fromName] = sourceOf(source);
        const ino_t inode = inodeAt(from, fromName, key);
        journal_.placing(key, inode);
        if (renameNoReplace(from, fromName.c_str(), dir, name.c_str()) == 0)
            return inode;
        if (errno == EXDEV)
            return copyIn(source, dir, name, key);
        if (errno == EEXIST)
            throw Failure(ExitStatus::FileError,
                          "cannot put " + shown(key) + " in place: another file of that name is there" + kNothingDone);
        throw errnoFailure(errno, "cannot put " + shown(key) + " in place");
    }

    // Across file systems: a copy under a fresh hidden name beside `name`, then the rename.
    ino_t copyIn(const fs::path& source, int dir, const std::string& name, const std::string& key)
    {
        const std::string part = besideName("part");
        journal_.copying(key, part);
        const std::string what = "cannot put " + shown(key) + " in place";
        UniqueFd in(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (in.get() < 0 || ::fstat(in.get(), &st) != 0)
            throw errnoFailure(errno, what);
        int err = 0;
        ino_t inode = 0;
        unsigned generation = 0;
        {
            UniqueFd out(::openat(dir, part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (out.get() < 0)
                throw errnoFailure(errno, what);
            std::vector<char> buffer(1 << 16);
            for (;;) {
                const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    err = n < 0 ? errno : 0;
                    break;
                }
                if (!writeFully(out.get(), buffer.data(), static_cast<std::size_t>(n))) {
                    err = errno;
                    break;
                }
            }
            const struct timespec times[2] = {st.st_atim, st.st_mtim};
            if (err == 0 && (::fchmod(out.get(), st.st_mode & 07777) != 0 || ::futimens(out.get(), times) != 0 ||
                             ::fsync(out.get()) != 0))
                err = errno;
            struct stat made {};
            if (err == 0 && ::fstat(out.get(), &made) != 0)
                err = errno;
            inode = made.st_ino;
            generation = generationOf(out.get());
        }
        try {
            if (err == 0)
                journal_.placing(key, inode, generation);
        } catch (...) {
            ::unlinkat(dir, part.c_str(), 0);
            throw;
        }
        if (err == 0 && renameNoReplace(dir, part.c_str(), dir, name.c_str()) != 0)
            err = errno;
        if (err != 0) {
            ::unlinkat(dir, part.c_str(), 0);
            throw errnoFailure(err, what);
        }
        return inode;
    }

    fs::path target_, work_;
    const DosView& view_;
    const char* program_;
    std::map<std::string, UniqueFd> dirs_;  // relative path ("" the target) -> open directory
    std::unordered_map<std::string, UniqueFd> sources_;  // directory of the work files -> open
    std::optional<UniqueFd> kept_;
    CommitJournal journal_;
    std::vector<Step> steps_;
    unsigned serial_ = 0;
};

}  // namespace

// What stands at names below the target, seen without following links. A directory is opened
// once; once it has been asked about a few times its names are read in one pass, so that a name
// not there costs no look at the disk. forget() drops everything seen, for a fresh look.
class StandingNames {
public:
    explicit StandingNames(fs::path target) : target_(std::move(target)) {}

    // 0 and `st` filled when something stands at parts[0..count); ENOENT when nothing does;
    // another errno when it cannot be told (a directory on the way that is missing, a link or
    // a file counts as ENOENT, ELOOP or ENOTDIR).
    int look(const std::vector<std::string>& parts, std::size_t count, struct stat& st)
    {
        Directory& dir = directory(parts, count - 1);
        if (dir.fd.get() < 0)
            return dir.error;
        const std::string& name = parts[count - 1];
        if (!dir.names && ++dir.looks > kLooksBeforeListing && !dir.listingFailed)
            readNames(dir);
        if (dir.names && dir.names->count(name) == 0)
            return ENOENT;
        return ::fstatat(dir.fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    }

    void forget() { dirs_.clear(); }

private:
    static constexpr unsigned kLooksBeforeListing = 8;

    struct Directory {
        UniqueFd fd;
        int error = 0;  // why fd could not be had
        unsigned looks = 0;
        bool listingFailed = false;
        std::optional<std::unordered_set<std::string>> names;
    };

    Directory& directory(const std::vector<std::string>& parts, std::size_t count)
    {
        const std::string key = joined(parts, count);
        if (const auto it = dirs_.find(key); it != dirs_.end())
            return it->second;
        int fd = -1;
        int error = 0;
        if (count == 0) {
            fd = ::open(target_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            error = errno;
        } else if (Directory& parent = directory(parts, count - 1); parent.fd.get() >= 0) {
            fd = ::openat(parent.fd.get(), parts[count - 1].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            error = errno;
        } else {
            error = parent.error;
        }
        Directory& made = dirs_.emplace(key, Directory{UniqueFd(fd), fd < 0 ? error : 0}).first->second;
        return made;
    }

    static void readNames(Directory& dir)
    {
        DIR* stream = nullptr;
        const int fd = ::openat(dir.fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0 && (stream = ::fdopendir(fd)) == nullptr)
            ::close(fd);
        if (stream == nullptr) {
            dir.listingFailed = true;
            return;
        }
        std::unordered_set<std::string> names;
        errno = 0;
        while (const dirent* entry = ::readdir(stream))
            names.emplace(entry->d_name);
        if (errno == 0)
            dir.names = std::move(names);
        else
            dir.listingFailed = true;
        ::closedir(stream);
    }

    fs::path target_;
    std::unordered_map<std::string, Directory> dirs_;  // relative path ("" the target) -> seen
};

std::vector<std::string> safeParts(const std::string& storedPath)
{
    std::vector<std::string> parts;
    std::string part;
    auto take = [&] {
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            parts.push_back(part);
        part.clear();
        return true;
    };
    for (char c : storedPath) {
        if (c == '/' || c == '\\') {
            if (!take())
                return {};
        } else {
            part += c;
        }
    }
    if (!take())
        return {};
    return parts;
}

Placer::Placer(fs::path target, fs::path work, const DosView& view, Asker& asker, const char* program,
               PlaceRules rules)
    : target_(std::move(target)), work_(std::move(work)), view_(view), asker_(asker), program_(program), rules_(rules)
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    umask_ = mask;
    nameMax_ = longestName(target_);
    standing_ = std::make_unique<StandingNames>(target_);
}

Placer::~Placer()
{
    for (const auto& item : items_)
        if (item.fd >= 0)
            ::close(item.fd);
}

bool canNameUnnamedFiles()
{
    return ::access("/proc/self/fd", X_OK) == 0;
}

std::size_t unnamedBudget()
{
    constexpr rlim_t kMost = rlim_t{1} << 20;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (limit.rlim_cur < limit.rlim_max && limit.rlim_cur < kMost) {
        rlimit raised = limit;
        raised.rlim_cur = std::min(limit.rlim_max, kMost);
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    const rlim_t half = std::min(limit.rlim_cur, kMost) / 2;
    return half > 64 ? static_cast<std::size_t>(half - 64) : 0;
}

WorkFiles::WorkFiles(int dir) : dir_(dir), unnamedLeft_(canNameUnnamedFiles() ? unnamedBudget() : 0) {}

WorkFile WorkFiles::open(const std::string& name, unsigned mode)
{
    WorkFile file;
    if (unnamedLeft_ > 0)
        file.fd = Fd(::openat(dir_, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, mode));
    file.unnamed = file.fd.get() >= 0;
    // Where the system makes no unnamed file, it makes none later either.
    unnamedLeft_ = file.unnamed ? unnamedLeft_ - 1 : 0;
    if (!file.unnamed)
        file.fd = Fd(::openat(dir_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    return file;
}

int WorkFiles::finish(WorkFile file, std::time_t modified)
{
    const struct timespec times[2] = {{modified, 0}, {modified, 0}};
    ::futimens(file.fd.get(), times);
    if (file.unnamed)
        return file.fd.release();
    file.fd.close();
    return -1;
}

std::size_t longestName(const fs::path& directory)
{
    const long max = ::pathconf(directory.c_str(), _PC_NAME_MAX);
    return max > 0 ? static_cast<std::size_t>(max) : NAME_MAX;
}

fs::path Placer::hostPath(const std::vector<std::string>& parts, std::size_t count) const
{
    // Parts hold no separator, so one string makes the path.
    std::string path = target_.native();
    for (std::size_t i = 0; i < count; ++i) {
        if (path.empty() || path.back() != '/')
            path += '/';
        path += parts[i];
    }
    return path;
}

void Placer::refuse(const std::vector<std::string>& parts, const std::string& why) const
{
    throw Failure(ExitStatus::FileError, "cannot extract " + joined(parts, parts.size()) + ": " + why + kNothingDone);
}

void Placer::check(const std::vector<std::string>& parts, bool directory)
{
    if (parts.empty())
        throw Failure(ExitStatus::FileError,
                      std::string("a member's name leads outside the target directory") + kNothingDone);
    for (const auto& part : parts)
        if (part.size() > nameMax_)
            refuse(parts, "the name is too long");
    std::size_t length = target_.native().size();
    for (const auto& part : parts)
        length += 1 + part.size();
    if (length >= PATH_MAX)
        refuse(parts, "the name is too long");

    // Each directory on the way: one of the archive's, a real one, or one still to make.
    bool onDisk = true;
    const std::size_t directories = directory ? parts.size() : parts.size() - 1;
    for (std::size_t i = 0; i < directories; ++i) {
        const std::string key = joined(parts, i + 1);
        if (const auto it = planned_.find(key); it != planned_.end()) {
            if (!it->second)
                refuse(parts, "a file of the archive has the name " + key);
            continue;
        }
        if (onDisk) {
            const fs::path dir = hostPath(parts, i + 1);
            struct stat st {};
            if (const int err = standing_->look(parts, i + 1, st); err != 0) {
                if (err != ENOENT)
                    refuse(parts, std::string(std::strerror(err)));
                onDisk = false;
            } else if (S_ISLNK(st.st_mode)) {
                refuse(parts, "a symbolic link stands at " + view_.show(dir));
            } else if (!S_ISDIR(st.st_mode)) {
                refuse(parts, "a file stands at " + view_.show(dir));
            }
        }
        planned_.emplace(key, true);
    }
    if (directory)
        return;
    const std::string key = joined(parts, parts.size());
    if (const auto it = planned_.find(key); it != planned_.end() && it->second)
        refuse(parts, "a directory of the archive has that name");
    struct stat st {};
    if (onDisk && standing_->look(parts, parts.size(), st) == 0 && S_ISDIR(st.st_mode))
        refuse(parts, "a directory stands at " + view_.show(hostPath(parts, parts.size())));
    planned_.emplace(key, false);
}

void Placer::add(const fs::path& extracted, const std::vector<std::string>& parts)
{
    check(parts, false);
    struct stat st {};
    if (::lstat(extracted.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        refuse(parts, "it did not come out of the archive as a plain file");
    note({extracted, static_cast<unsigned>(st.st_mode & 07777), st.st_mtime}, parts);
}

void Placer::add(ExtractedFile extracted, std::vector<std::string> parts)
{
    try {
        check(parts, false);
    } catch (...) {
        if (extracted.fd >= 0)
            ::close(extracted.fd);
        throw;
    }
    note(std::move(extracted), std::move(parts));
}

void Placer::note(ExtractedFile extracted, std::vector<std::string> parts)
{
    const mode_t mode = extracted.mode & 0777 & ~umask_;
    items_.push_back(Item{extracted.path, std::move(parts), extracted.modified, false, false, extracted.fd,
                          std::move(extracted.contents), mode});
    const Item& item = items_.back();  // owns the descriptor from here on
    if (item.contents)
        return;   // made with its permissions when it is written
    if ((extracted.mode & 07777) != mode &&
        (extracted.fd >= 0 ? ::fchmod(extracted.fd, mode) : ::chmod(extracted.path.c_str(), mode)) != 0)
        throw errnoFailure(errno, "cannot extract " + joined(item.parts, item.parts.size()));
}

void Placer::addDirectory(const std::vector<std::string>& parts)
{
    if (parts.empty())
        return;
    check(parts, true);
    items_.push_back({{}, parts, 0, false});
}

void Placer::decide()
{
    // What stands in the target now, looked at afresh before the first question.
    standing_->forget();
    std::vector<std::optional<std::time_t>> standing(items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Item& item = items_[i];
        struct stat st {};
        if (item.source.empty() || standing_->look(item.parts, item.parts.size(), st) != 0)
            continue;
        item.there = true;
        standing[i] = st.st_mtime;
    }
    standing_->forget();

    std::unordered_map<std::string, std::size_t> writer;  // relative path -> the item that will be written there
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Item& item = items_[i];
        if (item.source.empty())
            continue;
        const std::string key = joined(item.parts, item.parts.size());
        const auto earlier = writer.find(key);
        std::optional<std::time_t> existing;
        if (earlier != writer.end())
            existing = items_[earlier->second].modified;
        else
            existing = standing[i];
        if (existing) {
            const std::string shown = view_.show(hostPath(item.parts, item.parts.size()));
            if (rules_.newerOnly && item.modified <= *existing) {
                say("  Skipping: " + shown + " (the file there is not older)");
                ++skipped_;
                continue;
            }
            if (!overwrites(shown)) {
                say("  Skipping: " + shown + " (not overwritten)");
                notOverwritten_.push_back(shown);
                ++skipped_;
                continue;
            }
            if (earlier != writer.end())
                items_[earlier->second].chosen = false;
        }
        item.chosen = true;
        writer[key] = i;
    }
}

bool Placer::overwrites(const std::string& shown)
{
    if (rules_.overwrite || overwriteAll_)
        return true;
    if (overwriteNone_)
        return false;
    switch (asker_.ask("  " + shown + " exists. Overwrite")) {
    case Answer::Yes: return true;
    case Answer::No: return false;
    case Answer::All: overwriteAll_ = true; return true;
    case Answer::None: overwriteNone_ = true; return false;
    }
    return false;
}

std::string Placer::summary() const
{
    std::string line = "Done: " + std::to_string(written_) + " file(s) extracted, " + std::to_string(skipped_) + " skipped";
    if (!notOverwritten_.empty()) {
        line += "; not overwritten: ";
        for (std::size_t i = 0; i < notOverwritten_.size(); ++i)
            line += (i > 0 ? ", " : "") + notOverwritten_[i];
    }
    return line + ".";
}

ExitStatus Placer::status() const
{
    return notOverwritten_.empty() ? ExitStatus::Ok : ExitStatus::NotOverwritten;
}

void Placer::commit()
{
    decide();
    Moves moves(target_, work_, view_, program_);
    // The runtime that started us waits while files are placed or taken back before it kills.
    TellingStage stage(Stage::Placing);
    try {
        for (auto& item : items_) {
            // A stop takes the commit back: a stopped run leaves the target as it was.
            throwIfStoppedLately();
            if (item.source.empty()) {
                moves.directory(item.parts, item.parts.size());
            } else if (item.chosen && item.contents) {
                moves.writeFile(*item.contents, item.mode, item.modified, item.parts, item.there);
                item.contents.reset();
            } else if (item.chosen) {
                moves.placeFile(item.source, item.fd, item.parts, item.there);
                // A write the file system put off fails at the close: then nothing is placed.
                if (const int fd = std::exchange(item.fd, -1); fd >= 0 && ::close(fd) != 0)
                    throw errnoFailure(errno, "cannot extract " + joined(item.parts, item.parts.size()));
            }
        }
        moves.finish();
    } catch (...) {
        tellStage(Stage::TakingBack);
        moves.rollBack();
        throw;
    }
    ShownPaths shown(view_);
    SaidLines lines;
    for (const auto& item : items_) {
        if (item.chosen) {
            lines.add("  Extracting: " + shown.show(hostPath(item.parts, item.parts.size())));
            ++written_;
        }
    }
}

}  // namespace tz::arc
