#include "host/file_work.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace tz::host {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyChunk = 8u << 20;   // between two looks at the clock
constexpr std::size_t kBufferSize = 1u << 20;  // where the kernel cannot copy by itself

bool lookAt(const fs::path& p, struct stat& st) {
    return ::lstat(p.c_str(), &st) == 0;
}

// The names in a directory, in byte order; false with errno when it cannot be read.
bool namesIn(const fs::path& dir, std::vector<std::string>& names) {
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return false;
    errno = 0;
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    }
    const int error = errno;
    ::closedir(d);
    std::sort(names.begin(), names.end());
    errno = error;
    return error == 0;
}

// Whether `inner` is `outer` or lies under it, both as the disk has them now.
bool within(const fs::path& inner, const fs::path& outer) {
    std::error_code ec;
    const fs::path a = fs::weakly_canonical(inner, ec);
    if (ec)
        return false;
    const fs::path b = fs::canonical(outer, ec);
    if (ec)
        return false;
    auto ai = a.begin();
    for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai)
        if (ai == a.end() || *ai != *bi)
            return false;
    return true;
}

bool sameEntry(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A free temporary name beside `to`, made as an empty file (or, for a link, only chosen).
fs::path partName(const fs::path& to) {
    return to.parent_path() / (std::string(kPartPrefix) + "XXXXXX");
}

bool renameInto(const fs::path& from, const fs::path& to, bool replace) {
    if (replace)
        return ::rename(from.c_str(), to.c_str()) == 0;
    return arc::renameNoReplace(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str()) == 0;
}

}  // namespace

struct FileJob::OpenCopy {
    arc::Fd from{-1};
    arc::Fd part{-1};
    fs::path partPath;
    struct stat facts {};
    std::uint64_t copied = 0;
    bool kernelCopy = true;
    std::vector<char> buffer;
};

FileJob::FileJob(FileJobKind kind, std::vector<fs::path> sources, fs::path target, std::string newName)
    : kind_(kind), sources_(std::move(sources)), target_(std::move(target)), newName_(std::move(newName)) {}

FileJob::~FileJob() {
    dropOpenCopy();
}

void FileJob::planTree(const fs::path& from, const fs::path& to, std::vector<Step>& into, FileCounts& counts,
                       bool forDelete) {
    struct stat st {};
    if (!lookAt(from, st))
        return;
    if (S_ISDIR(st.st_mode)) {
        ++counts.folders;
        if (!forDelete)
            into.push_back({Op::MakeDir, from, to, {0, 1, 0}, st.st_mode});
        std::vector<std::string> names;
        namesIn(from, names);  // one that cannot be read fails at its step
        for (const auto& name : names) planTree(from / name, to / name, into, counts, forDelete);
        if (forDelete)
            into.push_back({Op::RemoveDir, from, {}, {0, 1, 0}, st.st_mode});
        return;
    }
    const bool link = S_ISLNK(st.st_mode);
    if (!link && !S_ISREG(st.st_mode))
        return;  // devices, pipes and sockets are not copied
    const std::uint64_t size = link ? 0 : static_cast<std::uint64_t>(st.st_size);
    ++counts.files;
    counts.bytes += size;
    if (forDelete)
        into.push_back({Op::RemoveFile, from, {}, {1, 0, 0}, st.st_mode});
    else
        into.push_back({link ? Op::CopyLink : Op::CopyFile, from, to, {1, 0, size}, st.st_mode});
}

bool FileJob::plan() {
    steps_.clear();
    total_ = {};
    for (const auto& source : sources_) {
        struct stat st {};
        if (!lookAt(source, st)) {
            problem_ = "is not there";
            problemPath_ = source;
            return false;
        }
        if (kind_ == FileJobKind::Delete) {
            std::vector<Step> steps;
            planTree(source, {}, steps, total_, true);
            steps_.insert(steps_.end(), steps.begin(), steps.end());
            continue;
        }
        const fs::path to = target_ / (newName_.empty() ? source.filename() : fs::path(newName_));
        struct stat there {};
        if (lookAt(to, there) && sameEntry(st, there)) {
            problem_ = kind_ == FileJobKind::Copy ? "cannot be copied onto itself" : "is already there";
            problemPath_ = source;
            return false;
        }
        if (S_ISDIR(st.st_mode) && within(target_, source)) {
            problem_ = kind_ == FileJobKind::Copy ? "cannot be copied into itself" : "cannot be moved into itself";
            problemPath_ = source;
            return false;
        }
        std::vector<Step> steps;
        FileCounts counts;
        planTree(source, to, steps, counts, false);
        if (kind_ == FileJobKind::Copy) {
            steps_.insert(steps_.end(), steps.begin(), steps.end());
        } else {
            // Moved by one rename where it can be; the copy and removal are planned when not.
            steps_.push_back({Op::Move, source, to, counts, st.st_mode});
        }
        total_.files += counts.files;
        total_.folders += counts.folders;
        total_.bytes += counts.bytes;
    }
    return true;
}

