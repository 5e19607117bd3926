// A private directory beside an archive or in a target directory. Everything is written there
// first and renamed into place only when the whole job has succeeded; whatever is left is
// removed with the directory.
//
// The run holds an flock on the directory's file `lock` while it lives: a later run that can
// take that lock knows the owner is gone (killed), whatever became of its process id, and
// cleans up after it (cleanUpStoppedRuns). The lock file appears already locked (made without a
// name, locked, then named). A directory that has no lock is left alone, but for an empty one
// (killed, or being set up: its owner then makes another).
#pragma once

#include <filesystem>
#include <string>

#include "common/dos_view.h"
#include "common/fd.h"

namespace tz::arc {

class TempDir {
public:
    // Throws Failure (FileError or DiskFull) when the directory cannot be made, naming the parent
    // as `shownParent` (its host path when empty).
    explicit TempDir(const std::filesystem::path& parent, const char* prefix = ".tazle-",
                     const std::string& shownParent = {});
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    Fd lock_{-1};
};

// The names the programs' private directories start with.
inline constexpr const char* kWorkPrefixes[] = {".pkzip-", ".pkunzip-", ".lharc-", ".tazle-"};

// Finds the private directories in `dir` whose runs were killed before their end, and takes
// each away: the journal of an extraction replayed (the user's set-aside files put back, the
// placed ones removed; or, when its commit was done, the set-aside files dropped), then the
// directory removed, with a line that says so. A directory whose owner still runs, or that holds
// no lock and is not empty (made by an older program), is never touched; one whose files cannot
// all be put back stays, with a warning.
void cleanUpStoppedRuns(const std::filesystem::path& dir, const DosView& view, const char* program);

// Renames `from` onto `to` (replacing it), falling back to copy and rename across file
// systems. Throws Failure.
void moveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace tz::arc
