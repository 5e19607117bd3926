// The module definition of TZLPKZ: name, description, exports, the library it links and its
// resources.
#include <iterator>

#include "tzlpkz.h"

static const tz::ExportEntry PkzipExports[] = {
    {"WND_TAZLEAPP", 1, AsFarProc(Wnd_TazleApp)},
    {"DLG_PKZIP", 2, AsFarProc(Dlg_PKZip)},
};

static const char* const PkzipImports[] = {"TZLAPP"};

static const tz::ModuleDescriptor PkzipDescriptor = {
    "TZLPKZ",
    "Tazle! PKZIP front-end",
    tz::ModuleKind::Program,
    PkzipExports,
    std::size(PkzipExports),
    PkzipImports,
    std::size(PkzipImports),
    WinMain,
    nullptr,
    0,
    aPkzipStrings,
    nPkzipStrings,
    aPkzipDialogs,
    nPkzipDialogs,
};

TAZLE_MODULE(PkzipDescriptor)
