// The row of twelve buttons: which row of the matrix it shows, each button's label and the hot
// key under it, and whether the next button chosen gets its hot key programmed.
#pragma once

#include <string>

#include "host/settings.h"

namespace tz::host {

class ButtonRow {
public:
    int row() const { return row_; }
    void next(int rows) { row_ = (row_ + 1) % rows; }
    void previous(int rows) { row_ = (row_ + rows - 1) % rows; }

    bool choosing() const { return choosing_; }
    void toggleChoosing() { choosing_ = !choosing_; }
    void stopChoosing() { choosing_ = false; }

    // The labels of the row's entries (the command for one without a label, "-" for an empty one)
    // and the hot keys of those in use, into the dialog.
    void show(HWND dialog, const HostSettings& settings) const;
    // The status line's start: "Row 1 of 4", and the prompt while choosing.
    std::string status(const HostSettings& settings, const std::string& caretName) const;

private:
    int row_ = 0;
    bool choosing_ = false;
};

}  // namespace tz::host
