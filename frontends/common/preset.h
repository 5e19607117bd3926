// The archive name preset: the archive name taken from the file selected in the host's file list.
// Shared by the ZIP-extracting and the LHA-extracting front-ends.
#pragma once

#include "tzwin.h"

inline constexpr int IDC_HOSTFILES = 301;  // the host's file list in its dialog window
inline constexpr int ARCNAMELEN = 12;      // the preset takes at most this many characters

// Cuts an item text to its archive name, in place: up to the first tab, at most ARCNAMELEN
// characters, then upper case.
void CutArchiveName(LPSTR lpName);

// Fills lpTarget (BUFSIZE bytes) with the preset: the cut name of the selected item with the lowest
// index in list box 301 of hDlgTazle, or "tmp" when there is none. Uses lpBuf as scratch.
void PresetArchiveName(LPSTR lpTarget);
