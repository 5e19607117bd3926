#include "kernel/regular_file.h"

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
        if (text.size() + static_cast<std::size_t>(n) > maxBytes)
            return refused(error, tooLarge);
        text.append(chunk, static_cast<std::size_t>(n));
    }
    return text;
}

}  // namespace tz
