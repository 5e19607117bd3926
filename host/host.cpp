#include "host/host.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "host/archive_actions.h"
#include "host/button_row.h"
#include "host/edit_button.h"
#include "host/file_commands.h"
#include "host/file_dialogs.h"
#include "host/hotkey_library.h"
#include "host/hotkey_matrix.h"
#include "host/launcher.h"
#include "host/layout.h"
#include "host/lent_selection.h"
#include "host/panel.h"
#include "host/panel_keys.h"
#include "host/settings.h"
#include "host/viewer.h"
#include "tzhost.h"

namespace tz::host {

namespace {

constexpr UINT kDiskChanged = WM_USER + 0x100;  // a shown directory changed, or a program ended
constexpr WORD kRefreshKey = 'R';               // with Ctrl
constexpr WORD kEditButtonKey = VK_F1 + 3;      // F4: the next button chosen gets edited
constexpr WORD kViewKey = VK_F1 + 2;            // F3: view the file under the caret
constexpr WORD kCopyKey = VK_F1 + 4;            // F5, F6, F7, F8: the panels' file work (F5 in an
constexpr WORD kMoveKey = VK_F1 + 5;            // archive: its chosen members out)
constexpr WORD kMakeFolderKey = VK_F1 + 6;
constexpr WORD kDeleteKey = VK_F1 + 7;
constexpr WORD kTestKey = 'T';  // with Alt: test the archive open or under the caret

HostConfig gConfig;

// The host while it runs: its settings, the two panels, the button row over the hot key matrix,
// and what it starts.
class Host {
public:
    explicit Host(HINSTANCE instance);
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Makes the dialog and runs the host's message loop until it ends; the program's result.
    int run();

private:
    static BOOL DialogProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
    static Host* current_;  // the dialog procedure's host: one host runs at a time

    SHORT rowCount() const { return static_cast<SHORT>(settings_.rows.size()); }
    void readSettings();
    void save();
    void showRow();
    void showPanels();
    void watchShown();
    void refresh();
    void enter(int side);
    void runEntry(int row, int entry);
    void programEntry(int entry);
    void editEntry(int entry);
    BOOL command(WPARAM id, LPARAM lParam);
    bool isRefreshKey(const MSG& msg) const;
    bool isEditButtonKey(const MSG& msg) const;
    bool fileWork(const MSG& msg);
    bool panelKey(const MSG& msg);
    bool archiveKey(const MSG& msg);
    bool hotKeyTakes(const MSG& msg) const;
    void goTo(int side);
    void view(int side);
    int panelOf(HWND window) const;
    int focusedPanel() const;
    PanelChoice choiceOf(int side) const;

