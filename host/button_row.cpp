#include "host/button_row.h"

#include "host/host.h"
#include "host/hotkey_library.h"

namespace tz::host {

namespace {

constexpr WORD kModifierBits = HK_ALT | HK_SHIFT | HK_CTRL;  // the trap ignores the others
constexpr std::size_t kLongestName = 16;

const ButtonEntry& entryAt(const HostSettings& settings, int row, int entry) {
    return settings.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(entry)];
}

// Whether entry `first` passes the trap's rule wherever `later` does, so that `later`, coming
// after it, never fires: the same key, and no modifier required that `later` does not require.
bool coversKey(const ButtonEntry& first, const ButtonEntry& later) {
    return first.key == later.key && (first.flags & kModifierBits & ~later.flags) == 0;
}

}  // namespace

void ButtonRow::show(HWND dialog, const HostSettings& settings) const {
    for (int j = 0; j < HK_ENTRIES; ++j) {
        const ButtonEntry& e = settings.rows[static_cast<std::size_t>(row_)][static_cast<std::size_t>(j)];
        const std::string label = e.label.empty() ? (e.command.empty() ? "-" : e.command) : e.label;
        SetDlgItemText(dialog, kFirstButton + j, label.c_str());
        const std::string key = e.inUse ? HotKeyLibrary::keyText(e.key, e.flags) : std::string();
        SetDlgItemText(dialog, kFirstHotKeyText + j, key.c_str());
        // Tab passes over a button with nothing to start; a click still chooses it.
        const HWND button = GetDlgItem(dialog, kFirstButton + j);
        const auto style = static_cast<DWORD>(GetWindowLong(button, GWL_STYLE));
        SetWindowLong(button, GWL_STYLE,
                      static_cast<LONG>(e.command.empty() ? style & ~WS_TABSTOP : style | WS_TABSTOP));
    }
}

std::string ButtonRow::status(const HostSettings& settings, const std::string& caretName) const {
    std::string s = "Row " + std::to_string(row_ + 1) + " of " + std::to_string(settings.rows.size());
    if (!caretName.empty())
        s += "   " + caretName;
    if (choosing_ == Choosing::HotKey)
        s += "   Choose the button whose hot key to set";
    else if (choosing_ == Choosing::Edit)
        s += "   Choose the button to edit";
    return s;
}

std::string buttonName(const HostSettings& settings, int row, int entry) {
    const ButtonEntry& e = entryAt(settings, row, entry);
    std::string name = !e.label.empty()     ? e.label
                       : !e.command.empty() ? e.command
                                            : "button " + std::to_string(entry + 1);
    if (name.size() > kLongestName)
        name = name.substr(0, kLongestName - 3) + "...";
    return name;
}

std::string programmedKeyNote(const HostSettings& settings, int row, int entry) {
    const int rows = static_cast<int>(settings.rows.size());
    if (row < 0 || row >= rows || entry < 0 || entry >= HK_ENTRIES)
        return {};
    const ButtonEntry& given = entryAt(settings, row, entry);
    if (!given.inUse || !given.key)
        return {};
    const std::string key = HotKeyLibrary::keyText(given.key, given.flags);
    std::string note;
    // In the trap's order an entry before the given one that covers its key comes first, and it
    // takes the key away; else the first after it whose key the given one takes.
    int otherRow = -1, otherEntry = -1;
    bool givenFires = false;
    for (int r = 0; r < rows && otherRow < 0; ++r)
        for (int j = 0; j < HK_ENTRIES && otherRow < 0; ++j) {
            const bool before = r < row || (r == row && j < entry);
            if (r == row && j == entry)
                continue;
            const ButtonEntry& other = entryAt(settings, r, j);
            if (other.inUse && (before ? coversKey(other, given) : coversKey(given, other))) {
                otherRow = r;
                otherEntry = j;
                givenFires = !before;
            }
        }
    if (otherRow >= 0) {
        const ButtonEntry& other = entryAt(settings, otherRow, otherEntry);
        const std::string otherKey = HotKeyLibrary::keyText(other.key, other.flags);
        const std::string name = buttonName(settings, otherRow, otherEntry);
        const std::string which = givenFires ? "this one fires, not " + name : name + " fires, not this one";
        note = key + (otherKey == key ? " is also on " : " overlaps " + otherKey + " on ") + name + " (row " +
               std::to_string(otherRow + 1) + "): " + which + ".";
    }
    if (!(given.flags & (HK_ALT | HK_CTRL)))
        note += (note.empty() ? "" : "   ") + std::string("Without Alt or Ctrl, ") + key +
                " fires in every field of every dialog.";
    return note;
}

}  // namespace tz::host
