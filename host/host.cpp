#include "host/host.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>
#include <vector>

#include "host/settings.h"
#include "host/shown_command.h"
#include "tzhost.h"
#include "tzhotkey.h"

namespace tz::host {

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr UINT kDiskChanged = WM_USER + 0x100;   // a shown directory changed, or a program ended
constexpr WORD kRefreshKey = 'R';                // with Ctrl

// Client area 78 by 23 cells: a cell is 4 dialog units across and 8 down.
constexpr short cx(int cells) { return static_cast<short>(cells * 4); }
constexpr short cy(int cells) { return static_cast<short>(cells * 8); }

std::vector<DialogItemTemplate> makeItems() {
    std::vector<DialogItemTemplate> items = {
        {kSourcePath, "STATIC", "", cx(0), cy(0), cx(38), cy(1), kChild | SS_LEFT},
        {kDestinationPath, "STATIC", "", cx(40), cy(0), cx(38), cy(1), kChild | SS_LEFT},
        {kSourceList, "LISTBOX", "", cx(0), cy(1), cx(39), cy(16),
         kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_MULTIPLESEL | LBS_USETABSTOPS},
        {kDestinationList, "LISTBOX", "", cx(39), cy(1), cx(39), cy(16),
         kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_USETABSTOPS},
        {kStatus, "STATIC", "", cx(0), cy(17), cx(78), cy(1), kChild | SS_LEFT},
        {kPreviousRow, "BUTTON", "&< Row", cx(0), cy(18), cx(10), cy(1), kChild | BS_PUSHBUTTON | WS_TABSTOP},
        {kNextRow, "BUTTON", "Row &>", cx(11), cy(18), cx(10), cy(1), kChild | BS_PUSHBUTTON | WS_TABSTOP},
        {kSetHotKey, "BUTTON", "Set &Hot Key", cx(22), cy(18), cx(15), cy(1), kChild | BS_PUSHBUTTON | WS_TABSTOP},
        {kSwap, "BUTTON", "S&wap", cx(38), cy(18), cx(10), cy(1), kChild | BS_PUSHBUTTON | WS_TABSTOP},
        {kQuit, "BUTTON", "&Quit", cx(68), cy(18), cx(10), cy(1), kChild | BS_PUSHBUTTON | WS_TABSTOP},
    };
    for (int j = 0; j < kEntriesPerRow; ++j) {
        int col = (j % 6) * 13, row = 19 + (j / 6) * 2;
        items.push_back({static_cast<WORD>(kFirstButton + j), "BUTTON", "", cx(col), cy(row), cx(13), cy(1),
                         kChild | BS_PUSHBUTTON | WS_TABSTOP});
        items.push_back({static_cast<WORD>(kFirstHotKeyText + j), "STATIC", "", cx(col), cy(row + 1), cx(13), cy(1),
                         kChild | SS_CENTER});
    }
    return items;
}

const std::vector<DialogItemTemplate>& items() {
    static const std::vector<DialogItemTemplate> all = makeItems();
    return all;
}

const std::array<DialogTemplate, 1>& dialogs() {
    static const std::array<DialogTemplate, 1> d = {DialogTemplate{
        "TAZLE", "Tazle", 0, 0, cx(78), cy(23), WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_MAXIMIZE, nullptr, 0,
        items().data(), items().size()}};
    return d;
}

// The smallest client area the host lays out in; a smaller screen shows part of it.
constexpr int kMinClientWidth = 60;
constexpr int kMinClientHeight = 10;
constexpr int kBottomRows = 6;   // the status line, the row of tools, two rows of buttons with their keys

void place(HWND dlg, int id, int x, int y, int w, int h) { MoveWindow(GetDlgItem(dlg, id), x, y, w, h, TRUE); }

// The columns of a panel's items, in cells from the name: the name (8.3), the size, the date, and
// for a name shown under its alias the real name, where the panel has room for a useful part of it.
constexpr int kSizeColumn = 13;
constexpr int kDateColumn = 24;
constexpr int kRealNameColumn = 35;
constexpr int kRealNameRoom = 12;
constexpr int kOutOfSight = 1000;

void setColumns(HWND dlg, int list, int width) {
    const int textWidth = width - 2;   // the mark in front, the scroll bar behind
    const int realName = textWidth >= kRealNameColumn + kRealNameRoom ? kRealNameColumn : kOutOfSight;
    const int stops[] = {cx(kSizeColumn), cx(kDateColumn), cx(realName)};
    SendDlgItemMessage(dlg, list, LB_SETTABSTOPS, std::size(stops), reinterpret_cast<LPARAM>(stops));
}

// Panels and buttons over the whole client area of width by height cells.
void layOut(HWND dlg, int width, int height) {
    if (width < kMinClientWidth || height < kMinClientHeight) {
        width = std::max(width, kMinClientWidth);
        height = std::max(height, kMinClientHeight);
        MoveWindow(dlg, 0, 0, width + 2, height + 2, TRUE);
    }
    const int half = width / 2;
    const int listHeight = height - 1 - kBottomRows;
    place(dlg, kSourcePath, 0, 0, half - 1, 1);
    place(dlg, kDestinationPath, half + 1, 0, width - half - 1, 1);
    place(dlg, kSourceList, 0, 1, half, listHeight);
    place(dlg, kDestinationList, half, 1, width - half, listHeight);
    const int statusRow = height - kBottomRows;
    place(dlg, kStatus, 0, statusRow, width, 1);
    place(dlg, kPreviousRow, 0, statusRow + 1, 10, 1);
    place(dlg, kNextRow, 11, statusRow + 1, 10, 1);
    place(dlg, kSetHotKey, 22, statusRow + 1, 15, 1);
    place(dlg, kSwap, 38, statusRow + 1, 10, 1);
    place(dlg, kQuit, width - 10, statusRow + 1, 10, 1);
    constexpr int kPerLine = kEntriesPerRow / 2;
    for (int j = 0; j < kEntriesPerRow; ++j) {
        const int k = j % kPerLine, row = statusRow + 2 + (j / kPerLine) * 2;
        const int col = k * width / kPerLine, next = (k + 1) * width / kPerLine;
        place(dlg, kFirstButton + j, col, row, next - col, 1);
        place(dlg, kFirstHotKeyText + j, col, row + 1, next - col, 1);
    }
    setColumns(dlg, kSourceList, half);
    setColumns(dlg, kDestinationList, width - half);
}

HostConfig gConfig;

// A hot key as the hot key library's dialog names it ("Ctl F7"), with the key names of the
// library's own string table, so that the button row and the dialog spell keys alike.
std::string hotKeyText(WORD key, WORD flags) {
    constexpr int kFirstNamedKeyId = 536;    // keys 1 to 47
    constexpr int kFirstKeypadKeyId = 487;   // keys 96 to 144
    std::string name;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
        name = std::string(1, static_cast<char>(key));
    } else if ((key >= 1 && key <= 47) || (key >= 96 && key <= 144)) {
        char buffer[80] = {0};
        LoadString(GetModuleHandle("TZHOTKEY"), key + (key <= 47 ? kFirstNamedKeyId : kFirstKeypadKeyId), buffer,
                   sizeof buffer);
        name = buffer;
    } else {
        return "None";
    }
    std::string text;
    if (flags & HK_ALT)
        text += "Alt ";
    if (flags & HK_CTRL)
        text += "Ctl ";
    if (flags & HK_SHIFT)
        text += "Shift ";
    return text + name;
}

