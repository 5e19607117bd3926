// The platform layer's interface for the system's modules: the routines of the old KERNEL, USER and
// DOS that the front-ends, the libraries and the host call, under their old names, with types and
// constants of this project's own making.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Types -------------------------------------------------------------------------------------

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using SHORT = std::int16_t;
using BOOL = int;
using UINT = std::uint16_t;

using WPARAM = std::uint16_t;
using LPARAM = std::intptr_t;  // wide enough for a pointer; 32-bit values sit in the low 32 bits
using LRESULT = std::intptr_t;

using HANDLE = std::uint16_t;  // 16-bit handles; 0 is none
using HWND = HANDLE;
using HINSTANCE = HANDLE;
using HMODULE = HANDLE;
using HGLOBAL = HANDLE;
using HCURSOR = HANDLE;
using HICON = HANDLE;
using HBRUSH = HANDLE;
using HMENU = HANDLE;
using HGDIOBJ = HANDLE;
using HFILE = int;

using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;

using FARPROC = void (*)();
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
using HOOKPROC = LRESULT (*)(int, WPARAM, LPARAM);

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

constexpr WORD LOWORD(std::uintptr_t v) {
    return static_cast<WORD>(v & 0xFFFF);
}
constexpr WORD HIWORD(std::uintptr_t v) {
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
constexpr DWORD MAKELONG(WORD low, WORD high) {
    return static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16);
}
constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
    return static_cast<LPARAM>(MAKELONG(low, high));
}
constexpr BYTE LOBYTE(WORD v) {
    return static_cast<BYTE>(v & 0xFF);
}

// An integer resource id or ordinal in place of a name (below 0x10000, as the old MAKEINTRESOURCE).
inline LPCSTR MAKEINTRESOURCE(WORD id) {
    return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id));
}
inline bool IS_INTRESOURCE(LPCSTR p) {
    return reinterpret_cast<std::uintptr_t>(p) < 0x10000;
}

// Function pointers travel as FARPROC, as they did in the old API.
template <typename F>
inline FARPROC AsFarProc(F f) {
    return reinterpret_cast<FARPROC>(f);
}

// ---- Structures --------------------------------------------------------------------------------

struct WNDCLASS {
    WORD style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
};

inline constexpr int OFS_MAXPATHNAME = 128;
struct OFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    WORD nErrCode;
    BYTE reserved[4];
    char szPathName[OFS_MAXPATHNAME];
};

// ---- Constants ---------------------------------------------------------------------------------

// Messages
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_SIZE = 0x0005;  // lParam: the client area's width in the low word, height in the high word
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_GETDLGCODE = 0x0087;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_VSCROLL = 0x0115;  // wParam: SB_LINEUP or SB_LINEDOWN
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_USER = 0x0400;

// Scroll requests (WM_VSCROLL)
inline constexpr WPARAM SB_LINEUP = 0;
inline constexpr WPARAM SB_LINEDOWN = 1;

// What a control wants from the dialog manager (WM_GETDLGCODE)
inline constexpr UINT DLGC_WANTARROWS = 0x0001;
inline constexpr UINT DLGC_WANTTAB = 0x0002;
inline constexpr UINT DLGC_WANTALLKEYS = 0x0004;
inline constexpr UINT DLGC_HASSETSEL = 0x0008;
inline constexpr UINT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr UINT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr UINT DLGC_RADIOBUTTON = 0x0040;
inline constexpr UINT DLGC_WANTCHARS = 0x0080;
inline constexpr UINT DLGC_STATIC = 0x0100;
inline constexpr UINT DLGC_BUTTON = 0x2000;

// Sizes (WM_SIZE)
inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;

// Buttons
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr WORD BN_CLICKED = 0;

