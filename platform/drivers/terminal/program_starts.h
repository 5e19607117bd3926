// The windows a driver opens for outside programs, from the start the runtime asks one for to the
// program's end: a pty and a screen for each, known again by its handle in the runtime's program
// records. The terminal and the graphical driver show them each in their own way.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "drivers/terminal/program_console.h"
#include "runtime/runtime.h"

namespace tz {
class ProcessLauncher;
}

namespace tz::term {

class ProgramStarts {
public:
    // A window of rows by cols for a program about to start; nothing when no pty can be had (the
    // launcher's defaults then: output kept, no window).
    std::optional<ProgramWindow> open(std::string_view shownCommandLine, int rows, int cols);
    // The windows of the programs started since the last call, each attached to its program;
    // the windows of starts that failed, or that the runtime made no record of, are dropped.
    std::vector<std::unique_ptr<ProgramConsole>> adopt(const std::vector<ProgramRecord>& records);

private:
    std::vector<std::pair<std::uint32_t, std::unique_ptr<ProgramConsole>>> pending_;
    std::uint32_t next_ = 1;
    std::size_t seen_ = 0;
};

// Reads what a program wrote, sends SIGKILL to one still running past its grace after SIGTERM
// (later for one that says it places files or takes them back, up to kPlacingLimit), and notes
// its end with its exit status; true when any of it changed what its window shows.
bool followProgram(ProgramConsole& console, ProcessLauncher& launcher);

}  // namespace tz::term