Overwrite FileJob::mayReplace(const fs::path& to, const AskOverwrite& ask) {
    if (always_ == Overwrite::All || always_ == Overwrite::None)
        return always_;
    const Overwrite answer = ask ? ask(to) : Overwrite::No;
    if (answer == Overwrite::All || answer == Overwrite::None)
        always_ = answer;
    return answer;
}

std::optional<bool> FileJob::settleStanding(Step& step, const AskOverwrite& ask) {
    struct stat there {};
    if (step.replace || !lookAt(step.to, there))
        return std::nullopt;
    if (S_ISDIR(there.st_mode))
        return fail(step.to, EISDIR);
    return askToReplace(step, ask);
}

std::optional<bool> FileJob::askToReplace(Step& step, const AskOverwrite& ask) {
    switch (mayReplace(step.to, ask)) {
        case Overwrite::Yes:
        case Overwrite::All:
            step.replace = true;
            return std::nullopt;
        case Overwrite::Stop:
            stop();
            return false;
        default:
            ++skipped_;
            skippedBytes_ += step.counts.bytes;
            return true;
    }
}

bool FileJob::fail(const fs::path& at, int error) {
    dropOpenCopy();
    state_ = State::Failed;
    error_ = error;
    problem_ = std::strerror(error);
    problemPath_ = at;
    return false;
}

void FileJob::dropOpenCopy() {
    if (!open_)
        return;
    if (!open_->partPath.empty())
        ::unlink(open_->partPath.c_str());
    open_.reset();
}

void FileJob::stop() {
    if (state_ != State::Running)
        return;
    dropOpenCopy();
    state_ = State::Stopped;
}

