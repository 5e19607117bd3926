#include "host/panel.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <set>

#include "host/panel_keys.h"

namespace tz::host {

namespace {

constexpr std::size_t kMaxItem = 127;

SharedLines linesOf(const std::filesystem::path& dir) {
    auto lines = std::make_shared<PanelLines>();
    lines->dir = dir;
    lines->listing = dosListingOf(dir);
    auto& order = lines->order;
    const std::size_t count = entryCount(*lines->listing);
    order.reserve(count);
    for (std::size_t i = 0; i < count; ++i) order.push_back(entryAt(*lines->listing, i));
    std::stable_partition(order.begin(), order.end(), [](const DosEntryView& e) { return e.isDirectory; });
    lines->facts.resize(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        struct stat st {};
        if (!order[i].isDirectory && ::stat((dir / order[i].hostName).c_str(), &st) == 0)
            lines->facts[i] = {true, st.st_size, st.st_mtime};
    }
    return lines;
}

// The name, size and date columns.
std::string itemColumns(const DosEntryView& e, const FileFacts& facts) {
    std::string item = std::string(e.dosName) + "\t";
    if (e.isDirectory) {
        item += "<DIR>";
    } else if (!facts.known) {
        item += "?\t";
    } else {
        std::tm tm{};
        localtime_r(&facts.modified, &tm);
        char date[20];
        std::strftime(date, sizeof date, "%Y-%m-%d", &tm);  // fits the panel after the name and the size
        item += std::to_string(facts.size) + "\t" + date;
    }
    return item;
}

std::string itemLine(const DosEntryView& e, const FileFacts& facts) {
    std::string item = itemColumns(e, facts);
    // The long name follows in the old character set, for a name that has an alias.
    if (e.aliased)
        item.append("\t").append(e.longName);
    if (item.size() > kMaxItem)
        item.resize(kMaxItem);
    return item;
}

// Why a directory whose listing came back empty has nothing to show: "" when it is empty indeed
// (or gained a name meanwhile), else the reason it cannot be read.
std::string unreadable(const std::filesystem::path& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return std::strerror(errno);
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(d);
        if (!e) {
            error = errno;
            break;
        }
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            break;
    }
    ::closedir(d);
    return error != 0 ? std::strerror(error) : std::string();
}

std::string nameOf(const std::string& item) {
    return item.substr(0, item.find('\t'));
}

// "D:\A\B" -> "D:\A", "D:\A" -> "D:\".
std::string parentPath(const std::string& dosPath) {
    const auto slash = dosPath.find_last_of('\\');
    return slash == std::string::npos || slash <= 2 ? dosPath.substr(0, 3) : dosPath.substr(0, slash);
}

}  // namespace

void Panel::followDirectory() {
    std::error_code ec;
    if (shown_.empty() || path_ != shownPath_ || path_.empty() || !std::filesystem::is_directory(shown_, ec))
        return;
    if (const auto named = hostDirectoryOf(path_); named && *named == shown_)
        return;
    if (auto now = dosPathOf(shown_, path_[0]); now && *now != path_) {
        path_ = shownPath_ = *now;
        SetDlgItemText(dialog_, pathId_, path_.c_str());
    }
}

