// The trap: its keyboard hook and the matching rule it runs on every key event.
#include <cstdint>
#include <cstring>

#include "tzhk.h"

int MakeHotKeyHook(HWND hWnd, SHORT nPanels)
{
    hWndParent = hWnd;
    if (bHotOn)
        return 0;
    if (!HKCopyFromBlock(hspeed, nPanels))
        return 0;
    wCNum = static_cast<WORD>(nPanels);

    lpfnHook = GetProcAddress(hInstHK, "CBHook");
    if (!lpfnHook)
        return 0;
    lpfnOldHook = SetWindowsHook(WH_KEYBOARD, lpfnHook);
    bDoHotKey = 1;
    bHotOn = 1;
    return 1;
}

int RemoveHotKeyHook(void)
{
    if (bHotOn)
        UnhookWindowsHook(WH_KEYBOARD, lpfnHook);
    bDoHotKey = 0;
    bHotOn = 0;
    return 0;
}

LRESULT CBHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HC_ACTION && ProgrammedHotKey(wParam, lParam)) {
        SendMessage(hWndParent, WM_COMMAND, static_cast<WPARAM>(HK_NOTIFY + wVButton), MAKELPARAM(wUser, 0));
        return 1;
    }
    return DefHookProc(nCode, wParam, lParam, &lpfnOldHook);
}

int ProgrammedHotKey(WPARAM wParam, LPARAM lParam)
{
    if (!bDoHotKey)
        return 0;
    return MatchHotKey(hotmatrix, wCNum, wParam, static_cast<DWORD>(lParam), GetKeyState, &wUser, &wVButton);
}

// Whether a row holds an entry of key wKey, whatever its other words: the row's 36 words compared
// eight at a time, keeping the lanes that are key codes (words 1, 4, 7, ... 34 of the row).
using Lanes = WORD __attribute__((vector_size(16)));

static inline Lanes KeyLanes(const unsigned char* lpRow, int nFirstWord, Lanes key, Lanes keyLanes)
{
    Lanes words;
    std::memcpy(&words, lpRow + 2 * nFirstWord, sizeof(words));
    return reinterpret_cast<Lanes>(words == key) & keyLanes;
}

static int KeyInRow(const WORD (*lpRow)[HK_WORDS], WORD wKey)
{
    const unsigned char* lpBytes = reinterpret_cast<const unsigned char*>(lpRow);
    const Lanes key = {wKey, wKey, wKey, wKey, wKey, wKey, wKey, wKey};
    const WORD K = 0xFFFF;
    Lanes hits = KeyLanes(lpBytes, 0, key, Lanes{0, K, 0, 0, K, 0, 0, K}) |    // words 1, 4, 7
                 KeyLanes(lpBytes, 8, key, Lanes{0, 0, K, 0, 0, K, 0, 0}) |    // 10, 13
                 KeyLanes(lpBytes, 16, key, Lanes{K, 0, 0, K, 0, 0, K, 0}) |   // 16, 19, 22
                 KeyLanes(lpBytes, 24, key, Lanes{0, K, 0, 0, K, 0, 0, K}) |   // 25, 28, 31
                 KeyLanes(lpBytes, 28, key, Lanes{0, 0, 0, 0, 0, 0, K, 0});    // 34, the last eight words
    std::uint64_t half[2];
    std::memcpy(half, &hits, sizeof(half));
    return (half[0] | half[1]) != 0;
}

// The rule's six tests have no side effects, so the cheap ones come first: a press cannot match
// at all, and a row without an entry of the key, or an entry of another key, is passed before any
// modifier is looked at. Shift and Ctrl are asked at most once an event, when the first entry that
// needs them gets that far.
int MatchHotKey(const WORD (*lpMatrix)[HK_ENTRIES][HK_WORDS], WORD wRows, WPARAM wKey, DWORD dwKeyData,
                KEYSTATEPROC lpfnKeyState, WORD* lpwRow, WORD* lpwEntry)
{
    if (!(dwKeyData & KF_RELEASE_BIT))
        return 0;
    if (wRows > HK_MAXROWS)
        wRows = HK_MAXROWS;

    int nShift = -1;   // -1: not asked yet
    int nCtrl = -1;
    for (WORD i = 0; i < wRows; i++) {
        const WORD (*lpRow)[HK_WORDS] = lpMatrix[i];
        if (!KeyInRow(lpRow, wKey))
            continue;
        for (WORD j = 0; j < HK_ENTRIES; j++) {
            const WORD* lpEntry = lpRow[j];
            if (lpEntry[HK_KEY] != wKey || lpEntry[HK_INUSE] == 0)
                continue;
            WORD wFlags = lpEntry[HK_FLAGS];
            if ((wFlags & HK_ALT) && !(dwKeyData & KF_ALTDOWN_BIT))
                continue;
            if (wFlags & HK_SHIFT) {
                if (nShift < 0)
                    nShift = lpfnKeyState(VK_SHIFT) < 0;
                if (!nShift)
                    continue;
            }
            if (wFlags & HK_CTRL) {
                if (nCtrl < 0)
                    nCtrl = lpfnKeyState(VK_CONTROL) < 0;
                if (!nCtrl)
                    continue;
            }
            *lpwRow = i;
            *lpwEntry = j;
            return 1;
        }
    }
    return 0;
}
