// The frame that every front-end links: globals, working buffers and the routines of start-up,
// settings, change of directory, the dialogs' check boxes, bounded building of a command and the
// run-and-report step.
//
// Each front-end compiles its own copy of the frame (FRAME_SOURCES, see CMakeLists.txt) and
// defines, in its own modules, the values the frame asks for below:
//
//   const char szAppClass[]          window class name and window title, e.g. "TzlPKZip"
//   const WORKBUF aWorkBufs[]        its working buffers in table order: command line, dialog name,
//   const int nWorkBufs              source path, destination path, [exclusions, inclusions],
//                                    [password], [zip file | lharc file], scratch; each row names
//                                    the frame's handle and pointer globals and the size (BUFSIZE,
//                                    PASSWORDSIZE for the password). Rows it does not have are left
//                                    out; their globals stay 0 / nullptr.
//   const DLGPROC pfnDlgProc         its dialog procedure (Dlg_PKZip, ...), exported at ordinal 2
//   config Config                    its settings record: SHORT fields only, in file order
//   const CONFIGINFO CfgInfo         where the record lives on disk and its defaults, e.g.
//                                      static const config CfgDefaults = {0, 0, 100, 120, 110, 0};
//                                      const CONFIGINFO CfgInfo = {"\\", "tzlpkz.cfg",
//                                                                  &Config, &CfgDefaults, sizeof(config)};
//                                    ("\\tzlcfg\\" as directory part for TZLPKUZ). The defaults are
//                                    also the start-up values: the frame copies them into Config.
//   int DoApp()                      win_chdir(lpSrcPath) (result ignored), then its command
//                                      builder: CmdStart(lpCmdLine, "pkzip ") and CmdAppend(lpCmdLine,
//                                      ...) for every piece, CmdAppendPassword for the password
//                                      itself; then return RunBuiltCmd(<the builder's result>);
//
// Its string table holds string 1000 (IDS_DLGNAME), the name of its dialog template. Its module
// descriptor has kind Program, winMain WinMain, imports {"TZLAPP"}, and exports
//   {"WND_TAZLEAPP", 1, AsFarProc(Wnd_TazleApp)} and {"DLG_...", 2, AsFarProc(<dialog procedure>)}.
#pragma once

#include "tzwin.h"

// ---- Sizes -------------------------------------------------------------------------------------
inline constexpr int BUFSIZE = 128;  // a path or command: 127 characters and the zero
inline constexpr int PASSWORDSIZE = 32;
inline constexpr int FIELDLIMIT = 20;  // edit fields are read with this limit (19 characters)
inline constexpr UINT IDS_DLGNAME = 1000;

// ---- Globals of the frame ----------------------------------------------------------------------
extern HINSTANCE hInstTazleApp;  // the front-end's own instance
extern HWND hWndTazleApp;        // the hidden window that owns the dialog
extern WORD hInstTazle;          // first number of the command line: the host's instance
extern HWND hDlgTazle;           // second number: the host's dialog window
extern FARPROC lpfnDlg;          // the dialog procedure's instance; null until made

// Working buffers: handle and far pointer; 0 / nullptr where a front-end has no such buffer or
// where it could not be had.
extern HGLOBAL hCmdLine, hDlgName, hSrcPath, hDstPath, hExcludeBuf, hIncludeBuf, hPassword, hZipFile, hLharcFile, hBuf;
extern LPSTR lpCmdLine, lpDlgName, lpSrcPath, lpDstPath, lpExcludeBuf, lpIncludeBuf, lpPassword, lpZipFile, lpLharcFile,
    lpBuf;

// One working buffer of a front-end, in the order of allocation.
struct WORKBUF {
    HGLOBAL* phBuf;
    LPSTR* plpBuf;
    WORD wSize;
};

// Where a front-end's settings record lives and what it holds at first.
struct CONFIGINFO {
    LPCSTR lpszDirPart;      // put after the executable's directory: "\\" or "\\tzlcfg\\"
    LPCSTR lpszFileName;     // "tzlpkz.cfg", ...
    void* lpConfig;          // &Config
    const void* lpDefaults;  // the defaults, also the start-up values
    WORD wSize;              // record bytes: the file's size
};