SharedLines Panel::fill(SharedLines other) {
    if (archive_ && fillArchive())
        return nullptr;
    followDirectory();
    SetDlgItemText(dialog_, pathId_, path_.c_str());
    SendDlgItemMessage(dialog_, listId_, LB_RESETCONTENT, 0, 0);
    hostNames_.clear();
    realNames_.clear();
    problem_.clear();
    auto dir = hostDirectoryOf(path_);
    const auto isDirectory = [](const std::optional<std::filesystem::path>& d) {
        std::error_code ec;
        return d && std::filesystem::is_directory(*d, ec);
    };
    if (!isDirectory(dir) && path_.size() > 3) {
        // Gone (or never there): the nearest directory above it that is, so that what starts
        // from the panel starts in a real directory.
        std::string up = path_;
        std::optional<std::filesystem::path> above;
        do {
            up = parentPath(up);
            above = hostDirectoryOf(up);
        } while (up.size() > 3 && !isDirectory(above));
        if (isDirectory(above)) {
            movedNote_ = path_ + " is not there: the panel shows " + up;
            path_ = up;
            dir = std::move(above);
            SetDlgItemText(dialog_, pathId_, path_.c_str());
        }
    }
    shown_ = dir ? *dir : std::filesystem::path();
    shownPath_ = path_;
    lines_ = nullptr;
    if (!dir)
        return nullptr;
    if (path_.size() > 3) {
        SendDlgItemMessage(dialog_, listId_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("..\t<UP>"));
        hostNames_.emplace_back();
        realNames_.emplace_back();
    }
    lines_ = other && other->dir == *dir ? std::move(other) : linesOf(*dir);
    hostNames_.reserve(hostNames_.size() + lines_->order.size());
    realNames_.reserve(realNames_.size() + lines_->order.size());
    for (std::size_t i = 0; i < lines_->order.size(); ++i) {
        const DosEntryView& e = lines_->order[i];
        if (e.hidden && !showHidden_)
            continue;
        const LRESULT at = SendDlgItemMessage(dialog_, listId_, LB_ADDSTRING, 0,
                                              reinterpret_cast<LPARAM>(itemLine(e, lines_->facts[i]).c_str()));
        // On the screen the real name is whole, in its own characters.
        if (e.aliased)
            SendDlgItemMessage(
                dialog_, listId_, kListSetShownText, static_cast<WPARAM>(at),
                reinterpret_cast<LPARAM>(
                    (hostNameOfText(itemColumns(e, lines_->facts[i])) + "\t" + shownHostName(e.hostName)).c_str()));
        hostNames_.push_back(e.hostName);
        realNames_.push_back(e.longName);
    }
    if (lines_->order.empty())
        if (const std::string why = unreadable(*dir); !why.empty())
            problem_ = "cannot read " + path_ + ": " + why;
    // The caret starts on the first item, so that Down goes to the second one.
    SendDlgItemMessage(dialog_, listId_, LB_SETCARETINDEX, 0, 0);
    return lines_;
}

