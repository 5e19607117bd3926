// How the results of Info-ZIP's zip and unzip translate into the stand-ins' exit statuses.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/exit_status.h"
#include "common/process.h"

namespace tz::arc::zip {

struct Outcome {
    ExitStatus status = ExitStatus::Ok;
    std::string message;  // empty for success
};

// The name of a file or member for messages (its DOS path) from the name zip or unzip gives
// it; nothing when it is none it knows.
using ShownName = std::function<std::optional<std::string>(std::string_view)>;

// The results in the stand-in's own words: no line of the helper's goes into a message, and a
// file or member is named by `shown` (or not at all). `archive` is the archive's shown name.
Outcome zipOutcome(const ProcessResult& result, const std::string& archive = "the archive",
                   const ShownName& shown = {});
// `unsupported` names a member whose method unzip has not, shown, where the caller knows one.
Outcome unzipOutcome(const ProcessResult& result, const ShownName& shown = {}, const std::string& unsupported = {});
// Whether unzip undoes the compression method (store, shrink, reduce, implode, deflate,
// deflate64, bzip2).
bool unzipHasMethod(std::uint16_t method);

// What one line of unzip's output says.
enum class UnzipSays {
    Nothing,  // progress, a prompt, a summary, a harmless note
    WrongPassword,
    DiskFull,
    BadCrc,
    BadData,      // cannot be decoded
    CutShort,     // probably truncated
    Damaged,      // the archive's structure, no member named
    Overlap,      // members share their data
    Unsupported,  // compression or scrambling it cannot undo
    NameTooLong,
    NotADirectory,  // a file stands where a directory must go
    Empty,
    Other,  // not understood
};
struct UnzipLine {
    UnzipSays says = UnzipSays::Other;
    std::string name;  // the member it names, as unzip names it; empty when none
};
UnzipLine readUnzipLine(std::string_view line);

// zip's lines that are not understood, such as warnings about a file it could not read; the
// rest (progress, prompts, the errors its status tells) need no line of their own.
bool isOtherZipLine(std::string_view line);

// An unzip pattern that matches exactly `name` (its wildcard characters escaped).
std::string literalPattern(const std::string& name);

// unzip takes an archive's name as a wildcard pattern ("[ab].zip" opens a.zip). Gives a name
// for `archive` that holds no wildcard: a link of a plain name in `workDir`. Throws Failure,
// naming the directory the work directory is in as `shownParent`.
std::filesystem::path literalArchiveName(const std::filesystem::path& archive, const std::filesystem::path& workDir,
                                         const std::string& shownParent);

// Lines of the helper's output that are its password prompts (not to be shown).
bool isPromptLine(const std::string& line);

}  // namespace tz::arc::zip