// Everything the host holds while it runs.
class Host {
public:
    // The size and the date of a file, from one look at it.
    struct FileFacts {
        bool known = false;
        off_t size = 0;
        std::time_t modified = 0;
    };

    // What a panel on a directory shows below its "..", looked at once for both panels.
    struct PanelLines {
        std::filesystem::path dir;
        std::shared_ptr<const DosListing> listing;   // holds the entries' texts
        std::vector<DosEntryView> order;             // directories first
        std::vector<FileFacts> facts;                       // of each file, by its place in order
    };

    HINSTANCE instance = 0;
    HWND dialog = 0;
    HostSettings settings;
    int row = 0;
    bool setMode = false;
    std::string paths[2];     // source and destination, DOS paths
    std::filesystem::path shown[2];   // the host directories the panels list
    std::shared_ptr<const PanelLines> lines[2];      // what the panels show
    std::vector<std::string_view> realNames[2];   // the host's name of each item of a panel, by index
    int lastPanel = 0;                       // the panel whose caret item the status line names
    std::string srcHead, srcTail, dstHead, dstTail;   // handed to TZLAPP; stay until the next start
    HGLOBAL matrix = 0;
    bool hotKeysOn = false;
    std::string lastError;
    std::string notSaved;     // why the settings file is left alone: it could not be read

