#include "common/temp_dir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "common/exit_status.h"

namespace tz::arc {
namespace fs = std::filesystem;

TempDir::TempDir(const fs::path& parent, const char* prefix, const std::string& shownParent)
{
    std::string pattern = (parent / (std::string(prefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        const int err = errno;
        throw Failure(statusForErrno(err), "cannot write in " + (shownParent.empty() ? parent.string() : shownParent) +
                                               ": " + std::strerror(err));
    }
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void moveIntoPlace(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec)
        return;
    if (ec != std::errc::cross_device_link)
        throw Failure(statusForErrno(ec.value()), "cannot put " + to.string() + " in place: " + ec.message());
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
        throw Failure(statusForErrno(ec.value()), "cannot put " + to.string() + " in place: " + ec.message());
    }
}

}  // namespace tz::arc
