#include "host/file_dialogs.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "tzhost.h"

namespace tz::host {

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kPush = kChild | BS_PUSHBUTTON | WS_TABSTOP;
constexpr int kFieldLimit = static_cast<int>(kMaxDosPathLength);

const DialogItemTemplate kNameItems[] = {
    {kNamePrompt, "STATIC", "", 8, 8, 240, 8, kChild | SS_LEFT},
    {kNameField, "EDIT", "", 8, 20, 240, 8, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {IDOK, "BUTTON", "OK", 64, 36, 40, 8, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDCANCEL, "BUTTON", "Cancel", 152, 36, 40, 8, kPush},
};
const DialogTemplate kNameTemplate{
    "FILENAME", "", 24, 48, 256, 52, WS_POPUP | WS_VISIBLE | WS_CAPTION, nullptr, 0, kNameItems, std::size(kNameItems)};

const DialogItemTemplate kOverwriteItems[] = {
    {kOverwriteText, "STATIC", "", 8, 8, 240, 8, kChild | SS_LEFT},
    {kNoControlId, "STATIC", "Replace it?", 8, 20, 240, 8, kChild | SS_LEFT},
    {IDYES, "BUTTON", "&Yes", 8, 36, 48, 8, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDNO, "BUTTON", "&No", 68, 36, 48, 8, kPush},
    {kOverwriteAll, "BUTTON", "&All", 128, 36, 48, 8, kPush},
    {kOverwriteNone, "BUTTON", "N&one", 188, 36, 48, 8, kPush},
};
const DialogTemplate kOverwriteTemplate{"OVERWRITE",
                                        "Replace",
                                        24,
                                        48,
                                        256,
                                        52,
                                        WS_POPUP | WS_VISIBLE | WS_CAPTION,
                                        nullptr,
                                        0,
                                        kOverwriteItems,
                                        std::size(kOverwriteItems)};

const DialogItemTemplate kProgressItems[] = {
    {kProgressWhat, "STATIC", "", 8, 8, 240, 8, kChild | SS_LEFT},
    {kProgressCounts, "STATIC", "", 8, 20, 240, 8, kChild | SS_LEFT},
    {kProgressBar, "STATIC", "", 8, 32, 240, 8, kChild | SS_LEFT},
    {IDCANCEL, "BUTTON", "Stop", 104, 48, 48, 8, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kProgressTemplate{"PROGRESS",
                                       "",
                                       24,
                                       48,
                                       256,
                                       64,
                                       WS_POPUP | WS_VISIBLE | WS_CAPTION,
                                       nullptr,
                                       0,
                                       kProgressItems,
                                       std::size(kProgressItems)};

// What the open dialog shows and answers: one at a time, as the host runs one at a time.
struct NameRequest {
    std::string caption, prompt, text;
};
NameRequest* gName = nullptr;
const std::string* gOverwritten = nullptr;
bool gStopAsked = false;

BOOL NameProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    if (!gName)
        return FALSE;
    switch (message) {
        case WM_INITDIALOG:
            SetWindowText(hDlg, gName->caption.c_str());
            SetDlgItemText(hDlg, kNamePrompt, gName->prompt.c_str());
            SendDlgItemMessage(hDlg, kNameField, EM_LIMITTEXT, kFieldLimit, 0);
            SetDlgItemText(hDlg, kNameField, gName->text.c_str());
            SendDlgItemMessage(hDlg, kNameField, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
            return TRUE;
        case WM_COMMAND:
            if (wParam == IDOK) {
                std::vector<char> text(kFieldLimit + 1, '\0');
                GetDlgItemText(hDlg, kNameField, text.data(), kFieldLimit + 1);
                gName->text = text.data();
                EndDialog(hDlg, IDOK);
                return TRUE;
            }
            if (wParam == IDCANCEL) {
                EndDialog(hDlg, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

BOOL OverwriteProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            SetDlgItemText(hDlg, kOverwriteText,
                           ((gOverwritten ? *gOverwritten : std::string()) + " is there already.").c_str());
            return TRUE;
        case WM_COMMAND:
            switch (wParam) {
                case IDYES:
                case IDNO:
                case kOverwriteAll:
                case kOverwriteNone:
                case IDCANCEL:
                    EndDialog(hDlg, static_cast<int>(wParam));
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

BOOL ProgressProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && wParam == IDCANCEL) {
        gStopAsked = true;
        return TRUE;
    }
    return FALSE;
}

}  // namespace

const DialogTemplate& nameDialogTemplate() {
    return kNameTemplate;
}
const DialogTemplate& overwriteTemplate() {
    return kOverwriteTemplate;
}
const DialogTemplate& progressTemplate() {
    return kProgressTemplate;
}

std::optional<std::string> askName(HINSTANCE instance, HWND owner, const std::string& caption,
                                   const std::string& prompt, const std::string& initial) {
    if (gName)
        return std::nullopt;
    NameRequest request{caption, prompt, initial};
    gName = &request;
    const int result = DialogBox(instance, kNameTemplate.name, owner, AsFarProc(NameProc));
    gName = nullptr;
    if (result != IDOK)
        return std::nullopt;
    return request.text;
}

Overwrite askOverwrite(HINSTANCE instance, HWND owner, const std::string& what) {
    gOverwritten = &what;
    const int result = DialogBox(instance, kOverwriteTemplate.name, owner, AsFarProc(OverwriteProc));
    gOverwritten = nullptr;
    switch (result) {
        case IDYES:
            return Overwrite::Yes;
        case IDNO:
            return Overwrite::No;
        case kOverwriteAll:
            return Overwrite::All;
        case kOverwriteNone:
            return Overwrite::None;
        default:
            return Overwrite::Stop;
    }
}

std::string progressBar(std::uint64_t part, std::uint64_t whole, int width) {
    const auto cells = static_cast<std::uint64_t>(std::max(width, 0));
    const std::uint64_t full = whole == 0 ? cells : std::min(cells, part * cells / whole);
    return std::string(full, '#') + std::string(cells - full, '.');
}

ProgressWindow::ProgressWindow(HINSTANCE instance, HWND owner, const std::string& caption) {
    gStopAsked = false;
    window_ = CreateDialog(instance, kProgressTemplate.name, owner, AsFarProc(ProgressProc));
    if (window_)
        SetWindowText(window_, caption.c_str());
}

ProgressWindow::~ProgressWindow() {
    if (window_ && IsWindow(window_))
        DestroyWindow(window_);
}

void ProgressWindow::show(const std::string& what, const std::string& counts, const std::string& bar) {
    SetDlgItemText(window_, kProgressWhat, what.c_str());
    SetDlgItemText(window_, kProgressCounts, counts.c_str());
    SetDlgItemText(window_, kProgressBar, bar.c_str());
}

bool ProgressWindow::stopAsked() const {
    return gStopAsked;
}

}  // namespace tz::host
