// The module definition of TZLAPP: name, description, exports and the local heap.
#include <iterator>

#include "tzlapp_int.h"

static const tz::ExportEntry AppExports[] = {
    {"GETTAZLEPATHS", 1, AsFarProc(GETTAZLEPATHS)},
    {"SETTAZLEPATHS", 2, AsFarProc(SETTAZLEPATHS)},
};

static const tz::ModuleDescriptor AppDescriptor = {
    "TZLAPP",
    "Tazle! path link library",
    tz::ModuleKind::Library,
    AppExports,
    std::size(AppExports),
    nullptr,
    0,
    nullptr,
    LibMain,
    1024,  // local heap, unused
    nullptr,
    0,
    nullptr,
    0,
};

TAZLE_MODULE(AppDescriptor)
