// Puts extracted files in place under a target directory: asks before an existing file is
// replaced (unless told not to), keeps newer files when only newer ones are wanted, creates the
// directories a member needs, and never writes outside the target or through a symbolic link.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/ask.h"
#include "common/dos_view.h"

namespace tz::arc {

struct PlaceRules {
    bool overwrite = false;   // replace existing files without asking
    bool newerOnly = false;   // replace only files older than the member
};

enum class Placed { Written, Skipped, Failed };

class Placer {
public:
    Placer(std::filesystem::path target, const DosView& view, Asker& asker, const char* program, PlaceRules rules);

    // Moves `extracted` (a finished file, its time already set) to target/parts...
    Placed place(const std::filesystem::path& extracted, const std::vector<std::string>& parts);
    // Makes target/parts... as a directory.
    Placed makeDirectory(const std::vector<std::string>& parts);

    unsigned written() const { return written_; }
    unsigned skipped() const { return skipped_; }
    unsigned failed() const { return failed_; }

private:
    bool makeParents(const std::vector<std::string>& parts, std::size_t count);
    Placed fail(const std::string& message);

    std::filesystem::path target_;
    const DosView& view_;
    Asker& asker_;
    const char* program_;
    PlaceRules rules_;
    unsigned written_ = 0, skipped_ = 0, failed_ = 0;
};

// The parts of a stored member path that may be used below a target: empty parts and "."
// dropped; nothing at all when a part is "..".
std::vector<std::string> safeParts(const std::string& storedPath);

}  // namespace tz::arc
