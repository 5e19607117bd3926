// pkzip: adds files of the current directory to a ZIP archive, through Info-ZIP zip.
#pragma once

#include "common/command_line.h"
#include "common/exit_status.h"

namespace tz::arc::pkzip {

ExitStatus run(const Command& command);

}  // namespace tz::arc::pkzip
