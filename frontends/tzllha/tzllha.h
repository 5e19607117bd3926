// TZLLHA, the LHARC front-end: its settings record, control ids, routines and resources.
#pragma once

#include "frame.h"
#include "tzmodule.h"

// Settings record, stored byte for byte in tzllha.cfg.
struct config {
    SHORT lha_recur;
    SHORT lha_selfx;
    SHORT lha_files;
};
extern config Config;

// Resource and control ids of "LHARC_DIALOG"
inline constexpr int IDC_ABOUT = 3;
inline constexpr int IDC_LOADCONFIG = 4;
inline constexpr int IDC_SAVECONFIG = 5;
inline constexpr int IDC_LHA_ADD = 100;
inline constexpr int IDC_LHA_FRESHEN = 101;
inline constexpr int IDC_LHA_UPDATE = 102;
inline constexpr int IDC_LHA_MOVE = 103;
inline constexpr int IDC_LHA_SELFX = 110;
inline constexpr int IDC_LHA_RECUR = 111;
inline constexpr int IDC_LHA_ARCHIVE = 130;

BOOL Dlg_Lharc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

// Builds the LHARC command in lpCmd (BUFSIZE bytes) from the record, the destination path and the
// archive name: CMD_OK, or CMD_TOOLONG or CMD_NODEST with lpCmd left empty.
int BuildLharcCmd(LPSTR lpCmd, const config* lpCfg, LPCSTR lpDst, LPCSTR lpArchive);

extern const tz::StringResource aLharcStrings[];
extern const std::size_t nLharcStrings;
extern const tz::DialogTemplate aLharcDialogs[];
extern const std::size_t nLharcDialogs;
