// Module definition of TZLULHA.
#include "tzlulha.h"

namespace {

// Joins the frame's entry point and window procedure with this program's dialog procedure and
// resources in one descriptor.
const tz::ExportEntry aExports[] = {
    {"WND_TAZLEAPP", 1, AsFarProc(Wnd_TazleApp)},
    {"DLG_UNLHARC", 2, AsFarProc(Dlg_UnLharc)},
};

const char* const aImports[] = {"TZLAPP"};

const tz::ModuleDescriptor descriptor = {
    "TZLULHA",
    "Tazle UnLHarc front-end",
    tz::ModuleKind::Program,
    aExports,
    sizeof(aExports) / sizeof(aExports[0]),
    aImports,
    sizeof(aImports) / sizeof(aImports[0]),
    WinMain,
    nullptr,
    0,
    aUnlharcStrings,
    nUnlharcStrings,
    aUnlharcDialogs,
    nUnlharcDialogs,
};

}  // namespace

TAZLE_MODULE(descriptor)