bool FileJob::copyFileStep(Step& step, const AskOverwrite& ask, Clock::time_point until) {
    if (!open_) {
        if (const auto done = settleStanding(step, ask))
            return *done;
        auto open = std::make_unique<OpenCopy>();
        open->from = arc::Fd(::open(step.from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (open->from.get() < 0 || ::fstat(open->from.get(), &open->facts) != 0)
            return fail(step.from, errno);
        // Without a name until it is whole, where nothing is to be replaced: a copy stopped, failed
        // or killed leaves nothing behind, and the name costs no rename.
        if (!step.replace)
            open->part = arc::Fd(::open(step.to.parent_path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        if (open->part.get() < 0) {
            std::string name = partName(step.to).string();
            open->part = arc::Fd(::mkostemp(name.data(), O_CLOEXEC));
            if (open->part.get() < 0)
                return fail(step.to, errno);
            open->partPath = name;
        }
        open_ = std::move(open);
    }
    OpenCopy& c = *open_;
    const auto size = static_cast<std::uint64_t>(c.facts.st_size);
    while (c.copied < size) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kCopyChunk, size - c.copied));
        ssize_t n = -1;
        if (c.kernelCopy) {
            n = ::copy_file_range(c.from.get(), nullptr, c.part.get(), nullptr, want, 0);
            if (n < 0 &&
                (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EPERM)) {
                c.kernelCopy = false;
                c.buffer.resize(kBufferSize);
                continue;
            }
        } else {
            const std::size_t got =
                arc::readFullyAt(c.from.get(), c.buffer.data(), std::min(want, c.buffer.size()), c.copied);
            if (got == 0) {
                n = 0;
            } else if (!arc::writeFully(c.part.get(), c.buffer.data(), got)) {
                n = -1;
            } else {
                n = static_cast<ssize_t>(got);
            }
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(errno == ENOSPC || errno == EROFS || errno == EDQUOT ? step.to : step.from, errno);
        if (n == 0)
            break;  // it shrank meanwhile: what there is
        c.copied += static_cast<std::uint64_t>(n);
        done_.bytes += static_cast<std::uint64_t>(n);
        if (Clock::now() >= until && c.copied < size)
            return true;  // more of it at the next slice
    }
    const struct timespec times[2] = {c.facts.st_atim, c.facts.st_mtim};
    if (::fchmod(c.part.get(), c.facts.st_mode & 07777) != 0 || ::futimens(c.part.get(), times) != 0)
        return fail(step.to, errno);
    if (c.partPath.empty()) {
        if (arc::linkUnnamed(c.part.get(), AT_FDCWD, step.to.c_str()) != 0)
            return fail(step.to, errno);
        // A write the file system put off fails at the close: then the name goes again.
        if (::close(c.part.release()) != 0) {
            const int error = errno;
            ::unlink(step.to.c_str());
            return fail(step.to, error);
        }
    } else {
        if (::close(c.part.release()) != 0)
            return fail(step.to, errno);
        if (!renameInto(c.partPath, step.to, step.replace)) {
            const int error = errno;
            return fail(step.to, error);
        }
        c.partPath.clear();
    }
    open_.reset();
    ++done_.files;
    step.counts = {};
    return true;
}

bool FileJob::copyLinkStep(Step& step, const AskOverwrite& ask) {
    std::array<char, 4096> target{};
    const ssize_t n = ::readlink(step.from.c_str(), target.data(), target.size() - 1);
    if (n < 0)
        return fail(step.from, errno);
    if (const auto done = settleStanding(step, ask))
        return *done;
    // A link under a free temporary name, then renamed to its place as a file is.
    for (int tries = 0;; ++tries) {
        std::string name = partName(step.to).string();
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            return fail(step.to, errno);
        ::close(fd);
        ::unlink(name.c_str());
        if (::symlink(target.data(), name.c_str()) == 0) {
            if (!renameInto(name, step.to, step.replace)) {
                const int error = errno;
                ::unlink(name.c_str());
                return fail(step.to, error);
            }
            break;
        }
        if (errno != EEXIST || tries > 8)
            return fail(step.to, errno);
    }
    ++done_.files;
    return true;
}

bool FileJob::moveStep(Step& step, const AskOverwrite& ask) {
    struct stat from {
    }, there{};
    if (!lookAt(step.from, from))
        return fail(step.from, ENOENT);
    const bool fromDir = S_ISDIR(from.st_mode);
    if (lookAt(step.to, there) && !step.replace) {
        const bool toDir = S_ISDIR(there.st_mode);
        if (fromDir && toDir) {
            // Into the folder that is there: each item moved on its own, the emptied one removed.
            std::vector<std::string> names;
            if (!namesIn(step.from, names))
                return fail(step.from, errno);
            steps_.push_front({Op::RemoveDir, step.from, {}, {0, 1, 0}, from.st_mode});
            for (auto name = names.rbegin(); name != names.rend(); ++name) {
                std::vector<Step> inner;
                FileCounts counts;
                planTree(step.from / *name, step.to / *name, inner, counts, false);
                steps_.push_front({Op::Move, step.from / *name, step.to / *name, counts, 0});
            }
            return true;
        }
        if (fromDir != toDir)
            return fail(step.to, toDir ? EISDIR : ENOTDIR);
        if (const auto done = askToReplace(step, ask))
            return *done;
    }
    if (renameInto(step.from, step.to, step.replace)) {
        done_.files += step.counts.files;
        done_.folders += step.counts.folders;
        done_.bytes += step.counts.bytes;
        return true;
    }
    if (errno != EXDEV)
        return fail(errno == ENOENT ? step.from : step.to, errno);
    // Another file system: copied, then the source removed once all of it is there.
    std::vector<Step> copies, removals;
    FileCounts counts;
    planTree(step.from, step.to, copies, counts, false);
    planTree(step.from, {}, removals, counts, true);
    for (auto& s : copies) s.replace = step.replace;
    for (auto& s : removals) s.counts = {};  // the copies count
    for (auto s = removals.rbegin(); s != removals.rend(); ++s) steps_.push_front(*s);
    for (auto s = copies.rbegin(); s != copies.rend(); ++s) steps_.push_front(*s);
    return true;
}

bool FileJob::runStep(Step& step, const AskOverwrite& ask, Clock::time_point until) {
    current_ = step.from;
    switch (step.op) {
        case Op::MakeDir: {
            if (::mkdir(step.to.c_str(), (step.mode & 07777) | S_IRWXU) == 0) {
                ++done_.folders;
                return true;
            }
            struct stat there {};
            if (errno == EEXIST && lookAt(step.to, there) && S_ISDIR(there.st_mode)) {
                ++done_.folders;  // the items go into the one that is there
                return true;
            }
            return fail(step.to, errno == EEXIST ? ENOTDIR : errno);
        }
        case Op::CopyFile:
            return copyFileStep(step, ask, until);
        case Op::CopyLink:
            return copyLinkStep(step, ask);
        case Op::Move:
            return moveStep(step, ask);
        case Op::RemoveFile:
            if (::unlink(step.from.c_str()) != 0 && errno != ENOENT)
                return fail(step.from, errno);
            done_.files += step.counts.files;
            return true;
        case Op::RemoveDir:
            if (::rmdir(step.from.c_str()) != 0) {
                if (kind_ == FileJobKind::Move && (errno == ENOTEMPTY || errno == EEXIST))
                    return true;  // what was not moved stays in it
                if (errno != ENOENT)
                    return fail(step.from, errno);
            }
            done_.folders += step.counts.folders;
            return true;
    }
    return true;
}

bool FileJob::work(Clock::time_point until, const AskOverwrite& ask) {
    while (state_ == State::Running) {
        if (!underWay_) {
            if (steps_.empty())
                break;
            underWay_ = std::move(steps_.front());  // a move may plan steps in front of the rest
            steps_.pop_front();
        }
        if (!runStep(*underWay_, ask, until))
            return false;
        if (open_)
            return true;  // the file under way goes on at the next slice
        underWay_.reset();
        if (Clock::now() >= until)
            break;
    }
    if (state_ == State::Running && steps_.empty() && !underWay_)
        state_ = State::Finished;
    return state_ == State::Running;
}

}  // namespace tz::host
