// FZ: an empty library module, with a file name shorter than any front-end's. The settings file target asks the frame
// for the file beside "its" executable; this module's file, copied into the target's temporary tree, stands for it.
#include "tzmodule.h"

static const tz::ModuleDescriptor FuzzModDescriptor = {
    "FZ",
    "Stands for a front-end's file in the fuzz targets",
    tz::ModuleKind::Library,
    nullptr,
    0,
    nullptr,
    0,
    nullptr,
    nullptr,
    0,
    nullptr,
    0,
    nullptr,
    0,
};

TAZLE_MODULE(FuzzModDescriptor)
