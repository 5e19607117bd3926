// The settings file beside the executable: the raw record, its 16-bit fields low byte first.
#include "frame.h"

#include <bit>
#include <cstring>

// The record is read and written as it lies in memory.
static_assert(std::endian::native == std::endian::little);

BOOL BuildConfigPath() {
    lpBuf[0] = 0;
    int n = GetModuleFileName(hInstTazleApp, lpBuf, BUFSIZE);
    if (n <= 0)
        return FALSE;
    LPSTR lpSlash = std::strrchr(lpBuf, '\\');
    if (!lpSlash) {
        lpBuf[0] = 0;
        return FALSE;
    }
    *lpSlash = 0;
    if (!TextAppend(lpBuf, BUFSIZE, CfgInfo.lpszDirPart) || !TextAppend(lpBuf, BUFSIZE, CfgInfo.lpszFileName)) {
        lpBuf[0] = 0;  // would not fit: no path, and the file stays out of reach
        return FALSE;
    }
    return TRUE;
}

// Opens the file for reading and writing, creating it when it is missing. *pbCreated tells which.
static HFILE OpenConfigFile(BOOL* pbCreated) {
    OFSTRUCT of;
    *pbCreated = FALSE;
    if (OpenFile(lpBuf, &of, OF_EXIST) != HFILE_ERROR)
        return OpenFile(lpBuf, &of, OF_READWRITE);
    *pbCreated = TRUE;
    return OpenFile(lpBuf, &of, OF_CREATE | OF_READWRITE);
}

int LoadConfig() {
    if (!BuildConfigPath())
        return 0;
    BOOL bCreated;
    HFILE hFile = OpenConfigFile(&bCreated);
    if (bCreated) {
        SetStartupConfig();  // the defaults, even when the file cannot be made
        if (hFile != HFILE_ERROR)
            _lwrite(hFile, CfgInfo.lpConfig, CfgInfo.wSize);
    }
    if (hFile == HFILE_ERROR)
        return 0;
    _llseek(hFile, 0, SEEK_FROM_START);
    _lread(hFile, CfgInfo.lpConfig, CfgInfo.wSize);
    _lclose(hFile);
    return 0;
}

int SaveConfig() {
    if (!BuildConfigPath())
        return 0;
    BOOL bCreated;
    HFILE hFile = OpenConfigFile(&bCreated);
    if (hFile == HFILE_ERROR)
        return 0;
    _llseek(hFile, 0, SEEK_FROM_START);
    _lwrite(hFile, CfgInfo.lpConfig, CfgInfo.wSize);
    _lclose(hFile);
    return 0;
}
