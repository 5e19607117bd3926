// A private directory beside an archive or in a target directory. Everything is written there
// first and renamed into place only when the whole job has succeeded; whatever is left is
// removed with the directory.
#pragma once

#include <filesystem>
#include <string>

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
};

// Renames `from` onto `to` (replacing it), falling back to copy and rename across file
// systems. Throws Failure.
void moveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace tz::arc
