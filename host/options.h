// tazle's command line: the options, read by one table, and the panels' directories.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tz::host {

struct CommandLine {
    bool help = false;  // --help came first of anything wrong: show the usage, nothing else
    bool headless = false;
    bool gui = false;  // the graphical driver, rather than the terminal
    bool checkMemory = false;
    std::string script;
    std::string settings;
    std::filesystem::path moduleDir;
    std::vector<std::pair<char, std::filesystem::path>> drives;  // the letter upper case, the directory canonical
    std::vector<std::string> panels;                             // SOURCE and DESTINATION as given
};

// The text of --help.
std::string_view usageText();

// The command line read in order; at the first word that is wrong, nothing, with the reason in
// error ("unknown option --x", "--drive takes X=DIR"). --help ends the reading where it stands.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string* error);

}  // namespace tz::host
