// How the results of Info-ZIP's zip and unzip translate into the stand-ins' exit statuses.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/exit_status.h"
#include "common/process.h"

namespace tz::arc::zip {

struct Outcome {
    ExitStatus status = ExitStatus::Ok;
    std::string message;  // empty for success
};

Outcome zipOutcome(const ProcessResult& result);
Outcome unzipOutcome(const ProcessResult& result);

// An unzip pattern that matches exactly `name` (its wildcard characters escaped).
std::string literalPattern(const std::string& name);

// unzip takes an archive's name as a wildcard pattern ("[ab].zip" opens a.zip). Gives a name
// for `archive` that holds no wildcard: a link of a plain name in `workDir`. Throws Failure.
std::filesystem::path literalArchiveName(const std::filesystem::path& archive, const std::filesystem::path& workDir);

// Lines of the helper's output that are its password prompts (not to be shown).
bool isPromptLine(const std::string& line);

}  // namespace tz::arc::zip