    using SetPathsFn = WORD (*)(LPCSTR, LPCSTR, LPCSTR, LPCSTR);
    using HotKeyInFn = HINSTANCE (*)(HWND, HINSTANCE, HGLOBAL, SHORT);
    using HotKeyOutFn = int (*)();
    using MakeHookFn = int (*)(HWND, SHORT);
    using RemoveHookFn = int (*)();
    using DoSetHKFn = int (*)(HWND, WORD, WORD, HGLOBAL, SHORT);
    SetPathsFn setPaths = nullptr;
    HotKeyInFn hotKeyIn = nullptr;
    HotKeyOutFn hotKeyOut = nullptr;
    MakeHookFn makeHook = nullptr;
    RemoveHookFn removeHook = nullptr;
    DoSetHKFn doSetHK = nullptr;

    SHORT rowCount() const { return static_cast<SHORT>(settings.rows.size()); }

    void linkLibraries() {
        HMODULE app = GetModuleHandle("TZLAPP");
        HMODULE hk = GetModuleHandle("TZHOTKEY");
        setPaths = reinterpret_cast<SetPathsFn>(GetProcAddress(app, "SETTAZLEPATHS"));
        hotKeyIn = reinterpret_cast<HotKeyInFn>(GetProcAddress(hk, "TZHOTKEYIN"));
        hotKeyOut = reinterpret_cast<HotKeyOutFn>(GetProcAddress(hk, "TZHOTKEYOUT"));
        makeHook = reinterpret_cast<MakeHookFn>(GetProcAddress(hk, "MAKEHOTKEYHOOK"));
        removeHook = reinterpret_cast<RemoveHookFn>(GetProcAddress(hk, "REMOVEHOTKEYHOOK"));
        doSetHK = reinterpret_cast<DoSetHKFn>(GetProcAddress(hk, "DOSETHK"));
    }

    void writeMatrix() {
        DWORD bytes = static_cast<DWORD>(settings.rows.size() * HK_ROWBYTES);
        if (!matrix)
            matrix = GlobalAlloc(GHND, bytes);
        auto* p = static_cast<BYTE*>(GlobalLock(matrix));
        if (!p)
            return;
        for (std::size_t r = 0; r < settings.rows.size(); ++r)
            for (std::size_t j = 0; j < kEntriesPerRow; ++j) {
                const ButtonEntry& e = settings.rows[r][j];
                BYTE* at = p + r * HK_ROWBYTES + j * HK_ENTRYBYTES;
                WORD words[3] = {static_cast<WORD>(e.inUse ? 1 : 0), e.key, e.flags};
                for (int k = 0; k < 3; ++k) {
                    at[2 * k] = LOBYTE(words[k]);
                    at[2 * k + 1] = static_cast<BYTE>(words[k] >> 8);
                }
            }
        GlobalUnlock(matrix);
    }

    void readMatrix() {
        auto* p = static_cast<const BYTE*>(GlobalLock(matrix));
        if (!p)
            return;
        for (std::size_t r = 0; r < settings.rows.size(); ++r)
            for (std::size_t j = 0; j < kEntriesPerRow; ++j) {
                const BYTE* at = p + r * HK_ROWBYTES + j * HK_ENTRYBYTES;
                ButtonEntry& e = settings.rows[r][j];
                e.key = static_cast<WORD>(at[2] | (at[3] << 8));
                e.flags = static_cast<WORD>(at[4] | (at[5] << 8));
            }
        GlobalUnlock(matrix);
    }

