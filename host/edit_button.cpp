#include "host/edit_button.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "host/hotkey_library.h"

namespace tz::host {

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kField = kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kPush = kChild | BS_PUSHBUTTON | WS_TABSTOP;

// A cell is 4 dialog units across and 8 down.
const DialogItemTemplate kItems[] = {
    {kNoControlId, "STATIC", "&Label:", 8, 8, 40, 8, kChild | SS_LEFT},
    {kEditLabel, "EDIT", "", 52, 8, 140, 8, kField},
    {kNoControlId, "STATIC", "&Command:", 8, 24, 40, 8, kChild | SS_LEFT},
    {kEditCommand, "EDIT", "", 52, 24, 140, 8, kField},
    {kNoControlId, "STATIC", "Hot key:", 8, 40, 40, 8, kChild | SS_LEFT},
    {kEditHotKeyText, "STATIC", "", 52, 40, 64, 8, kChild | SS_LEFT},
    {kEditClearHotKey, "BUTTON", "Clear &Hot Key", 120, 40, 72, 8, kPush},
    {IDOK, "BUTTON", "OK", 52, 56, 40, 8, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDCANCEL, "BUTTON", "Cancel", 100, 56, 40, 8, kPush},
};

const DialogTemplate kTemplate{
    "EDITBUTTON", "Edit Button",    40, 24, 200, 72, WS_POPUP | WS_VISIBLE | WS_CAPTION, nullptr, 0,
    kItems,       std::size(kItems)};

// What the open dialog edits: one dialog at a time, as the host runs one at a time.
ButtonEntry* gEdited = nullptr;

int limitFor(const std::string& text, int limit) {
    return std::max(limit, static_cast<int>(std::min<std::size_t>(text.size(), kMaxSettingsBytes)));
}

std::string fieldText(HWND dialog, int id, int limit) {
    std::vector<char> text(static_cast<std::size_t>(limit) + 1, '\0');
    GetDlgItemText(dialog, id, text.data(), limit + 1);
    return text.data();
}

// A command line without the blanks around it: its first word names the program.
std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(' ') - first + 1);
}

void showHotKey(HWND dialog, const ButtonEntry& e) {
    SetDlgItemText(dialog, kEditHotKeyText, e.inUse ? HotKeyLibrary::keyText(e.key, e.flags).c_str() : "None");
}

BOOL EditButtonProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    if (!gEdited)
        return FALSE;
    ButtonEntry& e = *gEdited;
    switch (message) {
        case WM_INITDIALOG:
            // A longer text from the settings file is kept whole.
            SendDlgItemMessage(hDlg, kEditLabel, EM_LIMITTEXT, static_cast<WPARAM>(limitFor(e.label, kLabelLimit)), 0);
            SendDlgItemMessage(hDlg, kEditCommand, EM_LIMITTEXT,
                               static_cast<WPARAM>(limitFor(e.command, kCommandLimit)), 0);
            SetDlgItemText(hDlg, kEditLabel, e.label.c_str());
            SetDlgItemText(hDlg, kEditCommand, e.command.c_str());
            showHotKey(hDlg, e);
            return TRUE;
        case WM_COMMAND:
            switch (wParam) {
                case kEditClearHotKey:
                    e.inUse = false;
                    e.key = 0;
                    e.flags = 0;
                    showHotKey(hDlg, e);
                    return TRUE;
                case IDOK:
                    e.label = fieldText(hDlg, kEditLabel, limitFor(e.label, kLabelLimit));
                    e.command = trimmed(fieldText(hDlg, kEditCommand, limitFor(e.command, kCommandLimit)));
                    EndDialog(hDlg, 1);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(hDlg, 0);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

}  // namespace

const DialogTemplate& editButtonTemplate() {
    return kTemplate;
}

bool editButton(HINSTANCE instance, HWND owner, ButtonEntry& entry) {
    if (gEdited)
        return false;  // one at a time
    ButtonEntry edited = entry;
    gEdited = &edited;
    const int result = DialogBox(instance, kTemplate.name, owner, AsFarProc(EditButtonProc));
    gEdited = nullptr;
    if (result != 1)
        return false;
    entry = edited;
    return true;
}

}  // namespace tz::host
