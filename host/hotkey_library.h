// The hot key library as the host uses it: its routines found by name in the loaded TZHOTKEY
// (the module is linked at load time; nothing of it is bound into tazle itself), the registration
// of the host's window and matrix, and the programming of one entry.
#pragma once

#include <string>

#include "tzhotkey.h"

namespace tz::host {

class HotKeyLibrary {
public:
    // Finds the routines; any that is missing leaves the hot keys off.
    HotKeyLibrary();
    HotKeyLibrary(const HotKeyLibrary&) = delete;
    HotKeyLibrary& operator=(const HotKeyLibrary&) = delete;

    // Registers the window and its block of `rows` rows and installs the trap; whether the hot
    // keys are on.
    bool registerHost(HWND window, HINSTANCE instance, HGLOBAL matrix, SHORT rows);
    // Ends the registration (and an open setup dialog).
    void unregister();
    // Whether an entry can be programmed: the library is there and the host registered.
    bool canProgram() const { return doSetHK_ && on_; }

    // Programs entry `entry` of row `row` (from 0) in the library's dialog; 1 after OK, 0 after
    // Cancel, -1 when refused or when it cannot program.
    int program(HWND window, int row, int entry, HGLOBAL matrix, SHORT rows);
    // The trap again, so that it copies the block anew.
    void rehook(HWND window, SHORT rows);

    // The trap off while one of the host's own dialogs is open, so that no key typed there is
    // taken from it and nothing is started over it; on again at the end, with the block as it
    // is then.
    class Paused {
    public:
        Paused(HotKeyLibrary& library, HWND window, SHORT rows);
        ~Paused();
        Paused(const Paused&) = delete;
        Paused& operator=(const Paused&) = delete;

    private:
        HotKeyLibrary& library_;
        HWND window_;
        SHORT rows_;
        bool paused_ = false;
    };

    // A hot key as the library's dialog names it ("Ctl F7"), with the key names of its own string
    // table, so that the button row and the dialog spell keys alike; "None" for a key it has no
    // name for.
    static std::string keyText(WORD key, WORD flags);

private:
    // The library's own declarations give the types; the addresses come from its export table.
    decltype(&TZHotKeyIn) hotKeyIn_ = nullptr;
    decltype(&TZHotKeyOut) hotKeyOut_ = nullptr;
    decltype(&MakeHotKeyHook) makeHook_ = nullptr;
    decltype(&RemoveHotKeyHook) removeHook_ = nullptr;
    decltype(&DoSetHK) doSetHK_ = nullptr;
    bool on_ = false;
};

}  // namespace tz::host
