#include "common/placement.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <list>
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
#include "common/path_parts.h"
#include "common/program.h"
#include "common/stop_signals.h"
#include "dos/dos_directory.h"

namespace tz::arc {
namespace fs = std::filesystem;
namespace {

constexpr char kNothingDone[] = " (nothing was extracted)";

Failure errnoFailure(int err, const std::string& what) {
    if (err == ENAMETOOLONG)
        return Failure(ExitStatus::FileError, what + ": the name is too long" + kNothingDone);
    const ExitStatus status = statusForErrno(err);
    const std::string head = status == ExitStatus::DiskFull ? "the disk is full: " : "";
    return Failure(status, head + what + ": " + std::strerror(err) + kNothingDone);
}

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd() {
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

// A few open directories by their relative path, the least used closed first, so that a tree of
// any size holds a constant number of descriptors. A directory closed is opened again by a walk.
class OpenDirectories {
public:
    static constexpr std::size_t kMost = 16;

    // The open directory `key`, -1 when it is not open.
    int find(const std::string& key) {
        const auto it = index_.find(key);
        if (it == index_.end())
            return -1;
        order_.splice(order_.begin(), order_, it->second);
        return it->second->second.get();
    }
    // Keeps `fd` open as `key`; the least used one is closed when too many are.
    int put(const std::string& key, UniqueFd fd) {
        drop(key);
        if (order_.size() >= kMost) {
            index_.erase(order_.back().first);
            order_.pop_back();
        }
        order_.emplace_front(key, std::move(fd));
        index_[key] = order_.begin();
        return order_.front().second.get();
    }
    void drop(const std::string& key) {
        if (const auto it = index_.find(key); it != index_.end()) {
            order_.erase(it->second);
            index_.erase(it);
        }
    }
    void clear() {
        index_.clear();
        order_.clear();
    }

private:
    std::list<std::pair<std::string, UniqueFd>> order_;  // the last used first
    std::unordered_map<std::string, std::list<std::pair<std::string, UniqueFd>>::iterator> index_;
};

// The parts of a relative path.
std::vector<std::string> partsOf(const std::string& key) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= key.size() && !key.empty()) {
        const std::size_t slash = key.find('/', start);
        parts.push_back(key.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return parts;
}

// What stands at a name a file must take, when the questions did not see it: true to replace it.
using MayReplace = std::function<bool(const struct stat&)>;

// The moves of one commit, each one noted so that all can be taken back, and written to the
// journal before it is made, so that a run killed meanwhile is taken back by the next. Directories
// are opened one part at a time without following links, so a link that stands in a path, or
// appears there meanwhile, stops the move instead of leading it elsewhere.
class Moves {
public:
    Moves(const fs::path& target, const fs::path& work, const DosView& view, const char* program)
        : target_(target),
          work_(work),
          view_(view),
          program_(program),
          root_(::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
          // Named only in a message: listing the target for it now would cost a read of it.
          journal_(UniqueFd(::open(work.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)).get(),
                   [&view, work] { return view.show(work); }) {
        if (root_.get() < 0)
            throw errnoFailure(errno, "cannot open " + view.show(target));
    }
    Moves(const Moves&) = delete;
    Moves& operator=(const Moves&) = delete;

    // The directory of the first `count` parts, made where missing. The descriptor stays valid
    // until the next call.
    int directory(const std::vector<std::string>& parts, std::size_t count) {
        int parent = root_.get();
        std::size_t i = count;
        for (; i > 0; --i)
            if (const int fd = dirs_.find(joinedPath(parts, i)); fd >= 0) {
                parent = fd;
                break;
            }
        for (; i < count; ++i) {
            const std::string key = joinedPath(parts, i + 1);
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
            parent = dirs_.put(key, UniqueFd(fd));
        }
        return parent;
    }

    // The directory that holds the relative path `key`, opened again part by part without
    // following links where it was closed; -1 when it cannot be.
    int holder(const std::string& key) noexcept {
        const std::size_t slash = key.rfind('/');
        if (slash == std::string::npos)
            return root_.get();
        const std::string dirKey = key.substr(0, slash);
        if (const int fd = dirs_.find(dirKey); fd >= 0)
            return fd;
        int parent = root_.get();
        std::string walked;
        for (const auto& part : partsOf(dirKey)) {
            walked += (walked.empty() ? "" : "/") + part;
            if (const int fd = dirs_.find(walked); fd >= 0) {
                parent = fd;
                continue;
            }
            const int fd = openDirectory(parent, part);
            if (fd < 0)
                return -1;
            parent = dirs_.put(walked, UniqueFd(fd));
        }
        return parent;
    }

    // Moves `source` to the name `parts`, whose directory exists; what stood there is kept.
    // `there` says whether something stood at the name when the questions were asked; a name
    // still free takes the file at once, and one taken since is replaced only when `mayReplace`
    // says so. False when the file was not placed.
    bool placeFile(const fs::path& source, int unnamed, const std::vector<std::string>& parts, bool there,
                   const MayReplace& mayReplace) {
        const int dir = directory(parts, parts.size() - 1);
        const std::string& name = parts.back();
        const std::string key = joinedPath(parts, parts.size());
        if (unnamed >= 0) {
            if (!there) {
                const auto who = identityOf(unnamed);
                if (!who)
                    throw errnoFailure(errno, "cannot put " + shown(key) + " in place");
                const ino_t inode = who->inode;
                journal_.placing(key, *who);
                if (linkUnnamed(unnamed, dir, name.c_str()) == 0) {
                    steps_.push_back({Step::Placed, dir, name, -1, {}, key, inode});
                    return true;
                }
            }
            // The name is taken, or lies on another file system: it waits in the work directory.
            const auto [from, fromName] = sourceOf(source);
            if (linkUnnamed(unnamed, from, fromName.c_str()) != 0)
                throw errnoFailure(errno, "cannot put " + shown(key) + " in place");
        } else if (!there) {
            const auto [from, fromName] = sourceOf(source);
            const FileIdentity who = identityAt(from, fromName, key);
            const ino_t inode = who.inode;
            journal_.placing(key, who);
            if (renameNoReplace(from, fromName.c_str(), dir, name.c_str()) == 0) {
                steps_.push_back({Step::Placed, dir, name, -1, {}, key, inode});
                return true;
            }
            // Taken meanwhile, or another file system: the long way.
            if (errno != EEXIST && errno != EXDEV)
                throw errnoFailure(errno, "cannot put " + shown(key) + " in place");
        }
        if (!setAside(dir, name, key, there ? nullptr : &mayReplace))
            return false;
        const ino_t inode = moveIn(source, dir, name, key);
        steps_.push_back({Step::Placed, dir, name, -1, {}, key, inode});
        return true;
    }

    // Writes a file that waited in memory at the name `parts`, whose directory exists, as
    // placeFile() moves one in: what stood there is kept, a name still free is taken at once, one
    // taken since only when `mayReplace` says so. False when the file was not written.
    bool writeFile(const std::string& contents, unsigned mode, std::time_t modified,
                   const std::vector<std::string>& parts, bool there, const MayReplace& mayReplace) {
        const int dir = directory(parts, parts.size() - 1);
        const std::string& name = parts.back();
        const std::string key = joinedPath(parts, parts.size());
        int fd = there ? -1 : createFile(dir, name, mode, key);
        if (fd < 0) {
            if (!there && errno != EEXIST)
                throw errnoFailure(errno, "cannot extract " + key);
            if (!setAside(dir, name, key, there ? nullptr : &mayReplace))
                return false;
            fd = createFile(dir, name, mode, key);
            if (fd < 0 && errno == EEXIST)
                throw Failure(
                    ExitStatus::FileError,
                    "cannot put " + shown(key) + " in place: another file of that name is there" + kNothingDone);
            if (fd < 0)
                throw errnoFailure(errno, "cannot extract " + key);
        }
        UniqueFd file(fd);
        // Who it is goes to the journal before any byte is written.
        const auto who = identityOf(fd);
        steps_.push_back(
            {Step::Placed, dir, name, -1, {}, key, who ? who->inode : 0});  // a file half written goes back too
        if (!who)
            throw errnoFailure(errno, "cannot extract " + key);
        journal_.made(key, *who);
        const struct timespec times[2] = {{modified, 0}, {modified, 0}};
        if (!writeFully(fd, contents.data(), contents.size()) || ::futimens(fd, times) != 0)
            throw errnoFailure(errno, "cannot extract " + key);
        // A write the file system put off fails at the close.
        if (::close(file.release()) != 0)
            throw errnoFailure(errno, "cannot extract " + key);
        return true;
    }

    // Notes the intents of the files from memory to come, in the order they come, in one record.
    void announceWrites(std::vector<std::string> keys) {
        journal_.writingAll(keys);
        for (auto& key : keys) announced_.push_back(std::move(key));
    }

    // Takes every step back, the last first; what cannot be put back is reported.
    void rollBack() noexcept {
        bool failed = false;
        for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
            // The step's directory may have been closed since: it is opened again.
            const int dir = holder(it->key);
            const int keptDir = it->keptInWork ? it->keptDir : dir;
            int rc = 0;
            errno = EBADF;
            if (dir < 0) {
                warn(program_, "could not put back " + shown(it->key) + ": " + std::strerror(errno));
                failed = true;
                continue;
            }
            struct stat st {};
            switch (it->kind) {
                case Step::Placed:
                    // Only the file placed: one that took its name since stays.
                    if (it->inode == 0 ||
                        (::fstatat(dir, it->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_ino == it->inode))
                        rc = ::unlinkat(dir, it->name.c_str(), 0);
                    break;
                case Step::Kept:
                    // Never over a file that took the name since; then it stays beside that name
                    // rather than go with the work directory.
                    rc = renameNoReplace(keptDir, it->keptName.c_str(), dir, it->name.c_str());
                    if (rc != 0 && errno == EEXIST && keptDir != dir) {
                        const std::string beside = besideName("old");
                        if (renameNoReplace(keptDir, it->keptName.c_str(), dir, beside.c_str()) == 0) {
                            warn(program_, "could not put back " + shown(it->key) +
                                               " (another file has its name): it is kept as " +
                                               view_.show(target_ / fs::path(it->key).parent_path() / beside));
                            failed = true;
                            continue;
                        }
                        errno = EEXIST;
                    }
                    break;
                case Step::MadeDirectory:
                    dirs_.drop(it->key);
                    rc = ::unlinkat(dir, it->name.c_str(), AT_REMOVEDIR);
                    break;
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
    void finish() {
        journal_.finished();
        for (const auto& step : steps_)
            if (step.kind == Step::Kept && !step.keptInWork)
                if (const int dir = holder(step.key); dir >= 0)
                    ::unlinkat(dir, step.keptName.c_str(), 0);
        steps_.clear();
    }

private:
    struct Step {
        enum Kind { MadeDirectory, Kept, Placed } kind;
        int dir;
        std::string name;
        int keptDir;  // where a replaced file waits (Kept)
        std::string keptName;
        std::string key;          // the relative path, for messages
        ino_t inode = 0;          // what was placed or made (Placed, MadeDirectory); 0 unknown
        bool keptInWork = false;  // the replaced file waits in the work directory, not beside its name
    };

    // Makes the file `name` from memory, its intent in the journal first (announced, or now).
    int createFile(int dir, const std::string& name, unsigned mode, const std::string& key) {
        if (!announced_.empty() && announced_.front() == key)
            announced_.pop_front();
        else
            journal_.writing(key);
        return ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    }

    FileIdentity identityAt(int dir, const std::string& name, const std::string& key) const {
        const auto who = arc::identityAt(dir, name);
        if (!who)
            throw errnoFailure(errno, "cannot put " + shown(key) + " in place");
        return *who;
    }

    static int openDirectory(int parent, const std::string& name) {
        return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }

    std::string shown(const std::string& key) const { return view_.show(target_ / key); }

    // A hidden name beside the target's files, of the kind the stand-ins clean up after.
    std::string besideName(const char* kind) {
        return ".tazle-" + std::string(kind) + "-" + std::to_string(::getpid()) + "-" + std::to_string(++serial_);
    }

    // Moves what stands at `name` aside, when anything does; a directory there stops the move.
    // What the questions did not see is asked about through `mayReplace` (when given); false
    // when it stays.
    bool setAside(int dir, const std::string& name, const std::string& key, const MayReplace* mayReplace) {
        struct stat st {};
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(st.st_mode))
                throw Failure(ExitStatus::FileError,
                              "cannot replace directory " + shown(key) + " by a file" + kNothingDone);
            if (mayReplace && !(*mayReplace)(st))
                return false;
            keep(dir, name, key, st.st_ino);
        } else if (errno != ENOENT) {
            throw errnoFailure(errno, "cannot look at " + shown(key));
        }
        return true;
    }

    // Moves the file at `name` aside: into the work directory, or, on another file system,
    // to a hidden name beside it.
    void keep(int dir, const std::string& name, const std::string& key, ino_t inode) {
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
        steps_.push_back({Step::Kept, dir, name, keptDir, keptName, key, 0, keptDir == kept_->get()});
    }

    // The open directory that holds `source` and its name there; the last directory of the work
    // directory stays open, as the files come in the order of their paths.
    std::pair<int, std::string> sourceOf(const fs::path& source) {
        const fs::path parent = source.parent_path();
        if (!source_ || sourceDir_ != parent.native()) {
            source_.reset();
            source_.emplace(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            sourceDir_ = parent.native();
        }
        if (source_->get() < 0)
            return {AT_FDCWD, source.native()};
        return {source_->get(), source.filename().native()};
    }

    // Renames `source` to the free name `name`; a name taken meanwhile stops the move. Gives
    // the inode placed.
    ino_t moveIn(const fs::path& source, int dir, const std::string& name, const std::string& key) {
        const auto [from, fromName] = sourceOf(source);
        const FileIdentity who = identityAt(from, fromName, key);
        journal_.placing(key, who);
        if (renameNoReplace(from, fromName.c_str(), dir, name.c_str()) == 0)
            return who.inode;
        if (errno == EXDEV)
            return copyIn(source, dir, name, key);
        if (errno == EEXIST)
            throw Failure(ExitStatus::FileError,
                          "cannot put " + shown(key) + " in place: another file of that name is there" + kNothingDone);
        throw errnoFailure(errno, "cannot put " + shown(key) + " in place");
    }

    // Across file systems: a copy under a fresh hidden name beside `name`, then the rename.
    ino_t copyIn(const fs::path& source, int dir, const std::string& name, const std::string& key) {
        const std::string part = besideName("part");
        journal_.copying(key, part);
        const std::string what = "cannot put " + shown(key) + " in place";
        UniqueFd in(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (in.get() < 0 || ::fstat(in.get(), &st) != 0)
            throw errnoFailure(errno, what);
        int err = 0;
        FileIdentity who;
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
            if (err == 0) {
                if (const auto made = identityOf(out.get()))
                    who = *made;
                else
                    err = errno;
            }
        }
        const ino_t inode = who.inode;
        try {
            if (err == 0)
                journal_.placing(key, who);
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
    UniqueFd root_;
    OpenDirectories dirs_;   // relative path -> open directory, a few of them
    std::string sourceDir_;  // the directory of the work files open as source_
    std::optional<UniqueFd> source_;
    std::optional<UniqueFd> kept_;
    CommitJournal journal_;
    std::deque<std::string> announced_;  // files from memory whose intents are in the journal
    std::vector<Step> steps_;
    unsigned serial_ = 0;
};

}  // namespace

namespace {

// File systems that hold names without regard to case, by their statfs type.
bool caseBlindFileSystem(long type) {
    constexpr long kExfat = 0x2011BAB0, kCifs = static_cast<long>(0xFF534D42), kSmb2 = static_cast<long>(0xFE534D42),
                   kSmb = 0x517B, kNtfs = 0x5346544E, kNtfs3 = 0x7366746E, kHfsPlus = 0x482B, kVboxsf = 0x786F4256;
    for (const long blind :
         {static_cast<long>(MSDOS_SUPER_MAGIC), kExfat, kCifs, kSmb2, kSmb, kNtfs, kNtfs3, kHfsPlus, kVboxsf})
        if (type == blind)
            return true;
    return false;
}

// The name with the case of its ASCII letters turned round.
std::string flippedCase(const std::string& name) {
    std::string flipped = name;
    for (char& c : flipped) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return flipped;
}

bool hasLetter(const std::string& name) {
    return std::any_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

bool isAscii(const std::string& name) {
    return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Reads the names of the open directory `fd` (without "." and ".."); false when it cannot.
bool listNames(int fd, std::vector<std::string>& names) {
    const int copy = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* stream = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (stream == nullptr) {
        if (copy >= 0)
            ::close(copy);
        return false;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(stream))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    const bool read = errno == 0;
    ::closedir(stream);
    return read;
}

bool everyDirectoryCaseBlind = false;

}  // namespace

CaseRule caseRuleOf(int dir) {
    if (everyDirectoryCaseBlind)
        return CaseRule::Blind;
    struct statfs fsInfo {};
    if (::fstatfs(dir, &fsInfo) == 0 && caseBlindFileSystem(static_cast<long>(fsInfo.f_type)))
        return CaseRule::Blind;
    int flags = 0;
    if (::ioctl(dir, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0)
        return CaseRule::Blind;
    // Else a name that stands there, asked for in the other case: found, and no entry of its own,
    // it is the same file.
    std::vector<std::string> names;
    if (!listNames(dir, names))
        return CaseRule::Unsure;
    std::optional<std::unordered_set<std::string>> listed;
    for (const auto& name : names) {
        if (!hasLetter(name))
            continue;
        const std::string flipped = flippedCase(name);
        struct stat st {
        }, other{};
        if (::fstatat(dir, flipped.c_str(), &other, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                return CaseRule::Exact;
            continue;
        }
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_ino == other.st_ino &&
            st.st_dev == other.st_dev)
            return CaseRule::Blind;
        if (!listed)
            listed.emplace(names.begin(), names.end());
        if (listed->count(flipped) == 0)
            return CaseRule::Blind;
    }
    return CaseRule::Unsure;
}

void treatEveryDirectoryAsCaseBlind(bool blind) {
    everyDirectoryCaseBlind = blind;
}

std::string caseFolded(const std::string& name) {
    std::string folded = name;
    if (isAscii(name)) {
        for (char& c : folded)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return folded;
    }
    // UTF-8 character by character, each to its lower case; bytes that are no UTF-8 stay.
    static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    folded.clear();
    std::size_t i = 0;
    while (i < name.size()) {
        const auto lead = static_cast<unsigned char>(name[i]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        char32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        bool valid = length > 0 && i + length <= name.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(name[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            folded += name[i++];
            continue;
        }
        if (length == 1 && code >= 'A' && code <= 'Z')
            code += 'a' - 'A';
        else if (length > 1 && utf8 != locale_t{})
            code = static_cast<char32_t>(::towlower_l(static_cast<wint_t>(code), utf8));
        if (code < 0x80) {
            folded += static_cast<char>(code);
        } else if (code < 0x800) {
            folded += static_cast<char>(0xC0 | (code >> 6));
            folded += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            folded += static_cast<char>(0xE0 | (code >> 12));
            folded += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            folded += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            folded += static_cast<char>(0xF0 | (code >> 18));
            folded += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            folded += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            folded += static_cast<char>(0x80 | (code & 0x3F));
        }
        i += length;
    }
    return folded;
}

// What stands at names below the target, seen without following links. Once a directory has
// been asked about a few times its names are read in one pass, so that a name not there costs no
// look at the disk; they are compared as the directory compares them (without regard to case
// where it holds names so), and a name the listing cannot rule out is looked at on the disk. A
// few directories are held open at a time. forget() drops everything seen, for a fresh look.
class StandingNames {
public:
    explicit StandingNames(fs::path target) : target_(std::move(target)) {}

    // 0 and `st` filled when something stands at parts[0..count); ENOENT when nothing does;
    // another errno when it cannot be told (a directory on the way that is missing, a link or
    // a file counts as ENOENT, ELOOP or ENOTDIR).
    int look(const std::vector<std::string>& parts, std::size_t count, struct stat& st) {
        int error = 0;
        const int fd = open(parts, count - 1, error);
        if (fd < 0)
            return error;
        Directory& dir = dirs_[joinedPath(parts, count - 1)];
        const std::string& name = parts[count - 1];
        if (!dir.names && ++dir.looks > kLooksBeforeListing && !dir.listingFailed)
            readNames(fd, dir, rule(joinedPath(parts, count - 1), fd));
        if (dir.names && ruledOut(dir, name))
            return ENOENT;
        return ::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    }

    // Whether the directory parts[0..count) holds names without regard to case; one still to be
    // made, or one that cannot tell, follows the directory it is in.
    bool caseBlind(const std::vector<std::string>& parts, std::size_t count) {
        const std::string key = joinedPath(parts, count);
        if (const auto it = rules_.find(key); it != rules_.end() && it->second != CaseRule::Unsure)
            return it->second == CaseRule::Blind;
        int error = 0;
        const int fd = open(parts, count, error);
        const CaseRule found = fd >= 0 ? rule(key, fd) : CaseRule::Unsure;
        if (found != CaseRule::Unsure)
            return found == CaseRule::Blind;
        return count > 0 && caseBlind(parts, count - 1);
    }

    void forget() {
        dirs_.clear();
        fds_.clear();
    }

private:
    static constexpr unsigned kLooksBeforeListing = 8;

    struct Directory {
        int error = 0;  // why it cannot be opened
        unsigned looks = 0;
        bool listingFailed = false;
        bool blind = false;  // the names are kept case-folded
        std::optional<std::unordered_set<std::string>> names;
    };

    CaseRule rule(const std::string& key, int fd) {
        if (const auto it = rules_.find(key); it != rules_.end())
            return it->second;
        return rules_.emplace(key, caseRuleOf(fd)).first->second;
    }

    // Whether the listing shows that nothing stands at `name`.
    static bool ruledOut(const Directory& dir, const std::string& name) {
        if (!dir.blind)
            return dir.names->count(name) == 0;
        // Folded as the file system folds, which for other than ASCII, a short alias (FAT's
        // NAME~1.TXT) or a name with trailing dots or blanks only the disk knows.
        const bool plain =
            isAscii(name) && name.find('~') == std::string::npos && name.back() != '.' && name.back() != ' ';
        return plain && dir.names->count(caseFolded(name)) == 0;
    }

    // The directory parts[0..count), opened part by part without following links; -1 and
    // `error` set when it cannot be.
    int open(const std::vector<std::string>& parts, std::size_t count, int& error) {
        const std::string key = joinedPath(parts, count);
        if (const int fd = fds_.find(key); fd >= 0)
            return fd;
        if (count == 0 && root_ && root_->get() >= 0)
            return root_->get();
        if (const auto it = dirs_.find(key); it != dirs_.end() && it->second.error != 0) {
            error = it->second.error;
            return -1;
        }
        int fd = -1;
        if (count == 0) {
            root_.emplace(::open(target_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            fd = root_->get();
            error = errno;
        } else if (const int parent = open(parts, count - 1, error); parent >= 0) {
            const int opened =
                ::openat(parent, parts[count - 1].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            error = errno;
            if (opened >= 0)
                fd = fds_.put(key, UniqueFd(opened));
        }
        if (fd < 0)
            dirs_[key].error = error;
        return fd;
    }

    static void readNames(int fd, Directory& dir, CaseRule rule) {
        // A directory whose rule of case is unknown cannot rule out a name.
        std::vector<std::string> listed;
        if (rule == CaseRule::Unsure || !listNames(fd, listed)) {
            dir.listingFailed = true;
            return;
        }
        dir.blind = rule == CaseRule::Blind;
        std::unordered_set<std::string> names;
        for (auto& name : listed) names.insert(dir.blind ? caseFolded(name) : std::move(name));
        dir.names = std::move(names);
    }

    fs::path target_;
    std::optional<UniqueFd> root_;
    OpenDirectories fds_;                              // below the target, a few at a time
    std::unordered_map<std::string, Directory> dirs_;  // relative path ("" the target) -> seen
    std::unordered_map<std::string, CaseRule> rules_;  // relative path -> its rule of case, kept
};

std::vector<std::string> safeParts(const std::string& storedPath) {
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

Placer::Placer(fs::path target, fs::path work, const DosView& view, Asker& asker, const char* program, PlaceRules rules)
    : target_(std::move(target)), work_(std::move(work)), view_(view), asker_(asker), program_(program), rules_(rules) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    umask_ = mask;
    nameMax_ = longestName(target_);
    standing_ = std::make_unique<StandingNames>(target_);
}

Placer::~Placer() {
    for (const auto& item : items_)
        if (item.fd >= 0)
            ::close(item.fd);
}

bool canNameUnnamedFiles() {
    return ::access("/proc/self/fd", X_OK) == 0;
}

std::size_t unnamedBudget() {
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

WorkFile WorkFiles::open(const std::string& name, unsigned mode) {
    WorkFile file;
    // Readable too, so that a large member may be inflated into a mapping of it.
    if (unnamedLeft_ > 0)
        file.fd = Fd(::openat(dir_, ".", O_RDWR | O_TMPFILE | O_CLOEXEC, mode));
    file.unnamed = file.fd.get() >= 0;
    // Where the system makes no unnamed file, it makes none later either.
    unnamedLeft_ = file.unnamed ? unnamedLeft_ - 1 : 0;
    if (!file.unnamed)
        file.fd = Fd(::openat(dir_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    return file;
}

int WorkFiles::finish(WorkFile file, std::time_t modified) {
    const struct timespec times[2] = {{modified, 0}, {modified, 0}};
    ::futimens(file.fd.get(), times);
    if (file.unnamed)
        return file.fd.release();
    file.fd.close();
    return -1;
}

std::size_t longestName(const fs::path& directory) {
    const long max = ::pathconf(directory.c_str(), _PC_NAME_MAX);
    return max > 0 ? static_cast<std::size_t>(max) : NAME_MAX;
}

fs::path Placer::hostPath(const std::vector<std::string>& parts, std::size_t count) const {
    // Parts hold no separator, so one string makes the path.
    std::string path = target_.native();
    for (std::size_t i = 0; i < count; ++i) {
        if (path.empty() || path.back() != '/')
            path += '/';
        path += parts[i];
    }
    return path;
}

void Placer::refuse(const std::vector<std::string>& parts, const std::string& why) const {
    throw Failure(ExitStatus::FileError,
                  "cannot extract " + joinedPath(parts, parts.size()) + ": " + why + kNothingDone);
}

void Placer::check(const std::vector<std::string>& parts, bool directory) {
    if (parts.empty())
        throw Failure(ExitStatus::FileError,
                      std::string("a member's name leads outside the target directory") + kNothingDone);
    for (const auto& part : parts)
        if (part.size() > nameMax_)
            refuse(parts, "the name is too long");
    std::size_t length = target_.native().size();
    for (const auto& part : parts) length += 1 + part.size();
    if (length >= PATH_MAX)
        refuse(parts, "the name is too long");

    // Each directory on the way: one of the archive's, a real one, or one still to make.
    const auto folded = foldedParts(parts);
    const std::vector<std::string>& landed = folded ? *folded : parts;
    bool onDisk = true;
    const std::size_t directories = directory ? parts.size() : parts.size() - 1;
    for (std::size_t i = 0; i < directories; ++i) {
        const std::string key = joinedPath(landed, i + 1);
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
    const std::string key = joinedPath(landed, parts.size());
    if (const auto it = planned_.find(key); it != planned_.end() && it->second)
        refuse(parts, "a directory of the archive has that name");
    struct stat st {};
    if (onDisk && standing_->look(parts, parts.size(), st) == 0 && S_ISDIR(st.st_mode))
        refuse(parts, "a directory stands at " + view_.show(hostPath(parts, parts.size())));
    planned_.emplace(key, false);
}

std::optional<std::vector<std::string>> Placer::foldedParts(const std::vector<std::string>& parts) {
    std::optional<std::vector<std::string>> folded;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!standing_->caseBlind(parts, i))
            continue;
        if (!folded)
            folded = parts;
        (*folded)[i] = caseFolded((*folded)[i]);
    }
    return folded;
}

void Placer::add(const fs::path& extracted, const std::vector<std::string>& parts) {
    check(parts, false);
    struct stat st {};
    if (::lstat(extracted.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        refuse(parts, "it did not come out of the archive as a plain file");
    note({extracted, static_cast<unsigned>(st.st_mode & 07777), st.st_mtime}, parts);
}

void Placer::add(ExtractedFile extracted, std::vector<std::string> parts) {
    try {
        check(parts, false);
    } catch (...) {
        if (extracted.fd >= 0)
            ::close(extracted.fd);
        throw;
    }
    note(std::move(extracted), std::move(parts));
}

void Placer::note(ExtractedFile extracted, std::vector<std::string> parts) {
    const mode_t mode = extracted.mode & 0777 & ~umask_;
    items_.push_back(Item{std::move(extracted.path), std::move(parts), extracted.modified, false, false, extracted.fd,
                          std::move(extracted.contents), mode});
    const Item& item = items_.back();  // owns the descriptor from here on
    if (item.contents)
        return;  // made with its permissions when it is written
    if ((extracted.mode & 07777) != mode &&
        (item.fd >= 0 ? ::fchmod(item.fd, mode) : ::chmod(item.source.c_str(), mode)) != 0)
        throw errnoFailure(errno, "cannot extract " + joinedPath(item.parts, item.parts.size()));
}

void Placer::addDirectory(const std::vector<std::string>& parts) {
    if (parts.empty())
        return;
    check(parts, true);
    items_.push_back({{}, parts, 0, false});
}

void Placer::decide() {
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
        // Two members the target cannot hold apart land on one name.
        const auto folded = foldedParts(item.parts);
        const std::vector<std::string>& landed = folded ? *folded : item.parts;
        const std::string key = joinedPath(landed, landed.size());
        const auto earlier = writer.find(key);
        std::optional<std::time_t> existing;
        if (earlier != writer.end())
            existing = items_[earlier->second].modified;
        else
            existing = standing[i];
        if (existing) {
            if (!replaces(item, *existing))
                continue;
            if (earlier != writer.end())
                items_[earlier->second].chosen = false;
        }
        item.chosen = true;
        writer[key] = i;
    }
}

bool Placer::replaces(Item& item, std::time_t existing) {
    const std::string shown = view_.show(hostPath(item.parts, item.parts.size()));
    if (rules_.newerOnly && item.modified <= existing) {
        say("  Skipping: " + shown + " (the file there is not older)");
        ++skipped_;
        return false;
    }
    if (!overwrites(shown)) {
        say("  Skipping: " + shown + " (not overwritten)");
        notOverwritten_.push_back(shown);
        ++skipped_;
        return false;
    }
    return true;
}

bool Placer::overwrites(const std::string& shown) {
    if (rules_.overwrite || overwriteAll_)
        return true;
    if (overwriteNone_)
        return false;
    switch (asker_.ask("  " + shown + " exists. Overwrite")) {
        case Answer::Yes:
            return true;
        case Answer::No:
            return false;
        case Answer::All:
            overwriteAll_ = true;
            return true;
        case Answer::None:
            overwriteNone_ = true;
            return false;
    }
    return false;
}

std::string Placer::summary() const {
    std::string line =
        "Done: " + std::to_string(written_) + " file(s) extracted, " + std::to_string(skipped_) + " skipped";
    if (!notOverwritten_.empty()) {
        line += "; not overwritten: ";
        for (std::size_t i = 0; i < notOverwritten_.size(); ++i) line += (i > 0 ? ", " : "") + notOverwritten_[i];
    }
    return line + ".";
}

ExitStatus Placer::status() const {
    return notOverwritten_.empty() ? ExitStatus::Ok : ExitStatus::NotOverwritten;
}

void Placer::commit() {
    decide();
    Moves moves(target_, work_, view_, program_);
    // The runtime that started us waits while files are placed or taken back before it kills.
    TellingStage stage(Stage::Placing);
    // A name taken after the questions is asked about now, by the same rules. It may be an
    // earlier member that the file system could not hold apart from this one: replaced, it is
    // not counted.
    auto taken = [this](Item& item) {
        return [this, &item](const struct stat& st) {
            if (!(item.chosen = replaces(item, st.st_mtime)))
                return false;
            for (Item& earlier : items_) {
                if (&earlier == &item)
                    break;
                struct stat placed {};
                if (earlier.chosen && !earlier.source.empty() && earlier.parts.size() == item.parts.size() &&
                    std::equal(item.parts.begin(), item.parts.end() - 1, earlier.parts.begin()) &&
                    ::lstat(hostPath(earlier.parts, earlier.parts.size()).c_str(), &placed) == 0 &&
                    placed.st_ino == st.st_ino && placed.st_dev == st.st_dev)
                    earlier.chosen = false;
            }
            return true;
        };
    };
    // The directories that take the files are not watched while they do: a notice for each
    // name would cost more than one read of each directory afterwards.
    {
        std::unordered_set<std::string> parents;
        for (const Item& item : items_)
            if (item.chosen && !item.parts.empty() &&
                parents.insert(joinedPath(item.parts, item.parts.size() - 1)).second)
                tz::dos::unwatchUntilNextLook(hostPath(item.parts, item.parts.size() - 1));
    }
    // The intents of the files from memory go to the journal a batch at a time, not one write each.
    constexpr std::size_t kAnnounced = 256;
    std::size_t announcedUpTo = 0;
    try {
        for (std::size_t i = 0; i < items_.size(); ++i) {
            Item& item = items_[i];
            if (i >= announcedUpTo) {
                announcedUpTo = std::min(items_.size(), i + kAnnounced);
                std::vector<std::string> keys;
                for (std::size_t j = i; j < announcedUpTo; ++j)
                    if (items_[j].chosen && items_[j].contents)
                        keys.push_back(joinedPath(items_[j].parts, items_[j].parts.size()));
                moves.announceWrites(std::move(keys));
            }
            // A stop takes the commit back: a stopped run leaves the target as it was.
            throwIfStoppedLately();
            if (item.source.empty()) {
                moves.directory(item.parts, item.parts.size());
            } else if (item.chosen && item.contents) {
                moves.writeFile(*item.contents, item.mode, item.modified, item.parts, item.there, taken(item));
                item.contents.reset();
            } else if (item.chosen) {
                moves.placeFile(item.source, item.fd, item.parts, item.there, taken(item));
                // A write the file system put off fails at the close: then nothing is placed.
                if (const int fd = std::exchange(item.fd, -1); fd >= 0 && ::close(fd) != 0)
                    throw errnoFailure(errno, "cannot extract " + joinedPath(item.parts, item.parts.size()));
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
