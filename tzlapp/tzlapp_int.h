// Inside TZLAPP: the library start and the module's resources.
#pragma once

#include "tzlapp.h"
#include "tzmodule.h"

int LibMain(HINSTANCE hModule, WORD wDataSeg, WORD cbHeapSize, LPSTR lpszCmdLine);
