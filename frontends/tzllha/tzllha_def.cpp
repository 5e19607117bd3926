// Module definition of TZLLHA.
#include "tzllha.h"

namespace {

// Both procedures have different types, so AsFarProc brings them to the one pointer type the table
// holds.
const tz::ExportEntry aExports[] = {
    {"WND_TAZLEAPP", 1, AsFarProc(Wnd_TazleApp)},
    {"DLG_LHARC", 2, AsFarProc(Dlg_Lharc)},
};

const char* const aImports[] = {"TZLAPP"};

const tz::ModuleDescriptor descriptor = {
    "TZLLHA",
    "Tazle LHarc front-end",
    tz::ModuleKind::Program,
    aExports,
    sizeof(aExports) / sizeof(aExports[0]),
    aImports,
    sizeof(aImports) / sizeof(aImports[0]),
    WinMain,
    nullptr,
    0,
    aLharcStrings,
    nLharcStrings,
    aLharcDialogs,
    nLharcDialogs,
};

}  // namespace

TAZLE_MODULE(descriptor)
