// Starts what a button names: a front-end of the system gets the panels' paths through TZLAPP and
// the host's two numbers; any other program runs in the source directory.
#pragma once

#include <string>

#include "tzlapp.h"

namespace tz::host {

class Launcher {
public:
    // Finds TZLAPP's SETTAZLEPATHS; without it a front-end starts with the paths it had.
    Launcher();
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // Starts `command` with `source` and `destination` the panels' DOS paths; a start that fails
    // is told in a message box over `dialog`.
    void start(const std::string& command, const std::string& source, const std::string& destination,
               HINSTANCE instance, HWND dialog);

private:
    // The texts handed to TZLAPP, which keeps pointers to them: they stay until the next start.
    void handOver(const std::string& source, const std::string& destination);

    decltype(&SETTAZLEPATHS) setPaths_ = nullptr;  // found in TZLAPP's export table
    std::string sourceHead_, sourceTail_, destinationHead_, destinationTail_;
};

}  // namespace tz::host