std::string Panel::itemText(LRESULT index) const {
    const LRESULT length = SendDlgItemMessage(dialog_, listId_, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendDlgItemMessage(dialog_, listId_, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::strlen(text.c_str()));
    return text;
}

SharedLines Panel::refresh(SharedLines other) {
    const LRESULT count = SendDlgItemMessage(dialog_, listId_, LB_GETCOUNT, 0, 0);
    const LRESULT caret = SendDlgItemMessage(dialog_, listId_, LB_GETCURSEL, 0, 0);
    const LRESULT top = SendDlgItemMessage(dialog_, listId_, LB_GETTOPINDEX, 0, 0);
    // By host name: the listing these views point into goes with the fill.
    std::optional<std::string> caretFile;
    std::set<std::string, std::less<>> marked;
    for (LRESULT i = 0; i < count && static_cast<std::size_t>(i) < hostNames_.size(); ++i) {
        const std::string_view name = hostNames_[static_cast<std::size_t>(i)];
        if (i == caret)
            caretFile = std::string(name);
        if (marks_ && SendDlgItemMessage(dialog_, listId_, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
            marked.emplace(name);
    }
    auto lines = fill(std::move(other));
    const LRESULT now = SendDlgItemMessage(dialog_, listId_, LB_GETCOUNT, 0, 0);
    LRESULT newCaret = LB_ERR;
    for (LRESULT i = 0; i < now && static_cast<std::size_t>(i) < hostNames_.size(); ++i) {
        const std::string_view name = hostNames_[static_cast<std::size_t>(i)];
        if (marked.count(name) != 0)
            SendDlgItemMessage(dialog_, listId_, LB_SETSEL, TRUE, MAKELPARAM(static_cast<WORD>(i), 0));
        if (caretFile && name == *caretFile)
            newCaret = i;
    }
    if (now <= 0)
        return lines;
    if (caret >= 0 && newCaret < 0)
        newCaret = std::min(caret, now - 1);  // its file went: the caret stays at its place
    SendDlgItemMessage(dialog_, listId_, LB_SETTOPINDEX, static_cast<WPARAM>(std::clamp<LRESULT>(top, 0, now - 1)), 0);
    if (newCaret >= 0)
        placeCaret(newCaret);
    return lines;
}

void Panel::placeCaret(LRESULT index) {
    if (!marks_) {
        SendDlgItemMessage(dialog_, listId_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        return;
    }
    // A list of several selections moves its caret only by selecting: the item is selected
    // from the one before it, and its mark set back as it was.
    const std::string text = itemText(index);
    const bool wasMarked = SendDlgItemMessage(dialog_, listId_, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0;
    SendDlgItemMessage(dialog_, listId_, LB_SELECTSTRING, static_cast<WPARAM>(index - 1),
                       reinterpret_cast<LPARAM>(text.c_str()));
    if (!wasMarked)
        SendDlgItemMessage(dialog_, listId_, LB_SETSEL, FALSE, MAKELPARAM(static_cast<WORD>(index), 0));
}

std::string Panel::caretName() const {
    const LRESULT i = SendDlgItemMessage(dialog_, listId_, LB_GETCARETINDEX, 0, 0);
    return i >= 0 && static_cast<std::size_t>(i) < realNames_.size()
               ? std::string(realNames_[static_cast<std::size_t>(i)])
               : std::string();
}

std::vector<std::string> Panel::chosenNames() const {
    std::vector<std::string> names;
    const LRESULT count = SendDlgItemMessage(dialog_, listId_, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; marks_ && i < count && static_cast<std::size_t>(i) < hostNames_.size(); ++i)
        if (!hostNames_[static_cast<std::size_t>(i)].empty() &&
            SendDlgItemMessage(dialog_, listId_, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
            names.emplace_back(hostNames_[static_cast<std::size_t>(i)]);
    if (!names.empty())
        return names;
    const LRESULT caret = SendDlgItemMessage(dialog_, listId_, LB_GETCARETINDEX, 0, 0);
    if (caret >= 0 && static_cast<std::size_t>(caret) < hostNames_.size() &&
        !hostNames_[static_cast<std::size_t>(caret)].empty())
        names.emplace_back(hostNames_[static_cast<std::size_t>(caret)]);
    return names;
}

void Panel::caretTo(std::string_view hostName) {
    for (std::size_t i = 0; i < hostNames_.size(); ++i)
        if (!hostName.empty() && hostNames_[i] == hostName) {
            placeCaret(static_cast<LRESULT>(i));
            return;
        }
}

bool Panel::caretToPrefix(std::string_view prefix, bool past) {
    std::vector<std::string> dosNames;
    dosNames.reserve(hostNames_.size());
    for (std::size_t i = 0; i < hostNames_.size(); ++i)
        dosNames.push_back(hostNames_[i].empty() ? std::string() : nameOf(itemText(static_cast<LRESULT>(i))));
    std::vector<ItemNames> items;
    items.reserve(dosNames.size());
    for (std::size_t i = 0; i < dosNames.size(); ++i) items.push_back({dosNames[i], realNames_[i]});
    const LRESULT caret = SendDlgItemMessage(dialog_, listId_, LB_GETCARETINDEX, 0, 0);
    const int found = findByPrefix(items, static_cast<int>(std::max<LRESULT>(caret, 0)) + (past ? 1 : 0), prefix);
    if (found < 0)
        return false;
    placeCaret(found);
    return true;
}

Panel::Entered Panel::enterCaretItem() {
    const LRESULT index = SendDlgItemMessage(dialog_, listId_, LB_GETCURSEL, 0, 0);
    if (index < 0)
        return Entered::No;
    if (archive_)
        return enterInArchive(index);
    char item[256] = {0};
    if (SendDlgItemMessage(dialog_, listId_, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0) >=
        static_cast<LRESULT>(sizeof item))
        return Entered::No;
    SendDlgItemMessage(dialog_, listId_, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item));
    const std::string text = item;
    const std::string name = nameOf(text);
    if (text.find("\t<DIR>") == std::string::npos && name != "..")
        return openArchive(index);
    std::string next;
    if (name == "..") {
        next = parentPath(path_);
    } else {
        next = path_ + (path_.back() == '\\' ? "" : "\\") + name;
    }
    if (next.size() > kMaxDosPathLength)
        return Entered::PathTooLong;
    const std::string left = name == ".." ? shown_.filename().string() : std::string();
    path_ = next;
    fill();
    if (!left.empty())
        caretTo(left);  // on the folder just left
    return Entered::Yes;
}

}  // namespace tz::host
