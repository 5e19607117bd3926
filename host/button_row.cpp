/*
 * Writes one row of the settings matrix into the dialog's buttons and key texts, and composes the
 * start of the status line. Both methods only read, so the caller has to call them again after the
 * row, the settings or the choosing state changes.
 */
#include "host/button_row.h"

#include "host/host.h"
#include "host/hotkey_library.h"

namespace tz::host {

void ButtonRow::show(HWND dialog, const HostSettings& settings) const {
    for (int j = 0; j < HK_ENTRIES; ++j) {
        const ButtonEntry& e = settings.rows[static_cast<std::size_t>(row_)][static_cast<std::size_t>(j)];
        const std::string label = e.label.empty() ? (e.command.empty() ? "-" : e.command) : e.label;
        SetDlgItemText(dialog, kFirstButton + j, label.c_str());
        // An entry not in use still writes an empty text, which clears the key left by the row
        // shown before.
        const std::string key = e.inUse ? HotKeyLibrary::keyText(e.key, e.flags) : std::string();
        SetDlgItemText(dialog, kFirstHotKeyText + j, key.c_str());
    }
}

std::string ButtonRow::status(const HostSettings& settings, const std::string& caretName) const {
    std::string s = "Row " + std::to_string(row_ + 1) + " of " + std::to_string(settings.rows.size());
    if (!caretName.empty())
        s += "   " + caretName;
    if (choosing_)
        s += "   Choose the button whose hot key to set";
    return s;
}

}  // namespace tz::host
