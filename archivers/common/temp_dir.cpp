#include "common/temp_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "common/commit_journal.h"
#include "common/exit_status.h"
#include "common/program.h"

namespace tz::arc {
namespace fs = std::filesystem;
namespace {

constexpr char kLockName[] = "lock";

// The lock file of `dir`, locked before it has its name; -1 where none can be made (the
// directory is then never taken for dead).
Fd makeLock(const fs::path& dir) {
    const Fd parent(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (parent.get() < 0)
        return Fd(-1);
    Fd lock(::openat(parent.get(), ".", O_RDWR | O_TMPFILE | O_CLOEXEC, 0600));
    if (lock.get() >= 0) {
        if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0)
            return Fd(-1);
        if (::linkat(lock.get(), "", parent.get(), kLockName, AT_EMPTY_PATH) == 0)
            return lock;
        const std::string self = "/proc/self/fd/" + std::to_string(lock.get());
        if (::linkat(AT_FDCWD, self.c_str(), parent.get(), kLockName, AT_SYMLINK_FOLLOW) == 0)
            return lock;
        return Fd(-1);
    }
    // Without unnamed files: locked under another name, then renamed.
    constexpr char kNewName[] = "lock.new";
    lock = Fd(::openat(parent.get(), kNewName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (lock.get() < 0 || ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0 ||
        ::renameat(parent.get(), kNewName, parent.get(), kLockName) != 0)
        return Fd(-1);
    return lock;
}

// The names in `dir` that the programs' private directories have.
std::vector<std::string> workNames(int dir) {
    std::vector<std::string> names;
    const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* stream = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (stream == nullptr) {
        if (fd >= 0)
            ::close(fd);
        return names;
    }
    while (const dirent* entry = ::readdir(stream)) {
        const std::string name = entry->d_name;
        for (const char* prefix : kWorkPrefixes)
            if (name.size() > std::strlen(prefix) && name.starts_with(prefix)) {
                names.push_back(name);
                break;
            }
    }
    ::closedir(stream);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TempDir::TempDir(const fs::path& parent, const char* prefix, const std::string& shownParent) {
    // An empty directory without its lock may be taken away by another run's clean-up: then
    // another one is made.
    constexpr int kTries = 4;
    for (int i = 0; i < kTries; ++i) {
        std::string pattern = (parent / (std::string(prefix) + "XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            const int err = errno;
            throw Failure(
                statusForErrno(err),
                "cannot write in " + (shownParent.empty() ? parent.string() : shownParent) + ": " + std::strerror(err));
        }
        path_ = pattern;
        lock_ = makeLock(path_);
        if (lock_.get() >= 0 || errno != ENOENT)
            return;
    }
}

TempDir::~TempDir() {
    // The lock goes last: some file systems (FAT through FUSE) keep an open file from being
    // removed, and until it goes no other run takes the directory for a stopped one.
    std::error_code ec;
    for (fs::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec))
        if (std::error_code removeError; it->path().filename() != kLockName)
            fs::remove_all(it->path(), removeError);
    lock_.close();
    fs::remove_all(path_, ec);
}

void cleanUpStoppedRuns(const fs::path& dir, const DosView& view, const char* program) {
    const Fd parent(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.get() < 0)
        return;
    for (const auto& name : workNames(parent.get())) {
        struct stat st {};
        if (::fstatat(parent.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        const Fd work(::openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (work.get() < 0)
            continue;
        // Held until the directory is gone: no other run cleans it meanwhile.
        const Fd lock(::openat(work.get(), kLockName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        const std::string said = "  Cleaned up: " + view.show(dir) + ", after a run that was stopped (";
        if (lock.get() < 0) {
            // Killed before its lock was made, or being made: only an empty one goes.
            if (::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR) == 0)
                say(said + "nothing of it was in place)");
            continue;
        }
        if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0)
            continue;  // its owner runs
        const fs::path path = dir / name;
        const Replayed replayed = replayJournal(parent.get(), work.get());
        for (const auto& key : replayed.notPutBack)
            warn(program, "could not put back " + view.show(dir / key) + " (another file has its name): it waits in " +
                              view.show(path));
        if (replayed.unreadable)
            warn(program, "cannot tell what the stopped run that left " + view.show(path) + " did: it stays");
        if (!replayed.clean())
            continue;
        std::error_code ec;
        fs::remove_all(path, ec);
        std::string what;
        if (replayed.finished)
            what = "its files were all in place; " + std::to_string(replayed.dropped) + " replaced file(s) dropped";
        else if (replayed.putBack > 0 || replayed.removed > 0)
            what = std::to_string(replayed.putBack) + " file(s) put back, " + std::to_string(replayed.removed) +
                   " taken out";
        else
            what = "nothing of it was in place";
        say(said + what + ")");
    }
}

void moveIntoPlace(const fs::path& from, const fs::path& to, const std::string& shownTo) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec)
        return;
    if (ec != std::errc::cross_device_link)
        throw Failure(statusForErrno(ec.value()), "cannot put " + shownTo + " in place: " + ec.message());
    std::string partName = ".";
    partName += to.filename().string();
    partName += ".tazle-part";
    const fs::path near = to.parent_path() / partName;
    fs::copy_file(from, near, fs::copy_options::overwrite_existing, ec);
    if (!ec)
        fs::last_write_time(near, fs::last_write_time(from, ec), ec);
    if (!ec)
        fs::rename(near, to, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(near, ignored);
        throw Failure(statusForErrno(ec.value()), "cannot put " + shownTo + " in place: " + ec.message());
    }
}

}  // namespace tz::arc
