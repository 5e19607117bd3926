// The host's "Edit Button" dialog: a button's label and command line, and a way to clear its
// hot key. A template of the host's module, so every driver draws it as it draws the others.
#pragma once

#include "host/settings.h"
#include "tzmodule.h"

namespace tz::host {

// Control ids of the dialog.
inline constexpr int kEditLabel = 101;
inline constexpr int kEditCommand = 102;
inline constexpr int kEditHotKeyText = 103;
inline constexpr int kEditClearHotKey = 104;

// A label fits a button; a command, a DOS command line.
inline constexpr int kLabelLimit = 31;
inline constexpr int kCommandLimit = 127;

// The dialog "EDITBUTTON".
const DialogTemplate& editButtonTemplate();

// Runs the dialog over `owner` for `entry`; after OK the entry holds the new label and command,
// and no hot key when it was cleared. Whether OK was chosen.
bool editButton(HINSTANCE instance, HWND owner, ButtonEntry& entry);

}  // namespace tz::host
