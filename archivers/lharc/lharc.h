// lharc: makes and updates LHA archives with this project's own lh5 writer, and extracts them
// through liblhasa.
#pragma once

#include "common/command_line.h"
#include "common/exit_status.h"

namespace tz::arc::lharc {

ExitStatus run(const Command& command);

}  // namespace tz::arc::lharc