    HINSTANCE instance_;
    HWND dialog_ = 0;
    HostSettings settings_;
    std::string notSaved_;  // why the settings file is left alone: it could not be read
    std::string lastError_;
    bool toldPolled_ = false;  // the status line said once that the panels are polled
    std::array<Panel, 2> panels_{Panel(kSourcePath, kSourceList, true),
                                 Panel(kDestinationPath, kDestinationList, false)};
    int lastPanel_ = 0;  // the panel whose caret item the status line names
    bool hiddenShown_ = false;
    TypeAhead typeAhead_;
    ButtonRow buttons_;
    HotKeyMatrix matrix_;
    HotKeyLibrary hotKeys_;
    Launcher launcher_;
    LentSelection lent_;
};

Host* Host::current_ = nullptr;

// No window exists yet: the panels get their paths here and are attached and filled at
// WM_INITDIALOG. The matrix is written last because its content comes from the settings.
Host::Host(HINSTANCE instance) : instance_(instance) {
    panels_[0].setPath(gConfig.source);
    panels_[1].setPath(gConfig.destination);
    readSettings();
    matrix_.write(settings_);
}

void Host::readSettings() {
    std::string error;
    if (auto s = gConfig.settingsFile.empty() ? HostSettings::defaults() : loadSettings(gConfig.settingsFile, &error)) {
        settings_ = *s;
        lastError_ = problemSummary(settings_, gConfig.settingsFile);
    } else {
        // A non-empty notSaved_ makes every later save() refuse, so a file that could not be read
        // is not overwritten with defaults.
        lastError_ = notSaved_ = error;
    }
    // At least one row must exist: the row buttons step modulo rowCount(), and a remainder by zero
    // is undefined.
    if (settings_.rows.empty())
        settings_ = HostSettings::defaults();
}

// With no settings file configured nothing is written and no error is set. Messages only land in
// lastError_, so the caller has to call showRow() afterwards.
void Host::save() {
    std::string error;
    if (!notSaved_.empty())
        lastError_ = "Not saved: " + notSaved_;
    else if (!gConfig.settingsFile.empty() && !saveSettings(gConfig.settingsFile, settings_, &error))
        lastError_ = error;
}

void Host::showRow() {
    buttons_.show(dialog_, settings_);
    std::string moved;
    for (auto& panel : panels_)
        if (const std::string note = panel.takeMovedNote(); !note.empty())
            moved += (moved.empty() ? "" : "   ") + note;
    if (!moved.empty())
        lastError_ = moved;
    std::string status = buttons_.status(settings_, panels_[static_cast<std::size_t>(lastPanel_)].caretName());
    if (!lastError_.empty())
        status += "   " + lastError_;
    for (const auto& panel : panels_)
        if (!panel.problem().empty())
            status += "   " + panel.problem();
    SetDlgItemText(dialog_, kStatus, status.c_str());
}

// The runtime tells the dialog when what the panels show may have changed.
void Host::watchShown() {
    std::vector<std::filesystem::path> dirs;
    for (const auto& panel : panels_)
        if (!panel.shownDirectory().empty())
            dirs.push_back(panel.shownDirectory());
    if (!watchDirectories(dialog_, kDiskChanged, dirs) && !toldPolled_) {
        toldPolled_ = true;
        lastError_ =
            "Not told of changes: the panels are read again every " + std::to_string(kDirectoryPollSeconds) + " s";
    }
}

void Host::showPanels() {
    // The source panel is filled first, since its result is the argument for filling the
    // destination; refresh() follows the same order.
    panels_[1].fill(panels_[0].fill());
    watchShown();
}

void Host::refresh() {
    lent_.takeBackWhenDone(panels_[0]);
    const bool lent = panels_[0].takeBackCaret();
    panels_[1].refresh(panels_[0].refresh());
    if (lent)
        panels_[0].lendCaret();
    watchShown();
    showRow();  // the caret's item may be another one now
}

void Host::enter(int side) {
    switch (panels_[static_cast<std::size_t>(side)].enterCaretItem()) {
        case Panel::Entered::No:
            return;
        case Panel::Entered::PathTooLong:
            lastError_ = "That path would be longer than 127 characters.";
            break;
        case Panel::Entered::Yes:
            lastPanel_ = side;
            watchShown();
            break;
    }
    showRow();
}

void Host::runEntry(int row, int entry) {
    if (row < 0 || row >= rowCount() || entry < 0 || entry >= HK_ENTRIES)
        return;
    const ButtonEntry& e = settings_.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(entry)];
    if (e.command.empty())
        return;
    // The paths it gets name the directories shown, whatever aliases changed since they were listed.
    for (auto& panel : panels_) panel.followDirectory();
    lent_.lend(panels_[0], e.command);
    launcher_.start(e.command, panels_[0].path(), panels_[1].path(), instance_, dialog_);
    lent_.takeBackWhenDone(panels_[0]);
}

void Host::programEntry(int entry) {
    buttons_.stopChoosing();
    if (!hotKeys_.canProgram()) {
        lastError_ = "Hot keys are not available.";
        showRow();
        return;
    }
    const int row = buttons_.row();
    if (hotKeys_.program(dialog_, row, entry, matrix_.handle(), rowCount()) == 1) {
        matrix_.read(settings_);
        ButtonEntry& e = settings_.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(entry)];
        e.inUse = e.key != 0;
        // The host changed word 0 of its block by itself: the trap reads the block again.
        matrix_.write(settings_);
        hotKeys_.rehook(dialog_, rowCount());
        save();
        if (const std::string note = programmedKeyNote(settings_, row, entry); !note.empty())
            lastError_ = lastError_.empty() ? note : lastError_ + "   " + note;
    }
    showRow();
}

void Host::editEntry(int entry) {
    buttons_.stopChoosing();
    showRow();
    const auto at = [&]() -> ButtonEntry& {
        return settings_.rows[static_cast<std::size_t>(buttons_.row())][static_cast<std::size_t>(entry)];
    };
    ButtonEntry edited = at();
    bool changed = false;
    {
        const HotKeyLibrary::Paused paused(hotKeys_, dialog_, rowCount());
        if (editButton(instance_, dialog_, edited) && !(edited == at())) {
            at() = edited;
            matrix_.write(settings_);  // the trap reads it when it is on again
            changed = true;
        }
    }
    if (changed)
        save();
    showRow();
}

