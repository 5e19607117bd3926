// TZLULHA, the UNLHARC front-end: its settings record, control ids, routines and resources.
#pragma once

#include "frame.h"
#include "tzmodule.h"

// Settings record, stored byte for byte in tzlulha.cfg.
struct config {
    SHORT ulh_dirs;
};
extern config Config;

// Resource and control ids of "UNLHARC_DIALOG"
inline constexpr int IDC_ABOUT = 3;
inline constexpr int IDC_LOADCONFIG = 4;  // "Set Tazle.INI": reads the settings file
inline constexpr int IDC_SAVECONFIG = 5;  // "Load Tazle.INI": writes it
inline constexpr int IDC_ULH_DIRS = 111;
inline constexpr int IDC_ULH_ARCHIVE = 130;

BOOL Dlg_UnLharc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

// Builds the extract command in lpCmd (BUFSIZE bytes) from the record, the paths and the archive
// name: CMD_OK, or CMD_TOOLONG or CMD_NOSOURCE with lpCmd left empty.
int BuildUnlharcCmd(LPSTR lpCmd, const config* lpCfg, LPCSTR lpSrc, LPCSTR lpDst, LPCSTR lpArchive);

extern const tz::StringResource aUnlharcStrings[];
extern const std::size_t nUnlharcStrings;
extern const tz::DialogTemplate aUnlharcDialogs[];
extern const std::size_t nUnlharcDialogs;
