// The trap: its keyboard hook and the matching rule it runs on every key event.
#include <algorithm>
#include <cstring>

#include "tzhk.h"

int MakeHotKeyHook(HWND hWnd, SHORT nPanels) {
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

int RemoveHotKeyHook(void) {
    if (bHotOn)
        UnhookWindowsHook(WH_KEYBOARD, lpfnHook);
    bDoHotKey = 0;
    bHotOn = 0;
    return 0;
}

LRESULT CBHook(int nCode, WPARAM wParam, LPARAM lParam) {
    if (nCode == HC_ACTION && ProgrammedHotKey(wParam, lParam)) {
        SendMessage(hWndParent, WM_COMMAND, static_cast<WPARAM>(HK_NOTIFY + wVButton), MAKELPARAM(wUser, 0));
        return 1;
    }
    return DefHookProc(nCode, wParam, lParam, &lpfnOldHook);
}

int ProgrammedHotKey(WPARAM wParam, LPARAM lParam) {
    if (!bDoHotKey)
        return 0;
    return MatchHotKey(&hotindex, wCNum, wParam, static_cast<DWORD>(lParam), GetKeyState, &wUser, &wVButton);
}

static void ClearKey(HKKEYINDEX* lpKey) {
    std::memset(lpKey, 0xFF, sizeof(*lpKey));
}

// Takes in place wPlace of modifiers wMods where nothing came before it (places arrive in
// row-major order).
static void AddToKey(HKKEYINDEX* lpKey, WORD wPlace, WORD wMods) {
    wMods &= HK_ALT | HK_SHIFT | HK_CTRL;
    for (WORD wHeld = 0; wHeld < HK_MODSETS; wHeld++)
        if ((wMods & ~wHeld) == 0 && lpKey->wFirst[wHeld] == HK_NOPLACE)
            lpKey->wFirst[wHeld] = wPlace;
    if (wMods & HK_SHIFT)
        for (WORD wHeld = 0; wHeld <= HK_ALT; wHeld++)
            if ((wMods & HK_ALT & ~wHeld) == 0 && lpKey->wFirstShift[wHeld] == HK_NOPLACE)
                lpKey->wFirstShift[wHeld] = wPlace;
    if (wMods & HK_CTRL)
        for (WORD wHeld = 0; wHeld <= (HK_ALT | HK_SHIFT); wHeld++)
            if ((wMods & (HK_ALT | HK_SHIFT) & ~wHeld) == 0 && lpKey->wFirstCtrl[wHeld] == HK_NOPLACE)
                lpKey->wFirstCtrl[wHeld] = wPlace;
}

void IndexHotKeys(const WORD (*lpMatrix)[HK_ENTRIES][HK_WORDS], HKINDEX* lpIndex) {
    static DWORD dwOther[HK_PLACES];  // key code above, place below, of the other key codes
    WORD cOther = 0;

    for (int k = 0; k < HK_DIRECTKEYS; k++) ClearKey(&lpIndex->keys[k]);
    for (WORD wPlace = 0; wPlace < HK_PLACES; wPlace++) {
        const WORD* lpEntry = lpMatrix[wPlace / HK_ENTRIES][wPlace % HK_ENTRIES];
        if (lpEntry[HK_INUSE] == 0)
            continue;
        WORD wKey = lpEntry[HK_KEY];
        if (wKey < HK_DIRECTKEYS)
            AddToKey(&lpIndex->keys[wKey], wPlace, lpEntry[HK_FLAGS]);
        else
            dwOther[cOther++] = (static_cast<DWORD>(wKey) << 16) | wPlace;
    }

    // By key code, and by place within a key.
    std::sort(dwOther, dwOther + cOther);
    lpIndex->cOtherKeys = 0;
    for (WORD n = 0; n < cOther; n++) {
        WORD wKey = HIWORD(dwOther[n]);
        WORD wPlace = LOWORD(dwOther[n]);
        if (lpIndex->cOtherKeys == 0 || lpIndex->wOtherKey[lpIndex->cOtherKeys - 1] != wKey) {
            lpIndex->wOtherKey[lpIndex->cOtherKeys] = wKey;
            ClearKey(&lpIndex->otherKeys[lpIndex->cOtherKeys]);
            lpIndex->cOtherKeys++;
        }
        const WORD* lpEntry = lpMatrix[wPlace / HK_ENTRIES][wPlace % HK_ENTRIES];
        AddToKey(&lpIndex->otherKeys[lpIndex->cOtherKeys - 1], wPlace, lpEntry[HK_FLAGS]);
    }
}

// The index of key wKey; null when no in-use entry has that key.
static const HKKEYINDEX* KeyIndex(const HKINDEX* lpIndex, WPARAM wKey) {
    if (wKey < HK_DIRECTKEYS)
        return &lpIndex->keys[wKey];
    WORD wLow = 0;
    WORD wHigh = lpIndex->cOtherKeys;
    while (wLow < wHigh) {
        WORD wMid = static_cast<WORD>((wLow + wHigh) / 2);
        if (lpIndex->wOtherKey[wMid] < wKey)
            wLow = static_cast<WORD>(wMid + 1);
        else
            wHigh = wMid;
    }
    if (wLow < lpIndex->cOtherKeys && lpIndex->wOtherKey[wLow] == wKey)
        return &lpIndex->otherKeys[wLow];
    return nullptr;
}

// The rule's six tests have no side effects, so the cheap ones come first: a press cannot match at
// all, and Alt comes with the event. Shift, then Ctrl, is asked only when an entry needing it
// stands before the match found without it; each at most once an event.
int MatchHotKey(const HKINDEX* lpIndex, WORD wRows, WPARAM wKey, DWORD dwKeyData, KEYSTATEPROC lpfnKeyState,
                WORD* lpwRow, WORD* lpwEntry) {
    if (!(dwKeyData & KF_RELEASE_BIT))
        return 0;
    if (wRows > HK_MAXROWS)
        wRows = HK_MAXROWS;
    const HKKEYINDEX* lpKey = KeyIndex(lpIndex, wKey);
    if (!lpKey)
        return 0;

    const WORD wEnd = static_cast<WORD>(wRows * HK_ENTRIES);  // places of the rows in force
    WORD wHeld = (dwKeyData & KF_ALTDOWN_BIT) ? HK_ALT : 0;
    WORD wBest = std::min(lpKey->wFirst[wHeld], wEnd);
    if (lpKey->wFirstShift[wHeld] < wBest && lpfnKeyState(VK_SHIFT) < 0) {
        wHeld |= HK_SHIFT;
        wBest = std::min(lpKey->wFirst[wHeld], wEnd);
    }
    if (lpKey->wFirstCtrl[wHeld] < wBest && lpfnKeyState(VK_CONTROL) < 0) {
        wHeld |= HK_CTRL;
        wBest = std::min(lpKey->wFirst[wHeld], wEnd);
    }
    if (wBest >= wEnd)
        return 0;
    *lpwRow = static_cast<WORD>(wBest / HK_ENTRIES);
    *lpwEntry = static_cast<WORD>(wBest % HK_ENTRIES);
    return 1;
}
