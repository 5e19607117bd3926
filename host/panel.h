// One of the host's two panels: a DOS path over a list of its directory's items (name, size,
// date, and the real name of one shown under its alias), kept in step with the disk.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tzhost.h"

namespace tz::host {

// The size and the date of a file, from one look at it.
struct FileFacts {
    bool known = false;
    off_t size = 0;
    std::time_t modified = 0;
};

// What a panel on a directory shows below its "..", looked at once for both panels on it.
struct PanelLines {
    std::filesystem::path dir;
    std::shared_ptr<const DosListing> listing;   // holds the entries' texts
    std::vector<DosEntryView> order;             // directories first
    std::vector<FileFacts> facts;                // of each file, by its place in order
};
using SharedLines = std::shared_ptr<const PanelLines>;

class Panel {
public:
    // The ids of the panel's path line and list; `marks` for a list of several selections.
    Panel(int pathId, int listId, bool marks) : pathId_(pathId), listId_(listId), marks_(marks) {}

    void attach(HWND dialog) { dialog_ = dialog; }
    int listId() const { return listId_; }

    const std::string& path() const { return path_; }
    // The path names the directory shown as the DOS names on its way are now (an alias may have
    // moved to another directory).
    void followDirectory();
    void setPath(std::string dosPath) { path_ = std::move(dosPath); }
    // Whether the items with the hidden attribute are listed (from the next listing on).
    void showHidden(bool shown) { showHidden_ = shown; }
    // The host directory the panel lists; empty when its path names none. When the directory goes
    // from its path, the next listing moves the panel to the nearest directory above it.
    const std::filesystem::path& shownDirectory() const { return shown_; }
    // What the last listings said of a move up ("D:\X is not there: the panel shows D:\"), once.
    std::string takeMovedNote() { return std::exchange(movedNote_, {}); }
    // Why the panel shows nothing of its directory ("cannot read D:\X: Permission denied"); ""
    // when it was read.
    const std::string& problem() const { return problem_; }

    // Lists the panel's directory; `other`, what the other panel shows, is taken when it is the
    // same directory. Returns what the panel shows.
    SharedLines fill(SharedLines other = nullptr);
    // Lists it again as it is on the disk; the caret and the marks stay on the host files that
    // are still there, whatever their DOS names are now, the view where it was.
    SharedLines refresh(SharedLines other = nullptr);

    // The full host name of the item under the caret ("" for ".." or none).
    std::string caretName() const;

    // The host names of the marked items, or with none marked the caret's; ".." is none.
    std::vector<std::string> chosenNames() const;
    // The caret onto the item of this host name, when it is listed.
    void caretTo(std::string_view hostName);

    // Type-ahead: the caret onto the first item from the caret on (`past`: from the one after
    // it), wrapping, whose DOS name or real name begins with `prefix`; false when none does.
    bool caretToPrefix(std::string_view prefix, bool past);

    enum class Entered { No, Yes, PathTooLong };
    // Enter on the caret's item: a directory becomes the panel's path, ".." goes one up, and the
    // panel lists it; anything else is left alone, as is a path that would grow too long.
    Entered enterCaretItem();

private:
    std::string itemText(LRESULT index) const;
    void placeCaret(LRESULT index);

    int pathId_;
    int listId_;
    bool marks_;
    bool showHidden_ = false;
    HWND dialog_ = 0;
    std::string path_;                    // a DOS path
    std::filesystem::path shown_;
    std::string shownPath_;               // the path shown_ was found for
    std::string problem_;
    std::string movedNote_;
    SharedLines lines_;                        // what the panel shows
    // Of each item, by index, in lines_ ("" for ".."): its host name, which a refresh follows
    // (aliases may shift when names come and go), and that name in the character set.
    std::vector<std::string_view> hostNames_;
    std::vector<std::string_view> realNames_;
};

}  // namespace tz::host
