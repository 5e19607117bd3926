// Module definition of TZLPKUZ.
#include "tzlpkuz.h"

namespace {

// The dialog procedure is listed here under the upper-case name it also has in the code.
const tz::ExportEntry aExports[] = {
    {"WND_TAZLEAPP", 1, AsFarProc(Wnd_TazleApp)},
    {"DLG_PKUNZIP", 2, AsFarProc(DLG_PKUNZIP)},
};

const char* const aImports[] = {"TZLAPP"};

const tz::ModuleDescriptor descriptor = {
    "TZLPKUZ",
    "Tazle PKUnZip front-end",
    tz::ModuleKind::Program,
    aExports,
    sizeof(aExports) / sizeof(aExports[0]),
    aImports,
    sizeof(aImports) / sizeof(aImports[0]),
    WinMain,
    nullptr,
    0,
    aPkunzipStrings,
    nPkunzipStrings,
    aPkunzipDialogs,
    nPkunzipDialogs,
};

}  // namespace

TAZLE_MODULE(descriptor)
