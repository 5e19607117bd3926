#include "tzfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "kernel/unique_fd.h"

namespace tz {

namespace {

std::optional<std::string> refused(FileReadError* error, std::string reason, bool missing = false) {
    *error = {missing, std::move(reason)};
    return std::nullopt;
}

std::string sizeText(std::size_t bytes) {
    return bytes % (1024 * 1024) == 0 ? std::to_string(bytes / (1024 * 1024)) + " MiB"
                                      : std::to_string(bytes) + " bytes";
}

constexpr int kMaxLinks = 40;  // as the kernel follows them

// The file that `file` names at the end of its symbolic links, so that a save replaces that one
// and the links stay; nothing when they lead in a circle (or too far).
std::optional<std::filesystem::path> linkedFile(std::filesystem::path file) {
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat st {};
        if (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return file;
        std::error_code ec;
        std::filesystem::path target = std::filesystem::read_symlink(file, ec);
        if (ec)
            return file;
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> readRegularFile(const std::filesystem::path& file, std::size_t maxBytes,
                                           FileReadError* error) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; the kind is known only after fstat.
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd)
        return refused(error, std::strerror(errno), errno == ENOENT);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return refused(error, std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        return refused(error, "it is a directory");
    if (!S_ISREG(st.st_mode))
        return refused(error, "it is not a regular file");
    const std::string tooLarge = "it is larger than " + sizeText(maxBytes);
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        return refused(error, tooLarge);

    // Read to the end, and never more than the bound: the file may grow meanwhile.
    std::string text;
    char chunk[8192];
    for (;;) {
        ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return refused(error, std::strerror(errno));
        if (n == 0)
            break;
        // A file of exactly maxBytes is accepted and one byte more is refused, even where st_size
        // had claimed less.
        if (text.size() + static_cast<std::size_t>(n) > maxBytes)
            return refused(error, tooLarge);
        text.append(chunk, static_cast<std::size_t>(n));
    }
    return text;
}

bool replaceFile(const std::filesystem::path& named, std::string_view text, std::string* error) {
    std::error_code ec;
    const auto linked = linkedFile(named);
    if (!linked) {
        *error = "cannot replace " + named.string() + ": " + std::strerror(ELOOP);
        return false;
    }
    const std::filesystem::path& file = *linked;
    // A new name beside the file, made here and by nobody else.
    std::filesystem::path temp;
    UniqueFd fd;
    for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
        temp = file;
        temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fd.reset(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
        if (!fd && errno != EEXIST)
            break;
    }
    if (!fd) {
        *error = "cannot write beside " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    // The file keeps its permissions.
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        ::fchmod(fd.get(), st.st_mode & 07777);
    bool ok = true;
    for (std::size_t done = 0; ok && done < text.size();) {
        ssize_t n = ::write(fd.get(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd.get()) == 0;
    const int writeErrno = errno;
    ok = ::close(fd.release()) == 0 && ok;
    if (!ok) {
        *error = "cannot write " + temp.string() + ": " + std::strerror(writeErrno);
        std::filesystem::remove(temp, ec);
        return false;
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        *error = "cannot replace " + file.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace tz
