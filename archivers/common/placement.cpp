#include "common/placement.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/exit_status.h"
#include "common/program.h"
#include "common/temp_dir.h"

namespace tz::arc {
namespace fs = std::filesystem;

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

Placer::Placer(fs::path target, const DosView& view, Asker& asker, const char* program, PlaceRules rules)
    : target_(std::move(target)), view_(view), asker_(asker), program_(program), rules_(rules)
{
}

Placed Placer::fail(const std::string& message)
{
    warn(program_, message);
    ++failed_;
    return Placed::Failed;
}

bool Placer::makeParents(const std::vector<std::string>& parts, std::size_t count)
{
    fs::path dir = target_;
    for (std::size_t i = 0; i < count; ++i) {
        dir /= parts[i];
        struct stat st {};
        if (::lstat(dir.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode))
                continue;
            fail("cannot make directory " + view_.show(dir) + ": " +
                 (S_ISLNK(st.st_mode) ? "a symbolic link stands there" : "a file stands there"));
            return false;
        }
        if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
            const int err = errno;
            if (statusForErrno(err) == ExitStatus::DiskFull)
                throw Failure(ExitStatus::DiskFull, "the disk is full: cannot make " + view_.show(dir));
            fail("cannot make directory " + view_.show(dir) + ": " + std::strerror(err));
            return false;
        }
    }
    return true;
}

Placed Placer::makeDirectory(const std::vector<std::string>& parts)
{
    if (parts.empty())
        return Placed::Skipped;
    return makeParents(parts, parts.size()) ? Placed::Written : Placed::Failed;
}

Placed Placer::place(const fs::path& extracted, const std::vector<std::string>& parts)
{
    if (parts.empty())
        return fail("skipped a member whose name leads outside the target directory");
    if (!makeParents(parts, parts.size() - 1))
        return Placed::Failed;
    fs::path dest = target_;
    for (const auto& p : parts)
        dest /= p;
    const std::string shown = view_.show(dest);

    struct stat existing {};
    if (::lstat(dest.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            return fail("cannot replace directory " + shown + " by a file");
        struct stat fresh {};
        ::stat(extracted.c_str(), &fresh);
        if (rules_.newerOnly && fresh.st_mtime <= existing.st_mtime) {
            say("  Skipping: " + shown + " (the file there is not older)");
            ++skipped_;
            return Placed::Skipped;
        }
        if (!rules_.overwrite && !asker_.confirm("  " + shown + " exists. Overwrite")) {
            say("  Skipping: " + shown + " (not overwritten)");
            ++skipped_;
            return Placed::Skipped;
        }
    }
    moveIntoPlace(extracted, dest);
    say("  Extracting: " + shown);
    ++written_;
    return Placed::Written;
}

}  // namespace tz::arc