BOOL Host::command(WPARAM id, LPARAM lParam) {
    if (id >= kFirstButton && id < kFirstButton + HK_ENTRIES) {
        const int entry = id - kFirstButton;
        const WORD low = LOWORD(static_cast<std::uintptr_t>(lParam));
        // A click carries the button's window; the hot key notification carries the row.
        const bool click = low && IsWindow(low) && GetDlgCtrlID(low) == static_cast<int>(id);
        if (click && buttons_.choosing() == ButtonRow::Choosing::HotKey)
            programEntry(entry);
        else if (click && buttons_.choosing() == ButtonRow::Choosing::Edit)
            editEntry(entry);
        else {
            // A start that fails is told in a message box of the host's.
            const HotKeyLibrary::Paused paused(hotKeys_, dialog_, rowCount());
            runEntry(click ? buttons_.row() : low, entry);
        }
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
                lastPanel_ = side;
                showRow();
            }
            return TRUE;
        }
        case IDOK:
            for (int side = 0; side < 2; ++side)
                if (GetFocus() == GetDlgItem(dialog_, panels_[static_cast<std::size_t>(side)].listId())) {
                    enter(side);
                    break;
                }
            return TRUE;
        case kSetHotKey:
            buttons_.toggleChoosing(ButtonRow::Choosing::HotKey);
            lastError_.clear();
            showRow();
            return TRUE;
        case kPreviousRow:
            buttons_.previous(rowCount());
            showRow();
            return TRUE;
        case kNextRow:
            buttons_.next(rowCount());
            showRow();
            return TRUE;
        case kSwap: {
            std::string source = panels_[0].path();
            panels_[0].setPath(panels_[1].path());
            panels_[1].setPath(std::move(source));
            showPanels();
            showRow();
            return TRUE;
        }
        case kQuit:
            DestroyWindow(dialog_);
            return TRUE;
        default:
            return FALSE;
    }
}

