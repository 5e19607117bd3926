// The host's own settings file: the hot key matrix and, for every entry, the button's label and
// the module or program it starts. A text file, one line an entry:
//
//   # tazle settings
//   rows 4
//   entry ROW ENTRY INUSE KEY FLAGS "LABEL" COMMAND...
//
// ROW 0-99, ENTRY 0-11, INUSE 0/1, KEY the virtual-key code, FLAGS 1 Alt, 2 Shift, 4 Ctrl.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tzwin.h"

namespace tz::host {

inline constexpr int kEntriesPerRow = 12;
inline constexpr int kMaxRows = 100;

struct ButtonEntry {
    bool inUse = false;
    WORD key = 0;
    WORD flags = 0;
    std::string label;
    std::string command;   // a module of the system (TZLPKZ) or an outside program
};

struct HostSettings {
    std::vector<std::array<ButtonEntry, kEntriesPerRow>> rows;

    // Row 0 holds the four front-ends; four rows in all.
    static HostSettings defaults();
    static std::optional<HostSettings> parse(const std::string& text, std::string* error);
    std::string format() const;
};

// Reads the file; the defaults when it does not exist. Nothing, with the reason, for a bad file.
std::optional<HostSettings> loadSettings(const std::filesystem::path& file, std::string* error);
// Writes through a temporary file and a rename, so that a crash never leaves half a file.
bool saveSettings(const std::filesystem::path& file, const HostSettings& settings, std::string* error);
std::filesystem::path defaultSettingsFile();

}  // namespace tz::host