// Edit fields
inline constexpr UINT EM_GETSEL = 0x00B0;
inline constexpr UINT EM_SETSEL = 0x00B1;  // lParam: start in the low word, end in the high word (0xFFFF: the end)
inline constexpr UINT EM_REPLACESEL = 0x00C2;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
inline constexpr WORD EN_SETFOCUS = 0x0100;
inline constexpr WORD EN_KILLFOCUS = 0x0200;
inline constexpr WORD EN_CHANGE = 0x0300;

// List boxes
inline constexpr UINT LB_ADDSTRING = 0x0180;
inline constexpr UINT LB_INSERTSTRING = 0x0181;
inline constexpr UINT LB_DELETESTRING = 0x0182;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
inline constexpr UINT LB_SETSEL = 0x0185;
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETSEL = 0x0187;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETTEXT = 0x0189;
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_SELECTSTRING = 0x018C;
inline constexpr UINT LB_GETTOPINDEX = 0x018E;
inline constexpr UINT LB_FINDSTRING = 0x018F;
inline constexpr UINT LB_GETSELCOUNT = 0x0190;
inline constexpr UINT LB_SETTABSTOPS = 0x0192;  // wParam stops, lParam an array of ints in dialog units
inline constexpr UINT LB_SETTOPINDEX = 0x0197;
inline constexpr UINT LB_SETCARETINDEX = 0x019E;
inline constexpr UINT LB_GETCARETINDEX = 0x019F;
inline constexpr LRESULT LB_OKAY = 0;
inline constexpr LRESULT LB_ERR = -1;
inline constexpr LRESULT LB_ERRSPACE = -2;
inline constexpr WORD LBN_SELCHANGE = 1;
inline constexpr WORD LBN_DBLCLK = 2;

// Window styles
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;  // a top-level window that always covers the screen
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD DS_MODALFRAME = 0x00000080;

// Control styles
inline constexpr DWORD BS_PUSHBUTTON = 0x0;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
inline constexpr DWORD BS_CHECKBOX = 0x2;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3;
inline constexpr DWORD BS_RADIOBUTTON = 0x4;
inline constexpr DWORD BS_GROUPBOX = 0x7;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
inline constexpr DWORD SS_LEFT = 0x0;
inline constexpr DWORD SS_CENTER = 0x1;
inline constexpr DWORD SS_RIGHT = 0x2;
inline constexpr DWORD SS_BLACKRECT = 0x4;
inline constexpr DWORD ES_LEFT = 0x0;
inline constexpr DWORD ES_PASSWORD = 0x20;
inline constexpr DWORD ES_AUTOHSCROLL = 0x80;
inline constexpr DWORD ES_NOHIDESEL = 0x100;
inline constexpr DWORD LBS_NOTIFY = 0x1;
inline constexpr DWORD LBS_SORT = 0x2;
inline constexpr DWORD LBS_MULTIPLESEL = 0x8;
inline constexpr DWORD LBS_USETABSTOPS = 0x80;
inline constexpr DWORD LBS_EXTENDEDSEL = 0x800;

// Class styles, cursors, brushes, showing
inline constexpr WORD CS_VREDRAW = 0x1;
inline constexpr WORD CS_HREDRAW = 0x2;
inline const LPCSTR IDC_ARROW = MAKEINTRESOURCE(32512);
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;

// Message boxes and dialog results
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Global memory
inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Files
inline constexpr UINT OF_READ = 0x0000;
inline constexpr UINT OF_WRITE = 0x0001;
inline constexpr UINT OF_READWRITE = 0x0002;
inline constexpr UINT OF_SHARE_COMPAT = 0x0000;
inline constexpr UINT OF_CREATE = 0x1000;
inline constexpr UINT OF_EXIST = 0x4000;
inline constexpr HFILE HFILE_ERROR = -1;
inline constexpr int SEEK_FROM_START = 0;  // _llseek origins
inline constexpr int SEEK_FROM_CURRENT = 1;
inline constexpr int SEEK_FROM_END = 2;

// Hooks
inline constexpr int WH_KEYBOARD = 2;
inline constexpr int HC_ACTION = 0;
inline constexpr int HC_NOREMOVE = 3;

