// Finding the program a command line names, as DOS found PKZIP.EXE by the name PKZIP: by its own
// path, or through the search path's directories, in the case written or in lower case, with or
// without a DOS program extension.
#pragma once

#include "tzwin.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

// The program found, or the WinExec error of not finding one.
struct ProgramLookup {
    std::filesystem::path program;
    UINT error = 0;
};

// A program named by its own path: no search.
ProgramLookup checkProgramFile(const std::filesystem::path& path);

// The first runnable file of the name in `dirs`, in their order.
ProgramLookup searchProgram(std::string_view name, const std::vector<std::filesystem::path>& dirs);

// The directories of a PATH value (the system's default path where it is empty); an empty entry
// is passed over, as the current directory is never searched.
std::vector<std::filesystem::path> pathDirectories(std::string path);

// Whether `program` is one of `files`, whatever links or paths lead to it.
bool isOneOf(const std::filesystem::path& program, const std::vector<std::filesystem::path>& files);

}  // namespace tz
