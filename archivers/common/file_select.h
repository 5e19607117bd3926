// Chooses the files a command adds: the files of the current directory (and, when recursing,
// of its subdirectories) that an inclusion mask matches and no exclusion mask does.
//
// A mask without a backslash matches a file's name, in any directory the walk visits. A mask
// with one ("SUB\*.TXT") matches the path below the current directory, part by part, and
// reaches into that directory even without recursion. Masks are matched against the DOS names
// of each directory (see DosListing), so a mask picks what the user saw in the DOS view.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace tz::arc {

struct SelectedFile {
    std::filesystem::path host;
    std::string relative;     // host names below the root, '/' separated
    std::string name;         // the last part of relative
    std::string dosRelative;  // the same path under its DOS names, '\\' separated (system's set)
    std::time_t modified = 0;
    std::uint64_t size = 0;
    mode_t mode = 0;
};

struct Selection {
    std::vector<std::string> includes;  // empty: every file
    std::vector<std::string> excludes;
    bool recurse = false;
    std::vector<std::filesystem::path> skip;  // never chosen (the archive itself)
};

struct SelectionResult {
    std::vector<SelectedFile> files;
    std::vector<std::string> warnings;  // directories or files that could not be read
};

// Throws Failure(BadSwitches) for a mask with a drive or one that starts at a root.
SelectionResult selectFiles(const std::filesystem::path& root, const Selection& selection);

}  // namespace tz::arc
