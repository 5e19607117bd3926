// The hot key library's own declarations: its state, shared by every caller and by the hook
// procedures whatever task they run in, and its internal routines.
#pragma once

#include <cstddef>

#include "tzhotkey.h"
#include "tzmodule.h"

inline constexpr int HK_BUFSIZE = 80;         // the two text buffers of a registration
inline constexpr WORD HK_KEYCAPTURED = 1026;  // WM_COMMAND from the capture hook to the dialog
inline constexpr int IDC_HOTKEYTEXT = 205;    // the dialog's hot key text

// ---- Library state (libmain) -------------------------------------------------------------------

extern HINSTANCE hInstHK;  // the library's own instance
extern HWND hWndParent;    // the host window that gets the notifications
extern HGLOBAL hspeed;     // the host's matrix block, as given last
extern WORD wCNum;         // rows of hotmatrix in force
extern WORD hotmatrix[HK_MAXROWS][HK_ENTRIES][HK_WORDS];
extern WORD bHotOn;          // the trap hook is installed
extern WORD bDoHotKey;       // matching is on
extern FARPROC lpfnHook;     // the trap hook as installed
extern FARPROC lpfnOldHook;  // the hook after it
extern WORD wUser;           // row of the last match; the dialog's row, counted from 1
extern WORD wVButton;        // entry of the last match
extern HGLOBAL hbuf, hbuf2;  // the registration's text buffers
extern LPSTR buf, buf2;      // ... locked while held

extern WORD wCustom;         // entry the dialog edits
extern WORD wTmpHotKey;      // key chosen in the dialog
extern WORD wTmpOtherReqd;   // modifiers chosen in the dialog
extern HWND hProgHKDlg;      // the open dialog; 0 once it is ended
extern WORD bInSetHK;        // a DoSetHK has not returned yet
extern FARPROC lpGetKHProc;  // the capture hook as installed
extern FARPROC lpOldKH;      // the hook after it

// ---- The trap's index of hotmatrix (libmain) -----------------------------------------------------
// For each key code, where its in-use entries stand, as places row * 12 + entry. The first entry in
// row-major order that the rule lets pass depends only on which modifiers are held, so the index
// keeps it for each of the eight sets; and, to ask Shift and Ctrl only where an entry needs them,
// the first entry needing each, for the modifiers tested before it.

inline constexpr int HK_MODSETS = 8;       // sets of Alt, Shift and Ctrl
inline constexpr int HK_DIRECTKEYS = 256;  // key codes indexed by their value; the rest searched
inline constexpr int HK_PLACES = HK_MAXROWS * HK_ENTRIES;
inline constexpr WORD HK_NOPLACE = 0xFFFF;

typedef struct tagHKKEYINDEX {
    WORD wFirst[HK_MODSETS];  // first entry whose modifiers are all in the set
    WORD wFirstShift[2];      // first needing Shift, by Alt held
    WORD wFirstCtrl[4];       // first needing Ctrl, by Alt and Shift held
} HKKEYINDEX;

typedef struct tagHKINDEX {
    HKKEYINDEX keys[HK_DIRECTKEYS];
    WORD cOtherKeys;            // key codes from HK_DIRECTKEYS up that are in use
    WORD wOtherKey[HK_PLACES];  // ... ascending
    HKKEYINDEX otherKeys[HK_PLACES];
} HKINDEX;

extern HKINDEX hotindex;  // the index of hotmatrix, rebuilt with every copy of it

// Builds the index of all HK_MAXROWS rows of lpMatrix; the rows in force are chosen when matching.
void IndexHotKeys(const WORD (*lpMatrix)[HK_ENTRIES][HK_WORDS], HKINDEX* lpIndex);

int LibMain(HINSTANCE hModule, WORD wDataSeg, WORD cbHeapSize, LPSTR lpszCmdLine);

// Whether nRows (0 to HK_MAXROWS) rows can be copied to or from block h.
int HKBlockHolds(HGLOBAL h, int nRows);
// Copy nRows rows from the start of block h into hotmatrix, or back; 0 when HKBlockHolds says
// no or the block cannot be locked, and then nothing is copied. Both index hotmatrix again: the
// copy is written back only after an edit of it, which is in force from then on.
int HKCopyFromBlock(HGLOBAL h, int nRows);
int HKCopyToBlock(HGLOBAL h, int nRows);

// ---- regis ---------------------------------------------------------------------------------------

int WEP(int bSystemExit);

// ---- tzhook --------------------------------------------------------------------------------------

using KEYSTATEPROC = SHORT (*)(int);

LRESULT CBHook(int nCode, WPARAM wParam, LPARAM lParam);
int ProgrammedHotKey(WPARAM wParam, LPARAM lParam);

// The matching rule over plain values, through the index of a matrix: the first in-use entry
// (row-major) of the first wRows rows whose key is wKey, released, with its required modifiers held.
// Shift and Ctrl are asked of lpfnKeyState, and only for an entry that needs them. 1 with the place
// in *lpwRow and *lpwEntry on a match, else 0 (and the two are left alone).
int MatchHotKey(const HKINDEX* lpIndex, WORD wRows, WPARAM wKey, DWORD dwKeyData, KEYSTATEPROC lpfnKeyState,
                WORD* lpwRow, WORD* lpwEntry);

// ---- proghot -------------------------------------------------------------------------------------

int MakeGetKH(HINSTANCE hInst);
LRESULT GetKHProc(int nCode, WPARAM wParam, LPARAM lParam);
int RemoveGetKH(void);

// Keys the capture hook reports: 1 to 15, 19, 21 to 57, 65 to 90, 96 to 144.
int AcceptedKey(WORD wKey);

// ---- hkdlg ---------------------------------------------------------------------------------------

BOOL SetHKDlg(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
// Ends an open setup dialog as a Cancel and removes its capture hook; nothing when none is open.
void CancelSetHKDlg(void);
int BuildHKString(LPSTR buffer, WORD key, WORD flags, HINSTANCE hInst);

// ---- resources (tzhotkey_rc) ---------------------------------------------------------------------

extern const tz::StringResource HKStrings[];
extern const std::size_t cHKStrings;
extern const tz::DialogTemplate HKDialogs[];
extern const std::size_t cHKDialogs;