// ---- Per front-end -----------------------------------------------------------------------------
extern const char szAppClass[];
extern const WORKBUF aWorkBufs[];
extern const int nWorkBufs;
extern const DLGPROC pfnDlgProc;
extern const CONFIGINFO CfgInfo;
int DoApp();

// ---- Routines of the frame ---------------------------------------------------------------------
// init
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow);
int TazleAppInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow);

// global
// Sets up the front-end. -1 when the class or the window cannot be made, when a working buffer
// cannot be had (every buffer taken so far is given back and no dialog runs) or when the command
// line is empty (not started by the host: the paths are not fetched and no dialog runs).
int InitializeGlobals(LPSTR lpszCmdLine, HINSTANCE hInstance);
int FreeGlobals();
LRESULT Wnd_TazleApp(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
void SetStartupConfig();                   // Config = CfgInfo's defaults
WORD ReadHostNumber(LPCSTR lpText);        // one number: blanks, sign, digits; low 16 bits
void ReadHostNumbers(LPCSTR lpszCmdLine);  // hInstTazle and hDlgTazle from the command line

// config
// Both build the file's path in lpBuf. A path that would not fit 127 characters is never built:
// lpBuf is left empty and the file is out of reach, as one that cannot be opened (no read, no
// write, Config unchanged). Both return 0.
int LoadConfig();
int SaveConfig();
BOOL BuildConfigPath();  // the path in lpBuf; FALSE when it cannot be had

// dlgopena
int win_chdir(LPCSTR lpPath);  // 1 on success, 0 on failure

// dlgctl: what the dialog procedures share
// A plain check box's field: 1 when it was 0, 0 when it was anything else; the box shows it.
void ToggleCheck(HWND hDlg, int nId, SHORT* pnField);
// An edit field's text into lpDst (at most 19 characters) when the notification is EN_KILLFOCUS.
void ReadFieldOnKillFocus(HWND hDlg, int nId, LPARAM lParam, LPSTR lpDst);
// The archive name field at OK: TRUE when the archiver gets its text whole. A text that holds a
// blank (the command tail is split at blanks) or is longer than the 19 characters the field is
// read with is refused: a message says why, the focus goes back to the field, FALSE. Uses lpBuf.
BOOL ArchiveNameFits(HWND hDlg, int nId);
// TRUE when an edit field's whole text fits the read of FIELDLIMIT bytes (19 characters).
BOOL FieldTextFits(HWND hDlg, int nId);
// The password field at OK, when the password is used: TRUE when it fits; else refused as
// ArchiveNameFits refuses a name.
BOOL PasswordFits(HWND hDlg, int nId);
// Refuses at OK: the message lpText, the focus back to field nId.
void RefuseAtOk(HWND hDlg, int nId, LPCSTR lpText);

// Bounded building of texts. Nothing is ever cut: a piece that does not fit whole is refused.
// TextAppend: appends lpSrc to the text in lpDst (a buffer of cbDst bytes) when the result fits;
//   otherwise lpDst is left as it was and the result is FALSE. Keeps no state.
// CmdStart: lpDst (BUFSIZE bytes) = lpSrc; clears the overflow mark and the password position.
// CmdAppend: TextAppend with BUFSIZE that remembers a refusal: after one refused piece every
//   later piece is refused too, so a command is never built with a piece missing in the middle.
// CmdAppendPassword: CmdAppend of the password itself, remembering where it stands in the
//   command so that the failure report shows it as asterisks.
// CmdOverflow: TRUE when a piece was refused since the last CmdStart.
// CmdAppendDir: CmdAppend of a directory and, unless it already ends in one, a backslash, so that
//   a name can follow. An empty directory appends nothing (a builder refuses it before).
// CmdAppendPasswordSwitch: "-s", the password (CmdAppendPassword) and a blank.
// CmdRefuse: empties the command and returns nRefusal (CMD_NOSOURCE, CMD_NODEST, CMD_PASSBLANK).
// HasBlank: TRUE when the text holds a blank. The archiver's command tail is split at blanks, so
//   a password with one would reach it as two words: a builder refuses it (CMD_PASSBLANK).
// CmdFinish: the builder's result once every piece is appended: CMD_OK, or CMD_TOOLONG with the
//   command emptied when a piece was refused.
// A command builder returns CMD_OK; CMD_TOOLONG when CmdOverflow(); CMD_NOSOURCE or CMD_NODEST
// when a path that must name the archive's directory is empty (the archive would lose its
// directory, and the closing backslash has no last character to test); CMD_PASSBLANK when the
// password it would write holds a blank. On a refusal it leaves its command empty.
inline constexpr int CMD_OK = 0;
inline constexpr int CMD_TOOLONG = 1;
inline constexpr int CMD_NOSOURCE = 2;
inline constexpr int CMD_NODEST = 3;
inline constexpr int CMD_PASSBLANK = 4;
BOOL TextAppend(LPSTR lpDst, int cbDst, LPCSTR lpSrc);
void CmdStart(LPSTR lpDst, LPCSTR lpSrc);
BOOL CmdAppend(LPSTR lpDst, LPCSTR lpSrc);
BOOL CmdAppendPassword(LPSTR lpDst, LPCSTR lpPass);
BOOL CmdOverflow();
BOOL CmdAppendDir(LPSTR lpDst, LPCSTR lpDir);
BOOL CmdAppendPasswordSwitch(LPSTR lpDst, LPCSTR lpPass);
int CmdRefuse(LPSTR lpDst, int nRefusal);
BOOL HasBlank(LPCSTR lpText);
int CmdFinish(LPSTR lpDst);
extern int iCmdPassword;   // offset of the password in the command, -1 for none
extern int cbCmdPassword;  // its length

// run-and-report (runapp)
// Starts lpCmdLine with WinExec and SW_SHOW: 0 when started; otherwise the message box
// "Could NOT run file <command>" (password as asterisks) and -1.
int RunAndReport();
// A command the builder refused (CMD_TOOLONG, CMD_NOSOURCE, CMD_NODEST, CMD_PASSBLANK): says why in a message
// box, starts nothing, -1.
int ReportCmdRefused(int nBuilt);
// The end of every DoApp, given its builder's result: RunAndReport() for CMD_OK, otherwise
// ReportCmdRefused().
int RunBuiltCmd(int nBuilt);
// Builds the failure message for lpCmd into lpMsg (cbMsg bytes, never written past), with the
// cbPass characters at iPass shown as asterisks. MSGBUFSIZE holds the whole message for any
// command of up to 127 characters.
inline constexpr int MSGBUFSIZE = 19 + BUFSIZE;
void FormatRunFailure(LPSTR lpMsg, int cbMsg, LPCSTR lpCmd, int iPass, int cbPass);

inline constexpr char szMsgCaption[] = "Tazle! Application Message";
inline constexpr char szRunFailed[] = "Could NOT run file %s";
inline constexpr char szCmdTooLong[] =
    "The command line would be longer than 127 characters, so it was not run. "
    "Use shorter paths, fewer masks or a shorter archive name.";
inline constexpr char szNoSource[] = "The source path is empty, so the command was not run.";
inline constexpr char szNoDest[] = "The destination path is empty, so the command was not run.";
inline constexpr char szNameBlank[] =
    "The archive name holds a blank, which the archiver would take as the end of the archive name, "
    "so the command was not run. Choose an archive name without blanks.";
inline constexpr char szNameTooLong[] =
    "The archive name is longer than 19 characters, which is all the archive name field keeps, "
    "so the command was not run. Choose a shorter archive name.";
inline constexpr char szPassTooLong[] =
    "The password is longer than 19 characters, which is all the password field keeps, "
    "so the command was not run. Choose a shorter password.";
inline constexpr char szPassBlank[] =
    "The password holds a blank, which the archiver would take as the end of the password, "
    "so the command was not run. Choose a password without blanks.";
