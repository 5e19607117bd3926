// TZLPKUZ, the PKUNZIP front-end: its settings record, control ids, routines and resources.
#pragma once

#include "frame.h"
#include "tzmodule.h"

// Settings record, stored byte for byte in tzlcfg\tzlpkuz.cfg.
struct config {
    SHORT pku_dirs;
    SHORT pku_newer;
    SHORT pku_overwrite;
    SHORT pku_unscramble;
};
extern config Config;

// Resource and control ids of "PKUNZIP_DIALOG"
inline constexpr int IDC_ABOUT = 3;
inline constexpr int IDC_LOADCONFIG = 4;
inline constexpr int IDC_SAVECONFIG = 5;
inline constexpr int IDC_PKU_UNSCRAMBLE = 100;
inline constexpr int IDC_PKU_DIRS = 101;
inline constexpr int IDC_PKU_NEWER = 102;
inline constexpr int IDC_PKU_OVERWRITE = 103;
inline constexpr int IDC_PKU_PASSWORD = 110;
inline constexpr int IDC_PKU_ZIPFILE = 111;

BOOL DLG_PKUNZIP(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

// Builds the extract command in lpCmd (BUFSIZE bytes) from the record, the paths, the archive name
// and the password: CMD_OK, or CMD_TOOLONG or CMD_NOSOURCE with lpCmd left empty.
int BuildUnzipCmd(LPSTR lpCmd, const config* lpCfg, LPCSTR lpSrc, LPCSTR lpDst, LPCSTR lpZip, LPCSTR lpPass);

extern const tz::StringResource aPkunzipStrings[];
extern const std::size_t nPkunzipStrings;
extern const tz::DialogTemplate aPkunzipDialogs[];
extern const std::size_t nPkunzipDialogs;
