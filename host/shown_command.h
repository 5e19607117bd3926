// How tazle shows an archiver's command: the password of pkzip's and pkunzip's "-s" switch
// appears as asterisks, one for each of its characters, wherever the command is seen.
#pragma once

#include <string>
#include <string_view>

namespace tz::host {

// The line with every word after the program name that starts with "-s" or "-S" (and holds more)
// masked after the switch letter; blanks and everything else stay as they are.
std::string shownCommandLine(std::string_view line);

}  // namespace tz::host
