// What the host does with members of an archive open in a panel: the stand-ins' command that takes
// them out (pkunzip, lharc), and the small dialog that asks for a scrambled archive's password.
#pragma once

#include <string>
#include <vector>

#include "host/archive_folder.h"
#include "host/panel.h"
#include "tzmodule.h"

namespace tz::host {

struct ExtractPlan {
    std::string command;  // without a password; empty when `problem` says why nothing can go
    std::string problem;
    bool scrambled = false;  // the archive holds a scrambled member: the command needs the password
    std::string note;        // for the status line once it started: where a folder from inside lands
};

// The stand-in's command that takes the chosen items (paths of host names from the archive's top)
// out of `archive` (its DOS path `archiveDos`) into the DOS directory `target`. Files alone land
// in the target; a folder comes with the archive's directories above it. The masks pick the
// members by the DOS names the stand-in gives them, and exactly the chosen ones, or the plan
// says it cannot.
ExtractPlan planExtraction(const ArchiveFolder& archive, const std::string& archiveDos,
                           const std::vector<std::vector<std::string>>& chosen, const std::string& target);

// The command with the password switch after the program's name; the runtime hands the stand-ins
// their command outside their arguments.
std::string withPassword(const std::string& command, const std::string& password);

// Asks for the password of `archiveName` in a small dialog, typed masked; false for Cancel.
bool askArchivePassword(HINSTANCE instance, HWND owner, const std::string& archiveName, std::string& password);
const DialogTemplate& passwordDialogTemplate();

// F5 in a panel that shows an archive: takes its chosen members out into the DOS directory
// `target` through the stand-in, which runs in a window of its own and asks its questions there,
// a scrambled archive's password asked first. What the status line should say ("" for nothing).
std::string copyOutOfArchive(const Panel& from, const std::string& target, HINSTANCE instance, HWND dialog);

// Alt+T: tests the archive open in the panel, or the one under its caret, with the stand-in's test
// switch, in a window of its own that shows the result.
std::string testArchive(const Panel& panel, HINSTANCE instance, HWND dialog);
// The stand-in's command that tests an archive.
std::string testCommand(ArchiveKind kind, const std::string& archiveDos);

// The id of the password field.
inline constexpr int kPasswordField = 2100;
inline constexpr int kPasswordPrompt = 2101;

}  // namespace tz::host
