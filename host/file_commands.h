// The panels' file work as the user asks for it: F5 copy and F6 move (or rename) to the other
// panel, F7 make a folder, F8 delete, on the marked items or the caret's. The dialogs and
// messages name DOS paths; the host names are what is written. Long work shows its progress and
// stops at Esc.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/file_work.h"
#include "tzwin.h"

namespace tz::host {

// What one panel offers a command: where it is, and the items chosen in it.
struct PanelChoice {
    std::string dosPath;
    std::filesystem::path dir;
    std::vector<std::string> names;  // host names in dir
};

class FileCommands {
public:
    // `diskChanged`: the host's own notice, which waits while the work runs (the panels are
    // listed again after it).
    FileCommands(HINSTANCE instance, HWND dialog, UINT diskChanged)
        : instance_(instance), dialog_(dialog), diskChanged_(diskChanged) {}

    // Each returns a note for the status line; `made` gets the host name of what the caret
    // should go to ("" for none).
    std::string copyOrMove(const PanelChoice& from, const PanelChoice& to, bool move, std::string& made);
    std::string makeFolder(const PanelChoice& in, std::string& made);
    std::string remove(const PanelChoice& from);

private:
    void tell(const std::string& text) const;
    // Runs the job to its end, with a progress window when it takes long; the note of its end.
    std::string run(FileJob& job, const std::string& doing, const std::string& verb, const std::string& where);

    HINSTANCE instance_;
    HWND dialog_;
    UINT diskChanged_;
};

// The DOS path of a host path, through the drive table; a name not there yet as it is.
std::string dosNameOf(const std::filesystem::path& hostPath);

}  // namespace tz::host
