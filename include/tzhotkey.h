// TZHOTKEY, the hot key library: the routines the host calls and the layout of the hot key matrix.
// The host links these at load time; everything else of the library is reached through its
// export table.
#pragma once

#include "tzwin.h"

// ---- Hot key matrix ----------------------------------------------------------------------------
// The host's block and the library's copy have one layout, without a header: rows of 12 entries,
// an entry three words low byte first (in-use flag, virtual-key code, modifier flags).

inline constexpr int HK_MAXROWS = 100;  // rows the library keeps at most
inline constexpr int HK_ENTRIES = 12;   // entries in a row
inline constexpr int HK_WORDS = 3;      // words in an entry
inline constexpr int HK_ENTRYBYTES = HK_WORDS * 2;
inline constexpr int HK_ROWBYTES = HK_ENTRIES * HK_ENTRYBYTES;  // 72

inline constexpr int HK_INUSE = 0;  // word 0: nonzero makes the entry a hot key; only the host sets it
inline constexpr int HK_KEY = 1;    // word 1: virtual-key code
inline constexpr int HK_FLAGS = 2;  // word 2: required modifiers

inline constexpr WORD HK_ALT = 1;
inline constexpr WORD HK_SHIFT = 2;
inline constexpr WORD HK_CTRL = 4;

// The hot key notification: WM_COMMAND with wParam HK_NOTIFY + entry, lParam low word the row
// (counted from 0), high word 0; sent from inside the keyboard hook when the key is released.
inline constexpr WORD HK_NOTIFY = 1360;

// ---- Routines the host calls -------------------------------------------------------------------

extern "C" {

// Registers the host window and its matrix block of nPanels rows (0 to HK_MAXROWS) and installs the
// trap. The library's instance when the trap was installed, 0 when one was already installed or
// when the row count or the block is not usable.
__attribute__((visibility("default"))) HINSTANCE TZHotKeyIn(HWND hWnd, HINSTANCE hInst, HGLOBAL hmatrix, SHORT nPanels);

// Ends an open setup dialog as a Cancel, gives back the registration's buffers and removes the
// trap. Returns 0.
__attribute__((visibility("default"))) int TZHotKeyOut(void);

// Copies the registered block again and installs the trap. 1 when installed, 0 when it already
// was, or when the row count or the block is not usable.
__attribute__((visibility("default"))) int MakeHotKeyHook(HWND hWnd, SHORT nPanels);

// Removes the trap and stops matching; the copy of the matrix stays. Returns 0.
__attribute__((visibility("default"))) int RemoveHotKeyHook(void);

// Programs entry `custom` (0 to 11) of row `user` (counted from 1) in a modal dialog. 1 after OK
// (the entry and all rows of the block rewritten), 0 after Cancel and, with nothing changed, while
// another setup dialog is open, -1 when the call is refused
// (outside a registration, a bad row, entry, row count or block) or the dialog cannot be made.
__attribute__((visibility("default"))) int DoSetHK(HWND hWnd, WORD user, WORD custom, HGLOBAL hmatrix, SHORT nPanels);

}  // extern "C"
