// TZLAPP, the path link library: the host leaves its source and destination paths here, as a
// head and a tail each, and a front-end has them joined into its own two buffers. Both routines
// are linked by name at load time, so they are visible beyond the module.
#pragma once

#include "tzwin.h"

extern "C" {

// Joins head and tail of the source path into the block hSrcPath and those of the destination
// path into hDstPath. Before any SETTAZLEPATHS a block gets the empty text; a path is cut at its
// block's size; a block that cannot be locked is not written. Returns 0.
__attribute__((visibility("default"))) WORD GETTAZLEPATHS(HGLOBAL hSrcPath, HGLOBAL hDstPath);

// Keeps the four pointers (not the texts, which stay the host's). Returns 0.
__attribute__((visibility("default"))) WORD SETTAZLEPATHS(LPCSTR lpSrcTail, LPCSTR lpDstTail, LPCSTR lpSrcHead,
                                                          LPCSTR lpDstHead);

}  // extern "C"