BOOL Host::DialogProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    Host* host = current_;
    if (!host && message != WM_SIZE)
        return FALSE;  // a message after the host's run
    switch (message) {
        case WM_SIZE:
            layOut(hDlg, LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
            return TRUE;
        case WM_INITDIALOG:
            host->dialog_ = hDlg;
            for (auto& panel : host->panels_) panel.attach(hDlg);
            host->showPanels();
            host->showRow();
            return TRUE;
        case WM_COMMAND:
            return host->command(wParam, lParam);
        case kDiskChanged:
            host->refresh();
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

bool Host::isRefreshKey(const MSG& msg) const {
    return msg.message == WM_KEYDOWN && msg.wParam == kRefreshKey && GetKeyState(VK_CONTROL) < 0 && IsWindow(dialog_) &&
           GetActiveWindow() == dialog_;
}

bool Host::isEditButtonKey(const MSG& msg) const {
    return msg.message == WM_KEYDOWN && msg.wParam == kEditButtonKey && !hotKeyTakes(msg) && IsWindow(dialog_) &&
           GetActiveWindow() == dialog_;
}

int Host::focusedPanel() const {
    return GetFocus() == GetDlgItem(dialog_, panels_[1].listId())   ? 1
           : GetFocus() == GetDlgItem(dialog_, panels_[0].listId()) ? 0
                                                                    : lastPanel_;
}

PanelChoice Host::choiceOf(int side) const {
    const Panel& panel = panels_[static_cast<std::size_t>(side)];
    return {panel.path(), panel.shownDirectory(), panel.chosenNames()};
}

// F5 to F8 on the panel with the focus; false for any other message.
bool Host::fileWork(const MSG& msg) {
    if (hotKeyTakes(msg) || msg.message != WM_KEYDOWN || msg.wParam < kCopyKey || msg.wParam > kDeleteKey ||
        !IsWindow(dialog_) || GetActiveWindow() != dialog_ || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_SHIFT) < 0)
        return false;
    const int side = focusedPanel();
    // Nothing is written into an archive, and what it holds is not the directory's.
    if (panels_[static_cast<std::size_t>(side)].archive()) {
        lastError_ = "Only F5 takes members out of an archive; they are not moved, made or deleted here.";
        showRow();
        return true;
    }
    if ((msg.wParam == kCopyKey || msg.wParam == kMoveKey) && panels_[static_cast<std::size_t>(1 - side)].archive()) {
        lastError_ = "Not copied: the other panel shows an archive, not a directory.";
        showRow();
        return true;
    }
    for (auto& panel : panels_) panel.followDirectory();
    FileCommands commands(instance_, dialog_, kDiskChanged);
    std::string made;
    std::string note;
    {
        const HotKeyLibrary::Paused paused(hotKeys_, dialog_, rowCount());
        if (msg.wParam == kCopyKey || msg.wParam == kMoveKey)
            note = commands.copyOrMove(choiceOf(side), choiceOf(1 - side), msg.wParam == kMoveKey, made);
        else if (msg.wParam == kMakeFolderKey)
            note = commands.makeFolder(choiceOf(side), made);
        else
            note = commands.remove(choiceOf(side));
    }
    lastError_ = note;
    lastPanel_ = side;
    refresh();
    if (!made.empty()) {
        panels_[static_cast<std::size_t>(side)].caretTo(made);
        showRow();
    }
    SetFocus(GetDlgItem(dialog_, panels_[static_cast<std::size_t>(side)].listId()));
    return true;
}

// The panels' keys of panel_keys.h; false for any other message.
bool Host::panelKey(const MSG& msg) {
    if (hotKeyTakes(msg) || !IsWindow(dialog_) || GetActiveWindow() != dialog_)
        return false;
    if (isShowHiddenKey(msg)) {
        hiddenShown_ = !hiddenShown_;
        for (auto& panel : panels_) panel.showHidden(hiddenShown_);
        lastError_ = hiddenShown_ ? "Hidden files shown (Alt+. hides them)" : "Hidden files hidden (Alt+. shows them)";
        refresh();
        return true;
    }
    if (isGoToKey(msg)) {
        goTo(focusedPanel());
        return true;
    }
    if (endsTypeAhead(msg))
        typeAhead_.clear();
    const int side = panelOf(msg.hwnd);
    if (const char c = typeAheadCharacter(msg); c && side >= 0) {
        const std::string& prefix = typeAhead_.type(c, TypeAhead::Clock::now());
        Panel& panel = panels_[static_cast<std::size_t>(side)];
        lastPanel_ = side;
        lastError_ = panel.caretToPrefix(prefix, typeAhead_.fresh()) ? std::string() : "No name begins with " + prefix;
        showRow();
        return true;
    }
    return false;
}

// A key press that a hot key takes when the key is let go: the host does not act on it.
bool Host::hotKeyTakes(const MSG& msg) const {
    return (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && hotKeys_.canProgram() &&
           isHotKey(settings_, static_cast<WORD>(msg.wParam), GetKeyState(VK_MENU) < 0, GetKeyState(VK_SHIFT) < 0,
                    GetKeyState(VK_CONTROL) < 0);
}

int Host::panelOf(HWND window) const {
    for (int side = 0; side < 2; ++side)
        if (window && window == GetDlgItem(dialog_, panels_[static_cast<std::size_t>(side)].listId()))
            return side;
    return -1;
}

void Host::goTo(int side) {
    Panel& panel = panels_[static_cast<std::size_t>(side)];
    panel.followDirectory();
    std::optional<std::string> typed;
    {
        const HotKeyLibrary::Paused paused(hotKeys_, dialog_, rowCount());
        typed = askName(instance_, dialog_, "Go To", "Go to a DOS or host path:", panel.path());
    }
    if (typed) {
        const GoToPlace place = goToPlace(*typed, panel.path());
        if (!place.problem.empty()) {
            MessageBox(dialog_, place.problem.c_str(), "Go To", MB_OK | MB_ICONEXCLAMATION);
        } else {
            panel.setPath(place.dosPath);
            panel.fill();
            panel.caretTo(place.hostName);
            lastPanel_ = side;
            lastError_.clear();
            watchShown();
        }
    }
    showRow();
    SetFocus(GetDlgItem(dialog_, panel.listId()));
}

// F3 (view), F5 in an archive (copy out of it) and Alt+T (test an archive) in the panel with the
// focus; false for any other message.
bool Host::archiveKey(const MSG& msg) {
    if (hotKeyTakes(msg) || !IsWindow(dialog_) || GetActiveWindow() != dialog_)
        return false;
    const int side = panelOf(GetFocus());
    if (side >= 0 && msg.message == WM_SYSKEYDOWN && msg.wParam == kTestKey) {
        lastPanel_ = side;
        const HotKeyLibrary::Paused paused(hotKeys_, dialog_, rowCount());
        lastError_ = testArchive(panels_[static_cast<std::size_t>(side)], instance_, dialog_);
        showRow();
        return true;
    }
    if (msg.message != WM_KEYDOWN)
        return false;
    if (side >= 0 && msg.wParam == kViewKey) {
        lastPanel_ = side;
        view(side);
        return true;
    }
    if (side < 0 || !panels_[static_cast<std::size_t>(side)].archive() || msg.wParam != kCopyKey)
        return false;
    lastPanel_ = side;
    if (panels_[static_cast<std::size_t>(1 - side)].archive()) {
        lastError_ = "Not copied: the other panel shows an archive, not a directory.";
        showRow();
        return true;
    }
    const HotKeyLibrary::Paused paused(hotKeys_, dialog_, rowCount());
    lastError_ = copyOutOfArchive(panels_[static_cast<std::size_t>(side)],
                                  panels_[static_cast<std::size_t>(1 - side)].path(), instance_, dialog_);
    showRow();
    return true;
}

// F3: the file under the caret, in a directory or taken out of the archive open.
void Host::view(int side) {
    const Panel& panel = panels_[static_cast<std::size_t>(side)];
    std::string why, title;
    std::optional<std::string> bytes;
    if (const ArchiveFolder* archive = panel.archive()) {
        const ArchiveItem* member = panel.caretMember();
        if (!member)
            return;
        title = panel.archiveFolderDosPath() + "\\" + member->realName;
        bytes = memberContents(*archive, member->storedPath, why);
    } else {
        const auto file = panel.caretFile();
        if (file.empty())
            return;
        title = panel.caretName();
        bytes = fileContents(file, why);
    }
    if (!bytes) {
        lastError_ = "Cannot view " + title + ": " + why;
        showRow();
        return;
    }
    const std::vector<std::string> lines = viewLines(*bytes);
    bytes.reset();
    {
        const HotKeyLibrary::Paused paused(hotKeys_, dialog_, rowCount());
        showViewer(instance_, dialog_, title, lines);
    }
    SetFocus(GetDlgItem(dialog_, panel.listId()));
}

int Host::run() {
    current_ = this;
    HWND dlg = CreateDialog(instance_, "TAZLE", 0, AsFarProc(DialogProc));
    if (!dlg) {
        current_ = nullptr;
        return 1;
    }
    hotKeys_.registerHost(dlg, instance_, matrix_.handle(), rowCount());
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        lent_.takeBackWhenDone(panels_[0]);
        if (archiveKey(msg))
            continue;
        if (isRefreshKey(msg)) {
            refresh();
            continue;
        }
        if (fileWork(msg) || panelKey(msg))
            continue;
        if (isEditButtonKey(msg)) {
            buttons_.toggleChoosing(ButtonRow::Choosing::Edit);
            lastError_.clear();
            showRow();
            continue;
        }
        if (!IsWindow(dialog_) || !IsDialogMessage(dialog_, &msg))
            DispatchMessage(&msg);
    }
    hotKeys_.unregister();  // before the matrix block goes
    current_ = nullptr;
    return 0;
}

int HostWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR, int) {
    // A second instance ends at once with result 0, before it builds a Host.
    if (hPrevInstance)
        return 0;
    Host host(hInstance);
    return host.run();
}

const char* const kImports[] = {"TZLAPP", "TZHOTKEY"};

const DialogTemplate kDialogs[] = {hostDialogTemplate(), editButtonTemplate(),  nameDialogTemplate(),
                                   overwriteTemplate(),  progressTemplate(),    passwordDialogTemplate(),
                                   viewerTemplate(),     viewerSearchTemplate()};

const ModuleDescriptor kHost{
    "TAZLE",  "Tazle reference host", ModuleKind::Program, nullptr, 0, kImports, 2, HostWinMain, nullptr, 0, nullptr, 0,
    kDialogs, std::size(kDialogs)};

}  // namespace

void setHostConfig(HostConfig config) {
    gConfig = std::move(config);
}
const ModuleDescriptor& hostDescriptor() {
    return kHost;
}

}  // namespace tz::host
