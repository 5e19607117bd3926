// pkunzip: extracts a ZIP archive into a target directory, through Info-ZIP unzip.
#pragma once

#include "common/command_line.h"
#include "common/exit_status.h"

namespace tz::arc::pkunzip {

ExitStatus run(const Command& command);

}  // namespace tz::arc::pkunzip
