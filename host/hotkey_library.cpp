#include "host/hotkey_library.h"

namespace tz::host {

namespace {

// The routine `name` of the module, as the type of the declaration it is found for.
template <typename Fn>
void find(HMODULE module, const char* name, Fn& routine) {
    routine = reinterpret_cast<Fn>(GetProcAddress(module, name));
}

}  // namespace

HotKeyLibrary::HotKeyLibrary() {
    HMODULE hk = GetModuleHandle("TZHOTKEY");
    find(hk, "TZHOTKEYIN", hotKeyIn_);
    find(hk, "TZHOTKEYOUT", hotKeyOut_);
    find(hk, "MAKEHOTKEYHOOK", makeHook_);
    find(hk, "REMOVEHOTKEYHOOK", removeHook_);
    find(hk, "DOSETHK", doSetHK_);
}

bool HotKeyLibrary::registerHost(HWND window, HINSTANCE instance, HGLOBAL matrix, SHORT rows) {
    // The && skips the call when the routine was not found; on_ is then false, as when the library
    // answers 0.
    on_ = hotKeyIn_ && hotKeyIn_(window, instance, matrix, rows) != 0;
    return on_;
}

void HotKeyLibrary::unregister() {
    if (hotKeyOut_)
        hotKeyOut_();
    on_ = false;
}

int HotKeyLibrary::program(HWND window, int row, int entry, HGLOBAL matrix, SHORT rows) {
    if (!canProgram())
        return -1;
    // The library counts rows from 1.
    return doSetHK_(window, static_cast<WORD>(row + 1), static_cast<WORD>(entry), matrix, rows);
}

void HotKeyLibrary::rehook(HWND window, SHORT rows) {
    // Both are checked first, since removing the trap without being able to make it again would
    // leave none.
    if (removeHook_ && makeHook_) {
        removeHook_();
        makeHook_(window, rows);
    }
}

HotKeyLibrary::Paused::Paused(HotKeyLibrary& library, HWND window, SHORT rows)
    : library_(library), window_(window), rows_(rows) {
    if (library_.on_ && library_.removeHook_ && library_.makeHook_) {
        library_.removeHook_();
        paused_ = true;
    }
}

HotKeyLibrary::Paused::~Paused() {
    if (paused_ && library_.on_)
        library_.makeHook_(window_, rows_);
}

std::string HotKeyLibrary::keyText(WORD key, WORD flags) {
    constexpr int kFirstNamedKeyId = 536;   // keys 1 to 47
    constexpr int kFirstKeypadKeyId = 487;  // keys 96 to 144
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

}  // namespace tz::host
