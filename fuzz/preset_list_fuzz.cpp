// The archive name preset through a real list box 301 in a runtime: any items (tabs, long texts
// past the 128-byte scratch buffer), one selection or several, any marks, or no list at all; or
// a list of the host's own class in front of a real one that changes (an item replaced by any
// text, or all removed) right after it answers one of the front-end's messages. The preset is the
// cut name of the first selected item (of an item the list held, when it changed), or "tmp";
// nothing is written past the scratch buffer or the target.
#include "fuzz_support.h"
#include "frame.h"
#include "preset.h"
#include "runtime/runtime.h"
#include "upper1252.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr char kHostClass[] = "FUZZHOST";

LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

tz::Runtime* gRuntime;

// The changing list: answers from gInner, then changes it once after the message gTrigger.
HWND gInner;
UINT gTrigger;
bool gChanged;
int gChangeAt;  // the item replaced; -1: every item removed
std::string gNewText;

LRESULT ChangingListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message < LB_ADDSTRING || message > LB_SETTOPINDEX)
        return DefWindowProc(hwnd, message, wParam, lParam);
    LRESULT r = SendMessage(gInner, message, wParam, lParam);
    if (message == gTrigger && !gChanged) {
        gChanged = true;
        if (gChangeAt < 0) {
            SendMessage(gInner, LB_RESETCONTENT, 0, 0);
        } else {
            SendMessage(gInner, LB_DELETESTRING, static_cast<WPARAM>(gChangeAt), 0);
            SendMessage(gInner, LB_INSERTSTRING, static_cast<WPARAM>(gChangeAt),
                        reinterpret_cast<LPARAM>(gNewText.c_str()));
            SendMessage(gInner, LB_SETSEL, TRUE, MAKELPARAM(static_cast<WORD>(gChangeAt), 0));
        }
    }
    return r;
}

std::string ItemText(HWND list, int i) {
    LRESULT len = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    std::string s(static_cast<std::size_t>(len < 0 ? 0 : len) + 1, '\0');
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
    return s.c_str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tz::RuntimeOptions opts;
    opts.moduleDir = "/nonexistent-module-dir";
    opts.moveOnUnlock = true;
    gRuntime = new tz::Runtime(opts);  // kept for the whole run
    WNDCLASS wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = kHostClass;
    RegisterClass(&wc);
    WNDCLASS lc{};
    lc.lpfnWndProc = ChangingListProc;
    lc.lpszClassName = "FUZZLIST";
    RegisterClass(&lc);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // 0 no list, 1 one selection, 2 several, 3 sorted several, 4 several that change while read
    const int kind = in.ConsumeIntegralInRange<int>(0, 4);
    const bool sorted = kind == 3;
    const int count = in.ConsumeIntegralInRange<int>(0, 12);
    std::vector<std::string> items;
    for (int i = 0; i < count; i++) items.push_back(tzfuzz::ConsumeText(in, 300));
    const std::uint16_t marks = in.ConsumeIntegral<std::uint16_t>();
    const int cursel = in.ConsumeIntegralInRange<int>(-1, 12);
    const UINT triggers[] = {LB_GETSELCOUNT, LB_GETSEL, LB_GETTEXTLEN, LB_GETTEXT};
    gTrigger = triggers[in.ConsumeIntegralInRange<int>(0, 3)];
    gChangeAt = count > 0 ? in.ConsumeIntegralInRange<int>(-1, count - 1) : -1;
    gNewText = tzfuzz::ConsumeText(in, 400);
    gChanged = false;

    HWND host = CreateWindow(kHostClass, "host", 0, 0, 0, 40, 20, 0, 0, 0, nullptr);
    FUZZ_CHECK(host != 0, "no host window");
    HWND list = 0;
    HWND front = 0;
    if (kind == 4) {
        front = CreateWindow("FUZZLIST", "", WS_CHILD | WS_VISIBLE, 0, 0, 40, 10, host, IDC_HOSTFILES, 0, nullptr);
        FUZZ_CHECK(front != 0, "no changing list");
    }
    if (kind != 0) {
        DWORD style = WS_CHILD | WS_VISIBLE | (kind >= 2 ? LBS_MULTIPLESEL : 0) | (sorted ? LBS_SORT : 0);
        list = CreateWindow("LISTBOX", "", style, 0, 0, 40, 10, host, front ? IDC_HOSTFILES + 1 : IDC_HOSTFILES, 0,
                            nullptr);
        gInner = list;
        FUZZ_CHECK(list != 0, "no list box");
        for (const auto& item : items) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        if (kind >= 2) {
            for (int i = 0; i < count; i++)
                if (marks & (1u << i))
                    SendMessage(list, LB_SETSEL, TRUE, MAKELPARAM(static_cast<WORD>(i), 0));
        } else {
            SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(cursel), 0);
        }
    }

    // What the list holds, as the list itself answers.
    std::string expected = "tmp";
    if (list) {
        LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; i++) {
            if (static_cast<SHORT>(SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0)) > 0) {
                expected = tzfuzz::ExpectedArchiveName(ItemText(list, i).substr(0, BUFSIZE - 1));
                break;
            }
        }
    }

    // A list that changes: any item it held before or after, or "tmp".
    std::vector<std::string> allowed = {expected};
    if (front) {
        allowed.push_back("tmp");
        for (const auto& item : items) allowed.push_back(tzfuzz::ExpectedArchiveName(item.substr(0, BUFSIZE - 1)));
        allowed.push_back(tzfuzz::ExpectedArchiveName(gNewText.substr(0, BUFSIZE - 1)));
    }

    // The front-end's scratch buffer and archive name: global blocks of 128 bytes, locked, as
    // the frame keeps them (their storage is exactly that size, so a write past it is seen).
    HGLOBAL hScratch = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, BUFSIZE);
    HGLOBAL hTarget = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, BUFSIZE);
    lpBuf = static_cast<LPSTR>(GlobalLock(hScratch));
    LPSTR lpTarget = static_cast<LPSTR>(GlobalLock(hTarget));
    std::memset(lpBuf, 0xCC, BUFSIZE);
    std::memset(lpTarget, 0xCC, BUFSIZE);
    hDlgTazle = host;
    PresetArchiveName(lpTarget);
    FUZZ_CHECK(std::memchr(lpTarget, 0, BUFSIZE) != nullptr, "the preset is not terminated");
    const std::string preset = lpTarget;
    GlobalUnlock(hScratch);
    GlobalUnlock(hTarget);
    GlobalFree(hScratch);
    GlobalFree(hTarget);
    lpBuf = nullptr;
    FUZZ_CHECK(std::find(allowed.begin(), allowed.end(), preset) != allowed.end(),
               "preset " + tzfuzz::shown(preset) + ", wanted " + tzfuzz::shown(expected));

    DestroyWindow(host);
    return 0;
}
