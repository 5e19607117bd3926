#include "host/archive_actions.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "common/dos_listing.h"
#include "common/placement.h"
#include "common/terminal_text.h"
#include "tzhost.h"

namespace tz::host {

namespace {

constexpr int kPasswordLimit = 63;

// The parts a stand-in takes a stored path apart into, as it names them where they land.
std::vector<std::string> landedParts(const std::string& stored) {
    return arc::partsWithoutControls(arc::safeParts(stored));
}

std::string lastPart(const std::string& dosPath) {
    const auto slash = dosPath.find_last_of('\\');
    return slash == std::string::npos ? dosPath : dosPath.substr(slash + 1);
}

std::string upper(std::string text) {
    AnsiUpper(text.data());
    return text;
}

std::string joinedWords(const std::vector<std::string>& words) {
    std::string line;
    for (const auto& w : words) line += " " + w;
    return line;
}

}  // namespace

ExtractPlan planExtraction(const ArchiveFolder& archive, const std::string& archiveDos,
                           const std::vector<std::vector<std::string>>& chosen, const std::string& target) {
    ExtractPlan plan;
    bool folders = false;
    std::set<std::string> wanted;  // stored paths
    for (const auto& path : chosen) {
        folders = folders || archive.hasFolder(path);
        for (const auto& file : archive.filesAt(path)) wanted.insert(file.storedPath);
    }
    if (wanted.empty()) {
        plan.problem = "Nothing to copy: no file is chosen.";
        return plan;
    }
    // Where every file member lands: its stored path with directories, its name alone without.
    const auto& all = archive.allFiles();
    std::vector<std::vector<std::string>> landings;
    landings.reserve(all.size());
    for (const auto& file : all) {
        std::vector<std::string> parts = landedParts(file.storedPath);
        if (!folders && !parts.empty())
            parts.erase(parts.begin(), parts.end() - 1);
        landings.push_back(std::move(parts));
    }
    const arc::PathsDosView names(landings);
    const bool lha = archive.kind() == ArchiveKind::Lha;
    // pkunzip takes the password of an archive that holds any scrambled member, whichever it takes out.
    plan.scrambled = std::any_of(all.begin(), all.end(), [](const auto& file) { return file.encrypted; });
    std::vector<std::string> masks;
    std::set<std::string> maskSet;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (wanted.count(all[i].storedPath) > 0 && !landings[i].empty()) {
            // LHA's /p matches the whole stored path; a ZIP mask matches the name where it lands.
            std::string mask =
                lha ? arc::PathsDosView({landedParts(all[i].storedPath)}).dosPath(landedParts(all[i].storedPath))
                    : lastPart(names.dosPath(landings[i]));
            if (maskSet.insert(upper(mask)).second)
                masks.push_back(std::move(mask));
        }
    if (!lha) {
        // A ZIP mask picks every member of that name where it lands: no more than was chosen.
        for (std::size_t i = 0; i < all.size(); ++i)
            if (wanted.count(all[i].storedPath) == 0 && !landings[i].empty() &&
                maskSet.count(upper(lastPart(names.dosPath(landings[i])))) > 0) {
                plan.problem = "Cannot copy " + arc::escapeControls(lastPart(names.dosPath(landings[i]))) +
                               " alone: another member of the archive has its name" +
                               (folders ? " in another folder." : "; open its folder with the others left out.");
                return plan;
            }
    }
    if (masks.empty()) {
        plan.problem = "Nothing to copy: the chosen names keep nothing without their control characters.";
        return plan;
    }
    // A folder comes out with the archive's directories above it, also one from inside a folder.
    for (const auto& path : chosen)
        if (path.size() > 1 && archive.hasFolder(path)) {
            std::string shown;
            for (const auto& part : path) shown += "\\" + part;
            plan.note = "Folders come out with the archive's directories above them: " + target +
                        systemTextOf(arc::escapeControls(shown)) + ".";
            break;
        }
    if (lha) {
        const std::string dir = target.back() == '\\' ? target : target + "\\";
        plan.command =
            std::string("lharc e ") + (folders ? "/r " : "") + "/p " + archiveDos + " " + dir + joinedWords(masks);
    } else {
        plan.command =
            std::string("pkunzip ") + (folders ? "-d " : "") + archiveDos + " " + target + joinedWords(masks);
    }
    return plan;
}

std::string withPassword(const std::string& command, const std::string& password) {
    const auto blank = command.find(' ');
    return command.substr(0, blank) + " -s" + password + (blank == std::string::npos ? "" : command.substr(blank));
}

namespace {

struct PasswordAsk {
    std::string prompt;
    std::string* password = nullptr;
};
PasswordAsk* gAsk = nullptr;  // the one dialog open

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

const DialogItemTemplate kPasswordItems[] = {
    {kPasswordPrompt, "STATIC", "", 8, 8, 176, 8, kChild | SS_LEFT},
    {kPasswordField, "EDIT", "", 8, 24, 176, 8, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD},
    {IDOK, "BUTTON", "OK", 48, 40, 40, 8, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDCANCEL, "BUTTON", "Cancel", 104, 40, 40, 8, kChild | BS_PUSHBUTTON | WS_TABSTOP},
};

const DialogTemplate kPasswordTemplate{"ARCHIVEPASSWORD",
                                       "Password",
                                       40,
                                       24,
                                       192,
                                       56,
                                       WS_POPUP | WS_VISIBLE | WS_CAPTION,
                                       nullptr,
                                       0,
                                       kPasswordItems,
                                       std::size(kPasswordItems)};

BOOL PasswordProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    if (!gAsk)
        return FALSE;
    switch (message) {
        case WM_INITDIALOG:
            SetDlgItemText(hDlg, kPasswordPrompt, gAsk->prompt.c_str());
            SendDlgItemMessage(hDlg, kPasswordField, EM_LIMITTEXT, kPasswordLimit, 0);
            SetFocus(GetDlgItem(hDlg, kPasswordField));
            return FALSE;
        case WM_COMMAND:
            if (wParam == IDOK) {
                char text[kPasswordLimit + 1] = {0};
                GetDlgItemText(hDlg, kPasswordField, text, sizeof text);
                gAsk->password->assign(text);
                std::fill(std::begin(text), std::end(text), '\0');
                SetDlgItemText(hDlg, kPasswordField, "");
                EndDialog(hDlg, 1);
                return TRUE;
            }
            if (wParam == IDCANCEL) {
                SetDlgItemText(hDlg, kPasswordField, "");
                EndDialog(hDlg, 0);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

const DialogTemplate& passwordDialogTemplate() {
    return kPasswordTemplate;
}

namespace {

// Starts a stand-in's command in `dir` (a DOS directory), in a window of its own; a scrambled
// archive's password asked first. What the status line should say ("" for nothing).
std::string startStandIn(const std::string& command, bool scrambled, const std::string& archiveDos,
                         const std::string& dir, HINSTANCE instance, HWND dialog) {
    std::string line = command;
    if (scrambled) {
        std::string password;
        if (!askArchivePassword(instance, dialog, archiveDos, password))
            return "Nothing done: no password was given.";
        if (password.empty() || password.find(' ') != std::string::npos) {
            std::fill(password.begin(), password.end(), '\0');
            return "Nothing done: a password must be given and hold no blank.";
        }
        line = withPassword(command, password);
        std::fill(password.begin(), password.end(), '\0');
    }
    if (dir.size() >= 2 && dir[1] == ':')
        DosSelectDisk(static_cast<BYTE>((dir[0] | 0x20) - 'a'));
    DosChangeDir(dir.c_str());
    const UINT result = WinExec(line.c_str(), SW_SHOW);
    std::fill(line.begin(), line.end(), '\0');
    if (result < 32)
        return "Could not start " + command.substr(0, command.find(' ')) + " (error " + std::to_string(result) + ")";
    return {};
}

bool holdsScrambled(const ArchiveFolder& archive) {
    const auto& files = archive.allFiles();
    return archive.kind() == ArchiveKind::Zip &&
           std::any_of(files.begin(), files.end(), [](const auto& file) { return file.encrypted; });
}

}  // namespace

std::string testCommand(ArchiveKind kind, const std::string& archiveDos) {
    return kind == ArchiveKind::Zip ? "pkunzip -t " + archiveDos : "lharc t " + archiveDos;
}

std::string copyOutOfArchive(const Panel& from, const std::string& target, HINSTANCE instance, HWND dialog) {
    const ArchiveFolder* archive = from.archive();
    if (!archive)
        return {};
    const std::string archiveDos = from.archiveDosPath();
    const ExtractPlan plan = planExtraction(*archive, archiveDos, from.chosenArchiveItems(), target);
    if (!plan.problem.empty())
        return plan.problem;
    // The stand-in runs in the archive's directory.
    const std::string started = startStandIn(plan.command, plan.scrambled, archiveDos, from.path(), instance, dialog);
    return started.empty() ? plan.note : started;
}

std::string testArchive(const Panel& panel, HINSTANCE instance, HWND dialog) {
    if (const ArchiveFolder* open = panel.archive())
        return startStandIn(testCommand(open->kind(), panel.archiveDosPath()), holdsScrambled(*open),
                            panel.archiveDosPath(), panel.path(), instance, dialog);
    const auto file = panel.caretFile();
    const auto kind = file.empty() ? std::nullopt : archiveKindOf(file);
    if (!kind)
        return "Alt+T tests an archive: the file under the caret is none.";
    const std::string archiveDos = panel.caretDosPath();
    return startStandIn(testCommand(*kind, archiveDos), holdsScrambled(ArchiveFolder(file, *kind)), archiveDos,
                        panel.path(), instance, dialog);
}

bool askArchivePassword(HINSTANCE instance, HWND owner, const std::string& archiveName, std::string& password) {
    if (gAsk)
        return false;
    PasswordAsk ask{"Password of " + archiveName + ":", &password};
    gAsk = &ask;
    const int result = DialogBox(instance, kPasswordTemplate.name, owner, AsFarProc(PasswordProc));
    gAsk = nullptr;
    return result == 1;
}

}  // namespace tz::host
