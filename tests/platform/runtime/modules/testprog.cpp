// A program module for the runtime's tests, built twice under two names. Its command line is the
// handle of a window to report to: it sends WM_USER with the library's counter after one bump
// and its hPrevInstance, then ends.
#include <cstdlib>

#include "testlib.h"
#include "tzmodule.h"

static int TestWinMain(HINSTANCE, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int) {
    HWND hwndReport = static_cast<HWND>(std::atoi(lpszCmdLine));
    SendMessage(hwndReport, WM_USER, TESTLIBBUMP(), static_cast<LPARAM>(hPrevInstance));
    return 0;
}

static const char* const aImports[] = {"TESTLIB"};
static const tz::ModuleDescriptor descriptor{TESTPROG_NAME,
                                             "runtime test program",
                                             tz::ModuleKind::Program,
                                             nullptr,
                                             0,
                                             aImports,
                                             1,
                                             TestWinMain,
                                             nullptr,
                                             0,
                                             nullptr,
                                             0,
                                             nullptr,
                                             0};
TAZLE_MODULE(descriptor)
