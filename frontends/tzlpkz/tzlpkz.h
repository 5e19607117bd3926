// TZLPKZ, the PKZIP front-end: its settings record, control ids, routines and resources.
#pragma once

#include "frame.h"
#include "tzmodule.h"

// Settings record, stored byte for byte in tzlpkz.cfg.
struct config {
    SHORT pkz_path;
    SHORT pkz_recur;
    SHORT pkz_files;
    SHORT pkz_date;
    SHORT pkz_comp;
    SHORT pkz_scramble;
};
static_assert(sizeof(config) == 12);
extern config Config;

// Control ids of "PKZIP_DIALOG"
inline constexpr int IDC_ABOUT = 3;
inline constexpr int IDC_LOADCONFIG = 4;
inline constexpr int IDC_SAVECONFIG = 5;
inline constexpr int IDC_ADD = 100;
inline constexpr int IDC_ADDCHANGED = 101;
inline constexpr int IDC_UPDATE = 102;
inline constexpr int IDC_DEFAULT = 110;
inline constexpr int IDC_FAST = 111;
inline constexpr int IDC_MAXIMAL = 112;
inline constexpr int IDC_KEEPDATE = 120;
inline constexpr int IDC_LATESTDATE = 121;
inline constexpr int IDC_TODAY = 123;
inline constexpr int IDC_SCRAMBLE = 130;
inline constexpr int IDC_PASSWORD = 131;
inline constexpr int IDC_PATHNAMES = 132;
inline constexpr int IDC_RECURSE = 133;
inline constexpr int IDC_ZIPFILE = 140;
inline constexpr int IDC_EXCL_DEL = 150;
inline constexpr int IDC_EXCL_ADD = 151;
inline constexpr int IDC_EXCL_LIST = 152;
inline constexpr int IDC_EXCL_MASK = 153;
inline constexpr int IDC_INCL_MASK = 160;
inline constexpr int IDC_INCL_DEL = 161;
inline constexpr int IDC_INCL_ADD = 162;
inline constexpr int IDC_INCL_LIST = 163;

BOOL Dlg_PKZip(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

// Builds the PKZIP command in lpCmd (BUFSIZE bytes) from the record, the destination path, the
// archive name, the password and the two mask texts: CMD_OK, or CMD_TOOLONG or CMD_NODEST with
// lpCmd left empty.
int BuildZipCmd(LPSTR lpCmd, const config* lpCfg, LPCSTR lpDst, LPCSTR lpZip, LPCSTR lpPass, LPCSTR lpExclude,
                LPCSTR lpInclude);

extern const tz::StringResource aPkzipStrings[];
extern const std::size_t nPkzipStrings;
extern const tz::DialogTemplate aPkzipDialogs[];
extern const std::size_t nPkzipDialogs;
