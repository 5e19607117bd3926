// The lharc command line:
//   lharc COMMAND [SWITCH]... ARCHIVE [MASK]...         COMMAND a, f, u or m
//   lharc e [SWITCH]... ARCHIVE [TARGET\] [MASK]...
// Switches begin with '/' or '-' (r, x, p; a trailing '-' turns one off, '+' on). The target of
// e is the word after the archive when it ends in a backslash or a colon.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tz::arc::lharc {

enum class Action { Add, Freshen, Update, Move, Extract, Test };

struct Options {
    Action action = Action::Add;
    bool recurse = false;        // /r: subdirectories when adding, their directories when extracting
    bool extendedNames = false;  // /x: accepted; names are always kept whole
    bool fullPaths = false;      // /p: masks match the whole stored path when extracting
    std::string archive;
    std::optional<std::string> target;
    std::vector<std::string> masks;
};

// Throws Failure(BadSwitches).
Options parseCommand(const std::vector<std::string>& words);

}  // namespace tz::arc::lharc
