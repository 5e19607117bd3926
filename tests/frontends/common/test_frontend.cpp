// The test front-end's values for the frame.
#include "test_frontend.h"

#include <iterator>

std::string gTestCommand = "pkzip ";
std::string gTestPassword;
std::string gTestTail;
int gTestRefusal = CMD_OK;
int gDoAppRuns;
int gDoAppResult;

const char szAppClass[] = "TzlTest";

const WORKBUF aWorkBufs[] = {
    {&hCmdLine, &lpCmdLine, BUFSIZE},
    {&hDlgName, &lpDlgName, BUFSIZE},
    {&hSrcPath, &lpSrcPath, BUFSIZE},
    {&hDstPath, &lpDstPath, BUFSIZE},
    {&hExcludeBuf, &lpExcludeBuf, BUFSIZE},
    {&hIncludeBuf, &lpIncludeBuf, BUFSIZE},
    {&hPassword, &lpPassword, PASSWORDSIZE},
#ifdef TEST_BUFFER_FAILS
    {&hZipFile, &lpZipFile, 0},  // a block of no bytes cannot be had
#else
    {&hZipFile, &lpZipFile, BUFSIZE},
#endif
    {&hLharcFile, &lpLharcFile, BUFSIZE},
    {&hBuf, &lpBuf, BUFSIZE},
};
const int nWorkBufs = sizeof(aWorkBufs) / sizeof(aWorkBufs[0]);

static BOOL Dlg_Test(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        EndDialog(hDlg, wParam == IDOK ? 1 : 0);
        return TRUE;
    }
    return FALSE;
}
const DLGPROC pfnDlgProc = Dlg_Test;

config Config;
static const config CfgDefaults = {1, 2, 3};
const CONFIGINFO CfgInfo = {"\\", "tzltest.cfg", &Config, &CfgDefaults, sizeof(config)};

int DoApp() {
    gDoAppRuns++;
    win_chdir(lpSrcPath);
    CmdStart(lpCmdLine, gTestCommand.c_str());
    if (!gTestPassword.empty())
        CmdAppendPasswordSwitch(lpCmdLine, gTestPassword.c_str());
    CmdAppend(lpCmdLine, gTestTail.c_str());
    int nBuilt = CmdOverflow() ? CMD_TOOLONG : gTestRefusal;
    if (nBuilt != CMD_OK)
        lpCmdLine[0] = 0;
    gDoAppResult = RunBuiltCmd(nBuilt);
    return gDoAppResult;
}

namespace {

constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;
const tz::DialogItemTemplate aTestItems[] = {
    {IDC_TEST_EDIT, "EDIT", "", 4, 4, 60, 12, CHILD | WS_BORDER | WS_TABSTOP},
    {IDOK, "BUTTON", "&Ok", 4, 20, 40, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
    {IDCANCEL, "BUTTON", "Ca&ncel", 50, 20, 40, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
};
const tz::DialogTemplate aTestDialogs[] = {
    {"TEST_DIALOG", "Setup Test", 10, 10, 100, 40, WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME, nullptr, 0,
     aTestItems, std::size(aTestItems)},
};
const tz::StringResource aTestStrings[] = {{IDS_DLGNAME, "TEST_DIALOG"}};
const tz::ExportEntry aTestExports[] = {
    {"WND_TAZLEAPP", 1, AsFarProc(Wnd_TazleApp)},
    {"DLG_TEST", 2, AsFarProc(Dlg_Test)},
};
const tz::ModuleDescriptor TestDescriptor = {
    "TZLTEST",
    "frame test front-end",
    tz::ModuleKind::Program,
    aTestExports,
    std::size(aTestExports),
    nullptr,
    0,
    WinMain,
    nullptr,
    0,
    aTestStrings,
    std::size(aTestStrings),
    aTestDialogs,
    std::size(aTestDialogs),
};

}  // namespace

const tz::ModuleDescriptor& TestFrontendDescriptor() {
    return TestDescriptor;
}