// Virtual keys
inline constexpr WORD VK_CANCEL = 0x03;
inline constexpr WORD VK_BACK = 0x08;
inline constexpr WORD VK_TAB = 0x09;
inline constexpr WORD VK_CLEAR = 0x0C;
inline constexpr WORD VK_RETURN = 0x0D;
inline constexpr WORD VK_SHIFT = 0x10;
inline constexpr WORD VK_CONTROL = 0x11;
inline constexpr WORD VK_MENU = 0x12;
inline constexpr WORD VK_PAUSE = 0x13;
inline constexpr WORD VK_CAPITAL = 0x14;
inline constexpr WORD VK_ESCAPE = 0x1B;
inline constexpr WORD VK_SPACE = 0x20;
inline constexpr WORD VK_PRIOR = 0x21;
inline constexpr WORD VK_NEXT = 0x22;
inline constexpr WORD VK_END = 0x23;
inline constexpr WORD VK_HOME = 0x24;
inline constexpr WORD VK_LEFT = 0x25;
inline constexpr WORD VK_UP = 0x26;
inline constexpr WORD VK_RIGHT = 0x27;
inline constexpr WORD VK_DOWN = 0x28;
inline constexpr WORD VK_INSERT = 0x2D;
inline constexpr WORD VK_DELETE = 0x2E;
inline constexpr WORD VK_NUMPAD0 = 0x60;
inline constexpr WORD VK_MULTIPLY = 0x6A;
inline constexpr WORD VK_ADD = 0x6B;
inline constexpr WORD VK_SEPARATOR = 0x6C;
inline constexpr WORD VK_SUBTRACT = 0x6D;
inline constexpr WORD VK_DECIMAL = 0x6E;
inline constexpr WORD VK_DIVIDE = 0x6F;
inline constexpr WORD VK_F1 = 0x70;
inline constexpr WORD VK_F16 = 0x7F;
inline constexpr WORD VK_NUMLOCK = 0x90;

// Key data bits of a keyboard hook's lParam
inline constexpr DWORD KF_ALTDOWN_BIT = 1u << 29;
inline constexpr DWORD KF_PREVDOWN_BIT = 1u << 30;
inline constexpr DWORD KF_RELEASE_BIT = 1u << 31;

// WinExec results below 32
inline constexpr WORD EXEC_FILE_NOT_FOUND = 2;
inline constexpr WORD EXEC_PATH_NOT_FOUND = 3;
inline constexpr WORD EXEC_ACCESS_DENIED = 5;
inline constexpr WORD EXEC_OUT_OF_MEMORY = 8;
inline constexpr WORD EXEC_NOT_A_PROGRAM = 11;

// ---- KERNEL ------------------------------------------------------------------------------------

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
LPVOID GlobalLock(HGLOBAL h);
BOOL GlobalUnlock(HGLOBAL h);   // TRUE while the block stays locked
HGLOBAL GlobalFree(HGLOBAL h);  // 0 on success, the handle on failure
DWORD GlobalSize(HGLOBAL h);
BOOL UnlockSegment(UINT segment);  // the library start's data segment; nothing to do here

HFILE OpenFile(LPCSTR lpFileName, OFSTRUCT* lpReOpenBuff, UINT style);
LONG _llseek(HFILE h, LONG offset, int origin);
UINT _lread(HFILE h, void* buffer, UINT bytes);  // bytes read, (UINT)-1 on error
UINT _lwrite(HFILE h, const void* buffer, UINT bytes);
HFILE _lclose(HFILE h);  // 0 on success, HFILE_ERROR otherwise

