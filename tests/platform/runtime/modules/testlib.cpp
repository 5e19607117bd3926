// A library module for the runtime's tests: one word of data that every user sees.
#include "testlib.h"
#include "tzmodule.h"

static WORD wCounter;  // zero whenever the library is freshly loaded

WORD TESTLIBBUMP() {
    return ++wCounter;
}

static int LibMain(HINSTANCE, WORD, WORD, LPSTR) {
    return 1;
}

static const tz::ExportEntry aExports[] = {{"TESTLIBBUMP", 1, AsFarProc(TESTLIBBUMP)}};
static const tz::ModuleDescriptor descriptor{"TESTLIB",
                                             "runtime test library",
                                             tz::ModuleKind::Library,
                                             aExports,
                                             1,
                                             nullptr,
                                             0,
                                             nullptr,
                                             LibMain,
                                             1024,
                                             nullptr,
                                             0,
                                             nullptr,
                                             0};
TAZLE_MODULE(descriptor)
