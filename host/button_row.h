// The row of twelve buttons: which row of the matrix it shows, each button's label and the hot
// key under it, and what the next button chosen is for (its hot key programmed, or edited).
#pragma once

#include <string>

#include "host/settings.h"

namespace tz::host {

class ButtonRow {
public:
    enum class Choosing { Nothing, HotKey, Edit };

    int row() const { return row_; }
    void next(int rows) { row_ = (row_ + 1) % rows; }
    void previous(int rows) { row_ = (row_ + rows - 1) % rows; }

    Choosing choosing() const { return choosing_; }
    // Starts choosing for `what`, or stops when it was chosen for that already.
    void toggleChoosing(Choosing what) { choosing_ = choosing_ == what ? Choosing::Nothing : what; }
    void stopChoosing() { choosing_ = Choosing::Nothing; }

    // The labels of the row's entries (the command for one without a label, "-" for an empty one)
    // and the hot keys of those in use, into the dialog.
    void show(HWND dialog, const HostSettings& settings) const;
    // The status line's start: "Row 1 of 4", and the prompt while choosing.
    std::string status(const HostSettings& settings, const std::string& caretName) const;

private:
    int row_ = 0;
    Choosing choosing_ = Choosing::Nothing;
};

// A button's name for the status line: its label, else its command, else "button N"; cut short.
std::string buttonName(const HostSettings& settings, int row, int entry);

// What the status line says after entry `entry` of row `row` was given its hot key: the entry
// that shares it by the trap's rule (rows in order, entries in order within a row, the first whose
// modifiers are held fires), which of the two fires, and a key that needs neither Alt nor Ctrl,
// which fires in every field of every dialog. Empty when there is nothing to say.
std::string programmedKeyNote(const HostSettings& settings, int row, int entry);

}  // namespace tz::host
