// Start of the library: the platform has set up the local heap; the data segment it leaves
// locked is unlocked again.
#include "tzlapp_int.h"

int LibMain(HINSTANCE hModule, WORD wDataSeg, WORD cbHeapSize, LPSTR lpszCmdLine) {
    (void)hModule;
    (void)lpszCmdLine;
    if (cbHeapSize != 0)
        UnlockSegment(wDataSeg);
    return 1;
}