int GetModuleFileName(HINSTANCE hInst, LPSTR lpFilename, int size);
HMODULE GetModuleHandle(LPCSTR moduleName);
HINSTANCE LoadLibrary(LPCSTR lpLibFileName);  // below 32 on failure
void FreeLibrary(HINSTANCE hLib);
FARPROC GetProcAddress(HINSTANCE hModule, LPCSTR lpProcName);  // name, or MAKEINTRESOURCE(ordinal)
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE hInst);
void FreeProcInstance(FARPROC proc);
UINT WinExec(LPCSTR lpCmdLine, int nCmdShow);
// The platform's own: TRUE when WinExec would start a task of a module of the system for this
// command line (its first word names one, by the loader's rule), FALSE for an outside program.
BOOL NamesSystemModule(LPCSTR lpCmdLine);

LPSTR lstrcpy(LPSTR dst, LPCSTR src);
LPSTR lstrcat(LPSTR dst, LPCSTR src);
int lstrlen(LPCSTR s);
int lstrcmpi(LPCSTR a, LPCSTR b);
// The %s, %c, %d, %u (with l for long) forms. wsprintf trusts the caller as the old one did;
// wsnprintf never writes more than size bytes, the terminating zero included, and returns the
// length written (the text cut at the buffer's end when it would not fit).
int wsprintf(LPSTR buffer, LPCSTR format, ...);
int wsnprintf(LPSTR buffer, int size, LPCSTR format, ...);
LPSTR AnsiUpper(LPSTR s);
LPSTR AnsiLower(LPSTR s);

// ---- DOS services (INT 21h) --------------------------------------------------------------------

// 0Eh: select the default drive (0 = A:); returns the number of drive letters.
BYTE DosSelectDisk(BYTE drive);
// 19h: the default drive (0 = A:).
BYTE DosGetCurrentDisk();
// 3Bh: change the current directory of the path's drive (or the default drive); 0 on success,
// otherwise the DOS error (3, path not found).
WORD DosChangeDir(LPCSTR path);

// ---- USER --------------------------------------------------------------------------------------

int LoadString(HINSTANCE hInst, UINT id, LPSTR buffer, int size);
HCURSOR LoadCursor(HINSTANCE hInst, LPCSTR name);
HGDIOBJ GetStockObject(int object);

BOOL RegisterClass(const WNDCLASS* wc);
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height, HWND parent,
                  HMENU menu, HINSTANCE hInst, LPVOID param);
BOOL DestroyWindow(HWND hwnd);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ShowWindow(HWND hwnd, int nCmdShow);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);  // cells
BOOL IsWindow(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
HWND GetParent(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND GetActiveWindow();
void SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR buffer, int size);
int GetDlgCtrlID(HWND hwnd);
// GWL_STYLE alone: the window's style bits (a control's WS_TABSTOP, say).
inline constexpr int GWL_STYLE = -16;
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);  // the value it had

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);  // 0 at WM_QUIT
// A message if one waits, without waiting for one; the other tasks run meanwhile. For work that
// takes long, between its parts.
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT flags);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
void PostQuitMessage(int exitCode);

int DialogBox(HINSTANCE hInst, LPCSTR templateName, HWND owner, FARPROC dialogProc);
HWND CreateDialog(HINSTANCE hInst, LPCSTR templateName, HWND owner, FARPROC dialogProc);
void EndDialog(HWND hDlg, int result);
BOOL IsDialogMessage(HWND hDlg, MSG* msg);
HWND GetDlgItem(HWND hDlg, int id);
void SetDlgItemText(HWND hDlg, int id, LPCSTR text);
int GetDlgItemText(HWND hDlg, int id, LPSTR buffer, int size);
LRESULT SendDlgItemMessage(HWND hDlg, int id, UINT message, WPARAM wParam, LPARAM lParam);
void CheckRadioButton(HWND hDlg, int firstId, int lastId, int checkId);
void CheckDlgButton(HWND hDlg, int id, UINT check);
UINT IsDlgButtonChecked(HWND hDlg, int id);
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

FARPROC SetWindowsHook(int filterType, FARPROC hookProc);  // the next hook in the chain
BOOL UnhookWindowsHook(int filterType, FARPROC hookProc);
LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, FARPROC* lplpfnNextHook);
SHORT GetKeyState(int virtualKey);  // negative while the key is down
