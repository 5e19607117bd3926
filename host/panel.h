// One of the host's two panels: a DOS path over a list of its directory's items (name, size,
// date, and the real name of one shown under its alias), kept in step with the disk.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/archive_folder.h"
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
    std::shared_ptr<const DosListing> listing;  // holds the entries' texts
    std::vector<DosEntryView> order;            // directories first
    std::vector<FileFacts> facts;               // of each file, by its place in order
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
    void setPath(std::string dosPath) {
        path_ = std::move(dosPath);
        archive_.reset();
    }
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
    // Enter on the caret's item: a directory becomes the panel's path, ".." goes one up, an
    // archive (known by its content) opens as a folder, and the panel lists it; anything else is
    // left alone, as is a path that would grow too long.
    Entered enterCaretItem();

    // The archive open in the panel, or null.
    const ArchiveFolder* archive() const { return archive_ ? &archive_->folder : nullptr; }
    // The DOS path of the archive open ("D:\SRC\GAME.ZIP").
    std::string archiveDosPath() const;
    // The DOS path of the folder shown in it, as the path line shows it.
    std::string archiveFolderDosPath() const;
    // The items chosen in the archive: the marked ones, else the caret's (never ".." or a refused
    // one); each as its path of host names from the archive's top.
    std::vector<std::vector<std::string>> chosenArchiveItems() const;
    // The file under the caret in an archive; null for "..", a folder or a refused member.
    const ArchiveItem* caretMember() const;
    // The DOS path of the item under the caret of a directory's listing.
    std::string caretDosPath() const;
    // The host file under the caret of a directory's listing; empty for "..", a directory or none.
    std::filesystem::path caretFile() const;

    // With nothing marked, the item under the caret (never "..") is selected in the list, for a
    // reader of the list's selection; true when it was. takeBackCaret() takes it back.
    bool lendCaret();
    bool takeBackCaret();

private:
    std::string itemText(LRESULT index) const;
    void placeCaret(LRESULT index);

    struct OpenArchive {
        ArchiveFolder folder;
        std::string hostName;  // the archive's name in its directory
        std::string dosName;
        off_t size = 0;  // as last read, to see a change
        std::time_t modified = 0;
        std::vector<std::string> inside;     // the folder shown, host names
        std::vector<std::string> insideDos;  // the same, DOS names
        std::vector<std::string> notes;      // for the status line, by list index
    };
    // Lists the open archive's folder; false when the archive is gone from its directory.
    bool fillArchive();
    Entered openArchive(LRESULT index);
    Entered enterInArchive(LRESULT index);
    LRESULT indexOfHostName(std::string_view name) const;

    int pathId_;
    int listId_;
    bool marks_;
    bool showHidden_ = false;
    HWND dialog_ = 0;
    std::string path_;  // a DOS path
    std::filesystem::path shown_;
    std::string shownPath_;  // the path shown_ was found for
    std::string problem_;
    std::string movedNote_;
    SharedLines lines_;  // what the panel shows
    // Of each item, by index, in lines_ ("" for ".."): its host name, which a refresh follows
    // (aliases may shift when names come and go), and that name in the character set.
    std::vector<std::string_view> hostNames_;
    std::vector<std::string_view> realNames_;
    std::unique_ptr<OpenArchive> archive_;
    std::vector<const ArchiveItem*> archiveItems_;  // by index, in an archive (null for "..")
    std::optional<std::string> lent_;               // the host name of the item lent its selection
};

}  // namespace tz::host