    void save() {
        std::string error;
        if (!notSaved.empty())
            lastError = "Not saved: " + notSaved;
        else if (!gConfig.settingsFile.empty() && !saveSettings(gConfig.settingsFile, settings, &error))
            lastError = error;
    }

    void status(const std::string& text) { SetDlgItemText(dialog, kStatus, text.c_str()); }

    void showRow() {
        for (int j = 0; j < kEntriesPerRow; ++j) {
            const ButtonEntry& e = settings.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(j)];
            std::string label = e.label.empty() ? (e.command.empty() ? "-" : e.command) : e.label;
            SetDlgItemText(dialog, kFirstButton + j, label.c_str());
            std::string key = e.inUse ? hotKeyText(e.key, e.flags) : std::string();
            SetDlgItemText(dialog, kFirstHotKeyText + j, key.c_str());
        }
        std::string s = "Row " + std::to_string(row + 1) + " of " + std::to_string(settings.rows.size());
        if (const std::string name = caretName(); !name.empty())
            s += "   " + name;
        if (setMode)
            s += "   Choose the button whose hot key to set";
        if (!lastError.empty())
            s += "   " + lastError;
        status(s);
    }

    static int listOf(int side) { return side == 0 ? kSourceList : kDestinationList; }

    // The full host name of the item under the caret of the panel last moved in.
    std::string caretName() const {
        const LRESULT i = SendDlgItemMessage(dialog, listOf(lastPanel), LB_GETCARETINDEX, 0, 0);
        const auto& names = realNames[lastPanel];
        return i >= 0 && static_cast<std::size_t>(i) < names.size() ? std::string(names[static_cast<std::size_t>(i)])
                                                                      : std::string();
    }

    static std::shared_ptr<const PanelLines> linesOf(const std::filesystem::path& dir) {
        auto lines = std::make_shared<PanelLines>();
        lines->dir = dir;
        lines->listing = dosListingOf(dir);
        auto& order = lines->order;
        const std::size_t count = entryCount(*lines->listing);
        order.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            order.push_back(entryAt(*lines->listing, i));
        std::stable_partition(order.begin(), order.end(), [](const DosEntryView& e) { return e.isDirectory; });
        lines->facts.resize(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            struct stat st {};
            if (!order[i].isDirectory && ::stat((dir / order[i].hostName).c_str(), &st) == 0)
                lines->facts[i] = {true, st.st_size, st.st_mtime};
        }
        return lines;
    }

    static std::string itemText(const DosEntryView& e, const FileFacts& facts) {
        std::string item = std::string(e.dosName) + "\t";
        if (e.isDirectory) {
            item += "<DIR>";
        } else if (!facts.known) {
            item += "?\t";
        } else {
            std::tm tm{};
            localtime_r(&facts.modified, &tm);
            char date[20];
            std::strftime(date, sizeof date, "%Y-%m-%d", &tm);   // fits the panel after the name and the size
            item += std::to_string(facts.size) + "\t" + date;
        }
        // The long name follows in the old character set, for a name that has an alias.
        if (e.aliased)
            item.append("\t").append(e.longName);
        if (item.size() > 127)
            item.resize(127);
        return item;
    }

    // Shows the panel's directory; `other`, what the other panel shows, is taken when it is the same
    // directory. Returns what the panel shows.
    std::shared_ptr<const PanelLines> fillPanel(int side, std::shared_ptr<const PanelLines> other = nullptr) {
        int list = side == 0 ? kSourceList : kDestinationList;
        SetDlgItemText(dialog, side == 0 ? kSourcePath : kDestinationPath, paths[side].c_str());
        SendDlgItemMessage(dialog, list, LB_RESETCONTENT, 0, 0);
        auto& names = realNames[side];
        names.clear();
        auto dir = hostDirectoryOf(paths[side]);
        shown[side] = dir ? *dir : std::filesystem::path();
        watchShown();
        lines[side] = nullptr;
        if (!dir)
            return nullptr;
        if (paths[side].size() > 3) {
            SendDlgItemMessage(dialog, list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("..\t<UP>"));
            names.emplace_back();
        }
        lines[side] = other && other->dir == *dir ? std::move(other) : linesOf(*dir);
        const PanelLines& shownLines = *lines[side];
        names.reserve(names.size() + shownLines.order.size());
        for (std::size_t i = 0; i < shownLines.order.size(); ++i) {
            const DosEntryView& e = shownLines.order[i];
            SendDlgItemMessage(dialog, list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(itemText(e, shownLines.facts[i]).c_str()));
            names.push_back(e.longName);
        }
        // The caret starts on the first item, so that Down goes to the second one.
        SendDlgItemMessage(dialog, list, LB_SETCARETINDEX, 0, 0);
        return lines[side];
    }

    // The runtime tells the dialog when what the panels show may have changed.
    void watchShown() {
        std::vector<std::filesystem::path> dirs;
        for (const auto& dir : shown)
            if (!dir.empty())
                dirs.push_back(dir);
        watchDirectories(dialog, kDiskChanged, dirs);
    }

    static std::string nameOf(const std::string& item) { return item.substr(0, item.find('\t')); }

    std::string itemText(int list, LRESULT index) const {
        const LRESULT length = SendDlgItemMessage(dialog, list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
        if (length < 0)
            return {};
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        SendDlgItemMessage(dialog, list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
        text.resize(std::strlen(text.c_str()));
        return text;
    }

    // Lists the panel's directory again as it is on the disk; the caret and the marks stay on the
    // files that are still there, the view where it was.
    std::shared_ptr<const PanelLines> refreshPanel(int side, std::shared_ptr<const PanelLines> other = nullptr) {
        const int list = side == 0 ? kSourceList : kDestinationList;
        const bool marks = side == 0;   // the source list has several selections
        const LRESULT count = SendDlgItemMessage(dialog, list, LB_GETCOUNT, 0, 0);
        const LRESULT caret = SendDlgItemMessage(dialog, list, LB_GETCURSEL, 0, 0);
        const LRESULT top = SendDlgItemMessage(dialog, list, LB_GETTOPINDEX, 0, 0);
        std::string caretName;
        std::set<std::string> marked;
        for (LRESULT i = 0; i < count; ++i) {
            if (i == caret)
                caretName = nameOf(itemText(list, i));
            if (marks && SendDlgItemMessage(dialog, list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
                marked.insert(nameOf(itemText(list, i)));
        }
        auto lines = fillPanel(side, std::move(other));
        const LRESULT now = SendDlgItemMessage(dialog, list, LB_GETCOUNT, 0, 0);
        LRESULT newCaret = LB_ERR;
        for (LRESULT i = 0; i < now; ++i) {
            const std::string name = nameOf(itemText(list, i));
            if (marked.count(name) != 0)
                SendDlgItemMessage(dialog, list, LB_SETSEL, TRUE, MAKELPARAM(static_cast<WORD>(i), 0));
            if (caret >= 0 && name == caretName)
                newCaret = i;
        }
        if (now <= 0)
            return lines;
        if (caret >= 0 && newCaret < 0)
            newCaret = std::min(caret, now - 1);   // its file went: the caret stays at its place
        SendDlgItemMessage(dialog, list, LB_SETTOPINDEX, static_cast<WPARAM>(std::clamp<LRESULT>(top, 0, now - 1)), 0);
        if (newCaret < 0)
            return lines;
        if (!marks) {
            SendDlgItemMessage(dialog, list, LB_SETCURSEL, static_cast<WPARAM>(newCaret), 0);
            return lines;
        }
        // A list of several selections moves its caret only by selecting: the item is selected
        // from the one before it, and its mark set back as it was.
        const std::string text = itemText(list, newCaret);
        const bool wasMarked = SendDlgItemMessage(dialog, list, LB_GETSEL, static_cast<WPARAM>(newCaret), 0) > 0;
        SendDlgItemMessage(dialog, list, LB_SELECTSTRING, static_cast<WPARAM>(newCaret - 1), reinterpret_cast<LPARAM>(text.c_str()));
        if (!wasMarked)
            SendDlgItemMessage(dialog, list, LB_SETSEL, FALSE, MAKELPARAM(static_cast<WORD>(newCaret), 0));
        return lines;
    }

    void refresh() {
        refreshPanel(1, refreshPanel(0));
        showRow();   // the caret's item may be another one now
    }

    void enter(int side) {
        int list = side == 0 ? kSourceList : kDestinationList;
        LRESULT index = SendDlgItemMessage(dialog, list, LB_GETCURSEL, 0, 0);
        if (index < 0)
            return;
        char item[256] = {0};
        if (SendDlgItemMessage(dialog, list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0) >= static_cast<LRESULT>(sizeof item))
            return;
        SendDlgItemMessage(dialog, list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item));
        std::string text = item;
        std::string name = text.substr(0, text.find('\t'));
        bool isDir = text.find("\t<DIR>") != std::string::npos || name == "..";
        if (!isDir)
            return;
        std::string& path = paths[side];
        std::string next;
        if (name == "..") {
            auto slash = path.find_last_of('\\');
            next = slash <= 2 ? path.substr(0, 3) : path.substr(0, slash);
        } else {
            next = path + (path.back() == '\\' ? "" : "\\") + name;
        }
        if (next.size() > kMaxDosPathLength) {
            lastError = "That path would be longer than 127 characters.";
            showRow();
            return;
        }
        path = next;
        lastPanel = side;
        fillPanel(side);
        showRow();
    }

    static void split(const std::string& path, std::string& head, std::string& tail) {
        if (path.size() >= 2 && path[1] == ':') {
            head = path.substr(0, 2);
            tail = path.substr(2);
        } else {
            head.clear();
            tail = path;
        }
    }

    void runEntry(int r, int j) {
        if (r < 0 || r >= rowCount() || j < 0 || j >= kEntriesPerRow)
            return;
        const ButtonEntry& e = settings.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(j)];
        if (e.command.empty())
            return;
        std::string line;
        // A front-end named by a path or in any case is still a front-end: it gets the paths.
        if (startsSystemModule(e.command)) {
            split(paths[0], srcHead, srcTail);
            split(paths[1], dstHead, dstTail);
            if (setPaths)
                setPaths(srcTail.c_str(), dstTail.c_str(), srcHead.c_str(), dstHead.c_str());
            line = e.command + " " + std::to_string(instance) + " " + std::to_string(dialog);
        } else {
            // An outside program runs in the source directory.
            if (paths[0].size() >= 2 && paths[0][1] == ':')
                DosSelectDisk(static_cast<BYTE>((paths[0][0] | 0x20) - 'a'));
            DosChangeDir(paths[0].c_str());
            line = e.command;
        }
        UINT result = WinExec(line.c_str(), SW_SHOW);
        if (result < 32) {
            std::string text = "Could not start " + shownCommandLine(line) + " (error " + std::to_string(result) + ")";
            if (const std::string why = lastModuleLoadError(); !why.empty())
                text += ": " + why;
            MessageBox(dialog, text.c_str(), "Tazle", MB_OK);
        }
    }

    void programEntry(int j) {
        setMode = false;
        if (!doSetHK || !hotKeysOn) {
            lastError = "Hot keys are not available.";
            showRow();
            return;
        }
        int result = doSetHK(dialog, static_cast<WORD>(row + 1), static_cast<WORD>(j), matrix, rowCount());
        if (result == 1) {
            readMatrix();
            ButtonEntry& e = settings.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(j)];
            e.inUse = e.key != 0;
            // The host changed word 0 of its block by itself: the trap reads the block again.
            writeMatrix();
            if (removeHook && makeHook) {
                removeHook();
                makeHook(dialog, rowCount());
            }
            save();
        }
        showRow();
    }

    BOOL command(WPARAM id, LPARAM lParam) {
        if (id >= kFirstButton && id < kFirstButton + kEntriesPerRow) {
            int j = id - kFirstButton;
            WORD low = LOWORD(static_cast<std::uintptr_t>(lParam));
            // A click carries the button's window; the hot key notification carries the row.
            bool click = low && IsWindow(low) && GetDlgCtrlID(low) == static_cast<int>(id);
            if (click && setMode) {
                programEntry(j);
                return TRUE;
            }
            runEntry(click ? row : low, j);
            return TRUE;
        }
        switch (id) {
        case kSourceList:
        case kDestinationList: {
            const int side = id == kSourceList ? 0 : 1;
            const WORD notification = HIWORD(static_cast<std::uintptr_t>(lParam));
            if (notification == LBN_DBLCLK) {
                enter(side);
            } else if (notification == LBN_SELCHANGE) {
                lastPanel = side;
                showRow();
            }
            return TRUE;
        }
        case IDOK:
            if (GetFocus() == GetDlgItem(dialog, kSourceList))
                enter(0);
            else if (GetFocus() == GetDlgItem(dialog, kDestinationList))
                enter(1);
            return TRUE;
        case kSetHotKey:
            setMode = !setMode;
            lastError.clear();
            showRow();
            return TRUE;
        case kPreviousRow:
        case kNextRow:
            row = (row + (id == kNextRow ? 1 : rowCount() - 1)) % rowCount();
            showRow();
            return TRUE;
        case kSwap:
            std::swap(paths[0], paths[1]);
            fillPanel(1, fillPanel(0));
            showRow();
            return TRUE;
        case kQuit:
            DestroyWindow(dialog);
            return TRUE;
        default:
            return FALSE;
        }
    }
};

