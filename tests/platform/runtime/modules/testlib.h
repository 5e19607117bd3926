/*
 * Gives the library's one export C linkage and default visibility, so its plain name can be looked
 * up.
 */
#pragma once
#include "tzwin.h"
extern "C" __attribute__((visibility("default"))) WORD TESTLIBBUMP();
