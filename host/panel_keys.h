// The panels' keys beside the file work: Alt+. shows or hides the hidden files, Ctrl+G goes to a
// path typed for the panel, typed letters move the caret to a name (type-ahead), and Tab passes
// over the buttons that have no command.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "host/settings.h"
#include "tzwin.h"

namespace tz::host {

// Whether a hot key in force takes this key with these modifiers held: the trap fires it when
// the key is let go, so the host leaves its press alone (a hot key on F5 wins over the copy).
bool isHotKey(const HostSettings& settings, WORD key, bool alt, bool shift, bool ctrl);

// The panels' keys as the key bar names them, the longest text that fits in `width` cells.
std::string keyBarText(int width);

// Alt+.: the hidden files shown or hidden in both panels.
bool isShowHiddenKey(const MSG& msg);
// Ctrl+G: a path typed for the panel with the focus.
bool isGoToKey(const MSG& msg);
// A key that moves in a list or leaves it, which ends a name being typed.
bool endsTypeAhead(const MSG& msg);
// The character a message types into a panel for type-ahead, or 0 (Space marks, it types nothing).
char typeAheadCharacter(const MSG& msg);

// The letters typed in a row: quickly one after the other they make one prefix; after a pause
// the next letter starts a new one.
class TypeAhead {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kPause{1000};

    // The prefix with `c` typed at `now`.
    const std::string& type(char c, Clock::time_point now);
    // The prefix is one letter: the search starts past the caret, so that the same letter again
    // goes on to the next name.
    bool fresh() const { return prefix_.size() == 1; }
    void clear() { prefix_.clear(); }

private:
    std::string prefix_;
    Clock::time_point last_{};
};

// The names an item is found by: its DOS name and its real name, both in the character set.
struct ItemNames {
    std::string_view dosName;
    std::string_view realName;
};

// The first item from `from` on, wrapping, one of whose names begins with `prefix` without
// regard to case; -1 when none does.
int findByPrefix(const std::vector<ItemNames>& items, int from, std::string_view prefix);

// Where a path typed for a panel leads: a DOS path ("D:\WORK", "\WORK" on the panel's drive,
// "SUB" or ".." from the panel's path) or a host path ("/home/me/work", "~/work"). A file's path
// leads to its folder, the caret on it.
struct GoToPlace {
    std::string dosPath;   // the folder's, as the DOS view names it
    std::string hostName;  // of the file to put the caret on ("" for none)
    std::string problem;   // why it leads nowhere ("" when it leads somewhere)
};
GoToPlace goToPlace(std::string_view typed, std::string_view panelPath);

}  // namespace tz::host