Host* gHost = nullptr;

BOOL HostDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        layOut(hDlg, LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
        return TRUE;
    case WM_INITDIALOG:
        gHost->dialog = hDlg;
        gHost->fillPanel(1, gHost->fillPanel(0));
        gHost->showRow();
        return TRUE;
    case WM_COMMAND:
        return gHost->command(wParam, lParam);
    case kDiskChanged:
        gHost->refresh();
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hDlg);
        return TRUE;
    case WM_DESTROY:
        watchDirectories(hDlg, 0, {});
        PostQuitMessage(0);
        return TRUE;
    default:
        return FALSE;
    }
}

int HostWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR, int) {
    if (hPrevInstance)
        return 0;
    Host host;
    gHost = &host;
    host.instance = hInstance;
    host.paths[0] = gConfig.source;
    host.paths[1] = gConfig.destination;
    std::string error;
    if (auto s = gConfig.settingsFile.empty() ? HostSettings::defaults() : loadSettings(gConfig.settingsFile, &error)) {
        host.settings = *s;
        host.lastError = problemSummary(host.settings, gConfig.settingsFile);
    } else {
        host.lastError = host.notSaved = error;
    }
    if (host.settings.rows.empty())
        host.settings = HostSettings::defaults();
    host.linkLibraries();
    host.writeMatrix();
    HWND dlg = CreateDialog(hInstance, "TAZLE", 0, AsFarProc(HostDlgProc));
    if (!dlg) {
        gHost = nullptr;
        return 1;
    }
    if (host.hotKeyIn)
        host.hotKeysOn = host.hotKeyIn(dlg, hInstance, host.matrix, host.rowCount()) != 0;
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        if (msg.message == WM_KEYDOWN && msg.wParam == kRefreshKey && GetKeyState(VK_CONTROL) < 0 &&
            IsWindow(host.dialog) && GetActiveWindow() == host.dialog) {
            host.refresh();
            continue;
        }
        if (!IsWindow(host.dialog) || !IsDialogMessage(host.dialog, &msg))
            DispatchMessage(&msg);
    }
    if (host.hotKeyOut)
        host.hotKeyOut();
    GlobalFree(host.matrix);
    gHost = nullptr;
    return 0;
}

const char* const kImports[] = {"TZLAPP", "TZHOTKEY"};

const ModuleDescriptor kHost{"TAZLE", "Tazle reference host", ModuleKind::Program, nullptr, 0, kImports, 2,
                             HostWinMain, nullptr, 0, nullptr, 0, dialogs().data(), dialogs().size()};

}  // namespace

void setHostConfig(HostConfig config) { gConfig = std::move(config); }
const ModuleDescriptor& hostDescriptor() { return kHost; }

}  // namespace tz::host
