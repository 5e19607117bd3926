// What the runtime hands a program it starts, in the program's environment, and what the
// stand-ins read there: both sides take the names from here.
#pragma once

namespace tz::handover {

// The drive table (dos/drive_table.h's environment form).
inline constexpr char kDrivesVariable[] = "TAZLE_DRIVES";
// The command line as the front-end built it, before it was split at blanks.
inline constexpr char kCommandLineVariable[] = "TAZLE_COMMAND_LINE";
// For a trusted program: the descriptor it tells its stage on (placing, taking back), always
// this one.
inline constexpr char kStageVariable[] = "TAZLE_STAGE_FD";
inline constexpr int kStageFd = 3;

}  // namespace tz::handover
