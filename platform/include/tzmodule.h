// What a module of the system carries, as an old module definition file and resource script did:
// its name and kind, its export table, the modules it links at load time, its entry point and its
// resources. Each module defines one descriptor and makes it visible with TAZLE_MODULE.
#pragma once

#include "tzwin.h"

namespace tz {

struct ExportEntry {
    const char* name;  // as in the module definition file; looked up without regard to case
    WORD ordinal;
    FARPROC address;
};

struct StringResource {
    UINT id;
    const char* text;
};

inline constexpr WORD kNoControlId = 0xFFFF;  // a static control without an id

struct DialogItemTemplate {
    WORD id;
    const char* className;  // "BUTTON", "EDIT", "STATIC", "LISTBOX"
    const char* text;
    short x, y, cx, cy;  // dialog units
    DWORD style;
};

struct DialogTemplate {
    const char* name;
    const char* caption;
    short x, y, cx, cy;  // dialog units
    DWORD style;
    const char* fontName;  // nullptr: the system font
    WORD pointSize;
    const DialogItemTemplate* items;
    std::size_t itemCount;
};

enum class ModuleKind { Program, Library };

using WinMainProc = int (*)(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow);
using LibMainProc = int (*)(HINSTANCE hInstance, WORD wDataSeg, WORD cbHeapSize, LPSTR lpszCmdLine);

struct ModuleDescriptor {
    const char* name;  // module name, e.g. "TZLPKZ"
    const char* description;
    ModuleKind kind;
    const ExportEntry* exports;
    std::size_t exportCount;
    const char* const* imports;  // names of library modules linked at load time
    std::size_t importCount;
    WinMainProc winMain;  // programs
    LibMainProc libMain;  // libraries (may be null)
    WORD heapSize;        // libraries: the local heap of the module definition
    const StringResource* strings;
    std::size_t stringCount;
    const DialogTemplate* dialogs;
    std::size_t dialogCount;
};

inline constexpr const char* kDescriptorSymbol = "TazleModuleDescriptor";

}  // namespace tz

// The one symbol through which the runtime finds a module's descriptor.
#define TAZLE_MODULE(descriptor)                                                                              \
    extern "C" __attribute__((visibility("default"))) const ::tz::ModuleDescriptor* TazleModuleDescriptor() { \
        return &(descriptor);                                                                                 \
    }
