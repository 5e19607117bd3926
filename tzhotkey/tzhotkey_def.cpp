// The module definition of TZHOTKEY: name, description, export table and resources.
#include <iterator>

#include "tzhk.h"

static const tz::ExportEntry HKExports[] = {
    {"WEP", 1, AsFarProc(WEP)},  // resident name
    {"TZHOTKEYIN", 2, AsFarProc(TZHotKeyIn)},
    {"TZHOTKEYOUT", 3, AsFarProc(TZHotKeyOut)},
    {"MAKEGETKH", 4, AsFarProc(MakeGetKH)},
    {"GETKHPROC", 5, AsFarProc(GetKHProc)},
    {"REMOVEGETKH", 6, AsFarProc(RemoveGetKH)},
    {"DOSETHK", 7, AsFarProc(DoSetHK)},
    {"MAKEHOTKEYHOOK", 8, AsFarProc(MakeHotKeyHook)},
    {"REMOVEHOTKEYHOOK", 9, AsFarProc(RemoveHotKeyHook)},
    {"CBHOOK", 10, AsFarProc(CBHook)},
    {"SETHKDLG", 11, AsFarProc(SetHKDlg)},
};

static const tz::ModuleDescriptor HKDescriptor = {
    "TZHOTKEY",
    "TZHOTKEY Library Version 1.2",
    tz::ModuleKind::Library,
    HKExports,
    std::size(HKExports),
    nullptr,
    0,
    nullptr,
    LibMain,
    1024,  // local heap, unused; LibMain unlocks the data segment it leaves locked
    HKStrings,
    cHKStrings,
    HKDialogs,
    cHKDialogs,
};

TAZLE_MODULE(HKDescriptor)
