// The pkunzip command line:
//   pkunzip [-d] [-n] [-o] [-sPASSWORD] ARCHIVE [TARGET] [MASK]...
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tz::arc::pkunzip {

struct Options {
    bool createDirectories = false;
    bool newerOnly = false;
    bool overwrite = false;
    bool test = false;  // every member taken out into a private directory, checked, and removed
    std::optional<std::string> password;
    std::string archive;
    std::optional<std::string> target;  // the current directory when not given
    std::vector<std::string> masks;     // empty: every member
};

// Throws Failure(BadSwitches).
Options parseCommand(const std::vector<std::string>& words);

}  // namespace tz::arc::pkunzip
