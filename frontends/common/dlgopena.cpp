// Change of drive and directory over the DOS services.
#include "frame.h"

int win_chdir(LPCSTR lpPath) {
    if (!lpPath)
        return 0;
    if (lpPath[0] && lpPath[1] == ':') {
        char c = static_cast<char>(lpPath[0] | 0x20);
        if (c < 'a' || c > 'z')
            return 0;  // names no drive
        BYTE bDrive = static_cast<BYTE>(c - 'a');
        DosSelectDisk(bDrive);
        if (DosGetCurrentDisk() != bDrive)
            return 0;  // no such drive; nothing has changed
        if (lpPath[2] == 0)
            return 1;  // drive only: its current directory stays
        return DosChangeDir(lpPath + 2) == 0 ? 1 : 0;
    }
    return DosChangeDir(lpPath) == 0 ? 1 : 0;
}
