// The host's own settings file: the hot key matrix and, for every entry, the button's label and
// the module or program it starts. A text file, one line an entry:
//
//   # tazle settings
//   rows 4
//   entry ROW ENTRY INUSE KEY FLAGS "LABEL" COMMAND...
//
// ROW 0-99, ENTRY 0-11, INUSE 0/1, KEY the virtual-key code, FLAGS 1 Alt, 2 Shift, 4 Ctrl.
// Comments, blank lines and lines that cannot be read are kept: a save writes them back as they
// stand, and every line whose value did not change too.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tzhotkey.h"

namespace tz::host {

// The settings file holds what the hot key library's matrix holds.
inline constexpr int kEntriesPerRow = HK_ENTRIES;
inline constexpr int kMaxRows = HK_MAXROWS;
// Far more than 1200 entries take; a larger file is no settings file.
inline constexpr std::size_t kMaxSettingsBytes = 1024 * 1024;

struct ButtonEntry {
    bool inUse = false;
    WORD key = 0;
    WORD flags = 0;
    std::string label;
    std::string command;  // a module of the system (TZLPKZ) or an outside program

    bool blank() const { return !inUse && !key && !flags && label.empty() && command.empty(); }
    bool operator==(const ButtonEntry&) const = default;
};

// A line that could not be read, and why.
struct SettingsProblem {
    int line = 0;
    std::string why;
    std::string text() const { return "line " + std::to_string(line) + ": " + why; }
};

struct HostSettings {
    std::vector<std::array<ButtonEntry, kEntriesPerRow>> rows;
    std::vector<SettingsProblem> problems;  // the lines kept unread

    // Row 0 holds the four front-ends; four rows in all.
    static HostSettings defaults();
    // Reads every line it can; the others are kept, each named in problems.
    static HostSettings parse(const std::string& text);
    // The file again: its lines in their places, each that changed written anew, new entries at
    // the end.
    std::string format() const;

private:
    enum class LineKind { Kept, Rows, Entry };
    struct FileLine {
        LineKind kind = LineKind::Kept;
        std::string text;  // as read
        std::size_t row = 0, entry = 0;
        ButtonEntry value;         // an entry line's entry, as read
        std::size_t rowCount = 0;  // a rows line's count, as read
    };
    std::vector<FileLine> lines_;
};

// Reads the file; the defaults when it does not exist. Nothing, with the reason, for a file that
// cannot be read at all (not a plain file, too large, not readable); a bad line is no such reason.
std::optional<HostSettings> loadSettings(const std::filesystem::path& file, std::string* error);
// Writes through a temporary file beside it and a rename, so that a crash never leaves half a file.
bool saveSettings(const std::filesystem::path& file, const HostSettings& settings, std::string* error);
// The bad lines in one short text for the status line: the first, and how many more.
std::string problemSummary(const HostSettings& settings, const std::filesystem::path& file);
std::filesystem::path defaultSettingsFile();

}  // namespace tz::host
