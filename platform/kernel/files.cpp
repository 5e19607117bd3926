#include "kernel/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace tz {

namespace fs = std::filesystem;
using dos::DosError;

namespace {

constexpr HFILE kFirstHandle = 5;      // 0..4 were the standard DOS handles
constexpr HFILE kLastHandle = 0x7FFF;  // an HFILE was a 16-bit int
constexpr UINT kAccessMask = 0x0003;
constexpr UINT kIoError = static_cast<UINT>(-1);

struct Opened {
    UniqueFd fd;
    DosError error = DosError::None;
};

Opened failure(DosError e) {
    return {UniqueFd(), e};
}

DosError fromErrno(int e) {
    switch (e) {
        case ENOENT:
            return DosError::FileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return DosError::PathNotFound;
        case EMFILE:
        case ENFILE:
            return DosError::TooManyOpenFiles;
        default:
            return DosError::AccessDenied;  // EACCES, EPERM, EISDIR, EROFS, ETXTBSY ...
    }
}

bool ownerMayWrite(const struct stat& st) {
    return (st.st_mode & S_IWUSR) != 0;
}

// Opens an existing file without blocking on a pipe or device, then takes only a plain file, and
// for writing only one whose owner write bit is set.
Opened openExisting(const fs::path& host, int flags, bool writing) {
    UniqueFd fd(::open(host.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd)
        return failure(fromErrno(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return failure(DosError::AccessDenied);
    if (writing && !ownerMayWrite(st))
        return failure(DosError::AccessDenied);
    const int status = ::fcntl(fd.get(), F_GETFL);
    if (status < 0 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0)
        return failure(DosError::AccessDenied);
    return {std::move(fd), DosError::None};
}

Opened createOrTruncate(const fs::path& host) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        struct stat st {};
        if (::stat(host.c_str(), &st) == 0) {
            // Cut an existing file only after it is known to be writable.
            Opened opened = openExisting(host, O_RDWR, true);
            if (opened.error != DosError::None)
                return opened;
            if (::ftruncate(opened.fd.get(), 0) != 0)
                return failure(fromErrno(errno));
            return opened;
        }
        struct stat dir {};
        if (::stat(host.parent_path().c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode))
            return failure(DosError::PathNotFound);
        if (!ownerMayWrite(dir))
            return failure(DosError::AccessDenied);
        UniqueFd fd(::open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
        if (fd)
            return {std::move(fd), DosError::None};
        if (errno != EEXIST)
            return failure(fromErrno(errno));
        // Made by someone else meanwhile: take it as an existing file.
    }
    return failure(DosError::AccessDenied);
}

void setPathName(OFSTRUCT& of, std::string_view path) {
    const std::size_t n = std::min(path.size(), sizeof of.szPathName - 1);
    std::memcpy(of.szPathName, path.data(), n);
    of.szPathName[n] = '\0';
}

}  // namespace

// The caller holds mutex_. The search starts after the last handle given, so a closed handle comes
// back only after the range has gone round: from 0 the first is 5, after 5 comes 6, and after
// 0x7FFF comes 5 again.
HFILE FileService::nextFreeHandle() {
    HFILE candidate = lastHandle_;
    for (HFILE tries = kFirstHandle; tries <= kLastHandle; ++tries) {
        candidate = (candidate < kFirstHandle || candidate >= kLastHandle) ? kFirstHandle : candidate + 1;
        if (!files_.contains(candidate)) {
            lastHandle_ = candidate;
            return candidate;
        }
    }
    return HFILE_ERROR;
}

HFILE FileService::open(const dos::DriveTable& drives, const dos::DosState& state, LPCSTR fileName, OFSTRUCT* reopen,
                        UINT style) {
    OFSTRUCT scratch;
    OFSTRUCT& of = reopen != nullptr ? *reopen : scratch;
    std::memset(&of, 0, sizeof of);
    of.cBytes = sizeof of;
    of.fFixedDisk = 1;
    auto fail = [&of](DosError e) {
        of.nErrCode = static_cast<WORD>(e);
        return HFILE_ERROR;
    };
    if (fileName == nullptr)
        return fail(DosError::FileNotFound);
    const UINT access = style & kAccessMask;
    if (access == kAccessMask)
        return fail(DosError::InvalidAccess);

    setPathName(of, dos::absoluteDosPath(state, fileName));
    auto resolved = dos::resolvePath(drives, state, fileName);
    if (!resolved)
        return fail(DosError::PathNotFound);
    setPathName(of, resolved->dosPath);

    Opened opened;
    if ((style & OF_CREATE) != 0) {
        if (resolved->isDirectory)
            return fail(DosError::AccessDenied);
        opened = createOrTruncate(resolved->host);
    } else {
        if (!resolved->exists)
            return fail(DosError::FileNotFound);
        if (resolved->isDirectory)
            return fail(DosError::AccessDenied);
        const int flags = access == OF_READWRITE ? O_RDWR : access == OF_WRITE ? O_WRONLY : O_RDONLY;
        opened = openExisting(resolved->host, flags, access != OF_READ);
    }
    if (opened.error != DosError::None)
        return fail(opened.error);

    std::lock_guard guard(mutex_);
    const HFILE h = nextFreeHandle();
    if (h == HFILE_ERROR)
        return fail(DosError::TooManyOpenFiles);
    if ((style & OF_EXIST) != 0)
        return h;  // the file closes here; its handle is not kept
    files_.emplace(h, OpenFile{std::move(opened.fd), resolved->host});
    return h;
}

LONG FileService::seek(HFILE h, LONG offset, int origin) {
    std::lock_guard guard(mutex_);
    auto it = files_.find(h);
    if (it == files_.end())
        return HFILE_ERROR;
    int whence = 0;
    switch (origin) {
        case SEEK_FROM_START:
            whence = SEEK_SET;
            break;
        case SEEK_FROM_CURRENT:
            whence = SEEK_CUR;
            break;
        case SEEK_FROM_END:
            whence = SEEK_END;
            break;
        default:
            return HFILE_ERROR;
    }
    const off_t position = ::lseek(it->second.fd.get(), offset, whence);
    if (position < 0 || position > 0x7FFFFFFF)
        return HFILE_ERROR;
    return static_cast<LONG>(position);
}

UINT FileService::read(HFILE h, void* buffer, UINT bytes) {
    std::lock_guard guard(mutex_);
    auto it = files_.find(h);
    if (it == files_.end() || (buffer == nullptr && bytes > 0))
        return kIoError;
    auto* out = static_cast<char*>(buffer);
    UINT done = 0;
    while (done < bytes) {
        const ssize_t n = ::read(it->second.fd.get(), out + done, bytes - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return done > 0 ? done : kIoError;
        if (n == 0)
            break;
        done = static_cast<UINT>(done + n);
    }
    return done;
}

UINT FileService::write(HFILE h, const void* buffer, UINT bytes) {
    std::lock_guard guard(mutex_);
    auto it = files_.find(h);
    if (it == files_.end() || (buffer == nullptr && bytes > 0))
        return kIoError;
    const auto* in = static_cast<const char*>(buffer);
    UINT done = 0;
    while (done < bytes) {
        const ssize_t n = ::write(it->second.fd.get(), in + done, bytes - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return done > 0 ? done : kIoError;  // a full disk ends a write short
        done = static_cast<UINT>(done + n);
    }
    return done;
}

HFILE FileService::close(HFILE h) {
    std::lock_guard guard(mutex_);
    // Erasing the entry destroys its UniqueFd, which closes the descriptor.
    return files_.erase(h) != 0 ? 0 : HFILE_ERROR;
}

std::size_t FileService::openCount() const {
    std::lock_guard guard(mutex_);
    return files_.size();
}

std::optional<fs::path> FileService::hostPathOf(HFILE h) const {
    std::lock_guard guard(mutex_);
    auto it = files_.find(h);
    if (it == files_.end())
        return std::nullopt;
    return it->second.host;
}

}  // namespace tz
