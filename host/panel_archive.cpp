// A panel on an archive opened as a folder, and the caret's item lent as the list's selection.
#include <sys/stat.h>

#include "host/panel.h"

namespace tz::host {

namespace {

constexpr char kUpItem[] = "..\t<UP>";

std::string joinedDos(const std::string& dir, const std::string& name) {
    return dir + (!dir.empty() && dir.back() == '\\' ? "" : "\\") + name;
}

// What the status line says of an item: its real name, how much it packs and whether it is
// scrambled.
std::string noteOf(const ArchiveItem& item) {
    if (item.refused)
        return "refused: " + item.realName + " leaves the archive's top";
    std::string note = item.realName;
    if (!item.isDirectory)
        note += "  (packed " + std::to_string(item.packed) + " of " + std::to_string(item.size) +
                (item.encrypted ? ", scrambled)" : ")");
    return note;
}

}  // namespace

std::string Panel::archiveDosPath() const {
    return archive_ ? joinedDos(path_, archive_->dosName) : std::string();
}

std::string Panel::archiveFolderDosPath() const {
    std::string path = archiveDosPath();
    if (archive_)
        for (const auto& part : archive_->insideDos) path += "\\" + part;
    return path;
}

LRESULT Panel::indexOfHostName(std::string_view name) const {
    for (std::size_t i = 0; i < hostNames_.size(); ++i)
        if (hostNames_[i] == name && !(archive_ && archiveItems_[i] == nullptr))
            return static_cast<LRESULT>(i);
    return LB_ERR;
}

bool Panel::fillArchive() {
    OpenArchive& open = *archive_;
    const auto dir = hostDirectoryOf(path_);
    struct stat st {};
    if (!dir || ::stat((*dir / open.hostName).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        movedNote_ = archiveDosPath() + " is not there: the panel shows " + path_;
        archive_.reset();
        return false;
    }
    if (st.st_size != open.size || st.st_mtime != open.modified) {
        // Changed on the disk: read again, in the same folder where it still stands.
        ArchiveFolder again(*dir / open.hostName, open.folder.kind());
        open.folder = std::move(again);
        open.size = st.st_size;
        open.modified = st.st_mtime;
        while (!open.inside.empty() && !open.folder.itemsIn(open.inside)) {
            open.inside.pop_back();
            open.insideDos.pop_back();
        }
    }
    shown_ = *dir;
    shownPath_ = path_;
    lines_ = nullptr;
    SetDlgItemText(dialog_, pathId_, archiveFolderDosPath().c_str());
    SendDlgItemMessage(dialog_, listId_, LB_RESETCONTENT, 0, 0);
    hostNames_.clear();
    realNames_.clear();
    archiveItems_.clear();
    open.notes.clear();
    problem_ = open.folder.problem();
    const std::vector<ArchiveItem>* items = open.folder.itemsIn(open.inside);
    const std::size_t count = items ? items->size() : 0;
    hostNames_.reserve(count + 1);
    realNames_.reserve(count + 1);
    archiveItems_.reserve(count + 1);
    open.notes.reserve(count + 1);
    SendDlgItemMessage(dialog_, listId_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kUpItem));
    open.notes.emplace_back();
    archiveItems_.push_back(nullptr);
    for (std::size_t i = 0; i < count; ++i) {
        const ArchiveItem& item = (*items)[i];
        SendDlgItemMessage(dialog_, listId_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(archiveItemLine(item).c_str()));
        archiveItems_.push_back(&item);
        open.notes.push_back(noteOf(item));
    }
    // The views point into the notes, which no longer move.
    hostNames_.emplace_back();
    realNames_.emplace_back();
    for (std::size_t i = 0; i < count; ++i) {
        hostNames_.push_back((*items)[i].hostName);
        realNames_.push_back(open.notes[i + 1]);
    }
    SendDlgItemMessage(dialog_, listId_, LB_SETCARETINDEX, 0, 0);
    return true;
}

Panel::Entered Panel::openArchive(LRESULT index) {
    if (index < 0 || static_cast<std::size_t>(index) >= hostNames_.size() ||
        hostNames_[static_cast<std::size_t>(index)].empty())
        return Entered::No;
    const std::string hostName(hostNames_[static_cast<std::size_t>(index)]);
    const std::filesystem::path file = shown_ / hostName;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return Entered::No;
    const auto kind = archiveKindOf(file);
    if (!kind)
        return Entered::No;
    const std::string text = itemText(index);
    const std::string dosName = text.substr(0, text.find('\t'));
    if (joinedDos(path_, dosName).size() > kMaxDosPathLength)
        return Entered::PathTooLong;
    archive_ = std::make_unique<OpenArchive>(
        OpenArchive{ArchiveFolder(file, *kind), hostName, dosName, st.st_size, st.st_mtime, {}, {}, {}});
    fill();
    return Entered::Yes;
}

Panel::Entered Panel::enterInArchive(LRESULT index) {
    if (index < 0 || static_cast<std::size_t>(index) >= archiveItems_.size())
        return Entered::No;
    const ArchiveItem* item = archiveItems_[static_cast<std::size_t>(index)];
    OpenArchive& open = *archive_;
    if (item == nullptr) {
        // "..": one folder up, or out of the archive at its top; the caret on what was left.
        std::string left;
        if (open.inside.empty()) {
            left = open.hostName;
            archive_.reset();
        } else {
            left = open.inside.back();
            open.inside.pop_back();
            open.insideDos.pop_back();
        }
        fill();
        if (const LRESULT at = indexOfHostName(left); at >= 0)
            placeCaret(at);
        return Entered::Yes;
    }
    if (!item->isDirectory || item->refused)
        return Entered::No;
    open.inside.push_back(item->hostName);
    open.insideDos.push_back(item->dosName);
    fill();
    return Entered::Yes;
}

std::vector<std::vector<std::string>> Panel::chosenArchiveItems() const {
    std::vector<std::vector<std::string>> chosen;
    if (!archive_)
        return chosen;
    const auto pathOf = [&](const ArchiveItem& item) {
        std::vector<std::string> path = archive_->inside;
        path.push_back(item.hostName);
        return path;
    };
    const LRESULT count = SendDlgItemMessage(dialog_, listId_, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; marks_ && i < count && static_cast<std::size_t>(i) < archiveItems_.size(); ++i)
        if (const ArchiveItem* item = archiveItems_[static_cast<std::size_t>(i)];
            item && !item->refused && SendDlgItemMessage(dialog_, listId_, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
            chosen.push_back(pathOf(*item));
    if (!chosen.empty())
        return chosen;
    const LRESULT caret = SendDlgItemMessage(dialog_, listId_, marks_ ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0);
    if (caret >= 0 && static_cast<std::size_t>(caret) < archiveItems_.size())
        if (const ArchiveItem* item = archiveItems_[static_cast<std::size_t>(caret)]; item && !item->refused)
            chosen.push_back(pathOf(*item));
    return chosen;
}

const ArchiveItem* Panel::caretMember() const {
    if (!archive_)
        return nullptr;
    const LRESULT caret = SendDlgItemMessage(dialog_, listId_, marks_ ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0);
    if (caret < 0 || static_cast<std::size_t>(caret) >= archiveItems_.size())
        return nullptr;
    const ArchiveItem* item = archiveItems_[static_cast<std::size_t>(caret)];
    return item && !item->isDirectory && !item->refused ? item : nullptr;
}

std::string Panel::caretDosPath() const {
    const LRESULT caret = SendDlgItemMessage(dialog_, listId_, marks_ ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0);
    if (archive_ || caret < 0)
        return {};
    const std::string text = itemText(caret);
    return joinedDos(path_, text.substr(0, text.find('\t')));
}

std::filesystem::path Panel::caretFile() const {
    if (archive_)
        return {};
    const LRESULT caret = SendDlgItemMessage(dialog_, listId_, marks_ ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0);
    if (caret < 0 || static_cast<std::size_t>(caret) >= hostNames_.size() ||
        hostNames_[static_cast<std::size_t>(caret)].empty())
        return {};
    const std::filesystem::path file = shown_ / std::string(hostNames_[static_cast<std::size_t>(caret)]);
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? file : std::filesystem::path();
}

bool Panel::lendCaret() {
    if (!marks_ || archive_ || lent_ || SendDlgItemMessage(dialog_, listId_, LB_GETSELCOUNT, 0, 0) != 0)
        return false;
    const LRESULT caret = SendDlgItemMessage(dialog_, listId_, LB_GETCARETINDEX, 0, 0);
    if (caret < 0 || static_cast<std::size_t>(caret) >= hostNames_.size() ||
        hostNames_[static_cast<std::size_t>(caret)].empty())
        return false;
    SendDlgItemMessage(dialog_, listId_, LB_SETSEL, TRUE, MAKELPARAM(static_cast<WORD>(caret), 0));
    lent_ = std::string(hostNames_[static_cast<std::size_t>(caret)]);
    return true;
}

bool Panel::takeBackCaret() {
    if (!lent_)
        return false;
    if (const LRESULT at = indexOfHostName(*lent_); at >= 0)
        SendDlgItemMessage(dialog_, listId_, LB_SETSEL, FALSE, MAKELPARAM(static_cast<WORD>(at), 0));
    lent_.reset();
    return true;
}

}  // namespace tz::host
