// The hot key trap over any matrix, any row count (0 to 65535), any key event and modifier state:
// the matching rule, through the index of the matrix, agrees with the rule written out plainly
// here, reads nothing past the 100 rows (the matrix is a block of exactly that size), asks for
// Shift and Ctrl at most once and only when an entry needs them; CBHook swallows exactly the
// matches, tells the host which entry fired, and passes everything else on untouched.
#include "fuzz_support.h"
#include "runtime/runtime.h"
#include "tzhk.h"

#include <cstdint>
#include <vector>

extern "C" const tz::ModuleDescriptor* TazleModuleDescriptor();

namespace {

using Matrix = WORD[HK_MAXROWS][HK_ENTRIES][HK_WORDS];
struct MatrixBlock {
    Matrix m;
};

tz::Runtime* gRuntime;
HWND gHost;
FARPROC gNextHook;

struct Notice {
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Notice> gNotices;
std::vector<Notice> gPassed;
int gPassedCode;
LRESULT gNextResult;

LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND)
        gNotices.push_back({wParam, lParam});
    return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT NextHook(int code, WPARAM wParam, LPARAM lParam) {
    gPassedCode = code;
    gPassed.push_back({wParam, lParam});
    return gNextResult;
}

bool gShift, gCtrl;
int gAskedShift, gAskedCtrl, gAskedOther;

SHORT FakeKeyState(int vk) {
    if (vk == VK_SHIFT) {
        gAskedShift++;
        return gShift ? static_cast<SHORT>(0x8000) : 0;
    }
    if (vk == VK_CONTROL) {
        gAskedCtrl++;
        return gCtrl ? static_cast<SHORT>(0x8000) : 0;
    }
    gAskedOther++;
    return 0;
}

struct Match {
    bool found = false;
    WORD row = 0, entry = 0;
};

// The rule as written: rows below the count (never more than the 100 the copy holds), entries
// in order, the first that passes all six tests.
Match Reference(const Matrix& m, unsigned rows, WORD key, DWORD data, bool shift, bool ctrl) {
    Match r;
    for (unsigned i = 0; i < rows && i < HK_MAXROWS; i++)
        for (unsigned j = 0; j < HK_ENTRIES; j++) {
            const WORD* e = m[i][j];
            if (!e[HK_INUSE])
                continue;
            if ((e[HK_FLAGS] & HK_ALT) && !(data & KF_ALTDOWN_BIT))
                continue;
            if ((e[HK_FLAGS] & HK_SHIFT) && !shift)
                continue;
            if ((e[HK_FLAGS] & HK_CTRL) && !ctrl)
                continue;
            if (e[HK_KEY] != key)
                continue;
            if (!(data & KF_RELEASE_BIT))
                continue;
            r.found = true;
            r.row = static_cast<WORD>(i);
            r.entry = static_cast<WORD>(j);
            return r;
        }
    return r;
}

bool Needs(const Matrix& m, unsigned rows, WORD flag) {
    for (unsigned i = 0; i < rows && i < HK_MAXROWS; i++)
        for (unsigned j = 0; j < HK_ENTRIES; j++)
            if (m[i][j][HK_INUSE] && (m[i][j][HK_FLAGS] & flag))
                return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tz::RuntimeOptions opts;
    opts.moduleDir = "/nonexistent-module-dir";
    opts.moveOnUnlock = true;
    gRuntime = new tz::Runtime(opts);  // kept for the whole run
    gRuntime->registerBuiltinModule(*TazleModuleDescriptor());
    WNDCLASS wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = "FUZZHKHOST";
    RegisterClass(&wc);
    gHost = CreateWindow("FUZZHKHOST", "host", 0, 0, 0, 40, 20, 0, 0, 0, nullptr);
    gNextHook = AsFarProc(NextHook);
    SetWindowsHook(WH_KEYBOARD, gNextHook);
    if (!gHost)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const WORD rows = in.ConsumeBool() ? in.ConsumeIntegralInRange<WORD>(0, 101) : in.ConsumeIntegral<WORD>();
    const bool enabled = in.ConsumeIntegralInRange<int>(0, 7) != 0;
    const int code = in.ConsumeBool() ? HC_ACTION : in.ConsumeIntegral<std::int16_t>();
    gShift = in.ConsumeBool();
    gCtrl = in.ConsumeBool();
    gNextResult = in.ConsumeIntegral<std::int32_t>();
    DWORD keyData = in.ConsumeIntegral<DWORD>();
    // The matrix: entries drawn from a few keys, so that matches are common, or any words.
    const bool anyWords = in.ConsumeBool();
    const WORD keys[4] = {in.ConsumeIntegral<WORD>(), static_cast<WORD>(in.ConsumeIntegralInRange<int>(0, 255)), 116,
                          65};
    WORD key = in.ConsumeBool() ? keys[in.ConsumeIntegralInRange<int>(0, 3)] : in.ConsumeIntegral<WORD>();

    // A block of exactly the 100 rows, so a read past them is seen.
    auto block = std::make_unique<MatrixBlock>();
    Matrix* m = &block->m;
    const std::size_t filled = in.ConsumeIntegralInRange<std::size_t>(0, HK_MAXROWS * HK_ENTRIES);
    for (std::size_t k = 0; k < filled && in.remaining_bytes() > 0; k++) {
        WORD* e = (*m)[k / HK_ENTRIES][k % HK_ENTRIES];
        if (anyWords) {
            e[0] = in.ConsumeIntegral<WORD>();
            e[1] = in.ConsumeIntegral<WORD>();
            e[2] = in.ConsumeIntegral<WORD>();
        } else {
            std::uint8_t b = in.ConsumeIntegral<std::uint8_t>();
            e[0] = b & 1;
            e[1] = keys[(b >> 1) & 3];
            e[2] = static_cast<WORD>(b >> 3);
        }
    }
    if (in.ConsumeBool())
        keyData |= KF_RELEASE_BIT;

    // The matching rule over plain values.
    const Match want = Reference(*m, rows, key, keyData, gShift, gCtrl);
    gAskedShift = gAskedCtrl = gAskedOther = 0;
    WORD wRow = 0xBEEF, wEntry = 0xBEEF;
    static HKINDEX index;
    IndexHotKeys(*m, &index);
    int got = MatchHotKey(&index, rows, key, keyData, FakeKeyState, &wRow, &wEntry);
    std::string what = "rows " + std::to_string(rows) + " key " + std::to_string(key) + " data " +
                       std::to_string(keyData) + " shift " + std::to_string(gShift) + " ctrl " + std::to_string(gCtrl);
    FUZZ_CHECK(got == (want.found ? 1 : 0), what + ": match " + std::to_string(got));
    if (want.found)
        FUZZ_CHECK(wRow == want.row && wEntry == want.entry,
                   what + ": matched " + std::to_string(wRow) + "/" + std::to_string(wEntry) + ", wanted " +
                       std::to_string(want.row) + "/" + std::to_string(want.entry));
    else
        FUZZ_CHECK(wRow == 0xBEEF && wEntry == 0xBEEF, what + ": the place was written without a match");
    FUZZ_CHECK(gAskedShift <= 1 && gAskedCtrl <= 1 && gAskedOther == 0, what + ": asked too often");
    FUZZ_CHECK(gAskedShift == 0 || Needs(*m, rows, HK_SHIFT), what + ": asked for Shift without an entry needing it");
    FUZZ_CHECK(gAskedCtrl == 0 || Needs(*m, rows, HK_CTRL), what + ": asked for Ctrl without an entry needing it");
    FUZZ_CHECK(((keyData & KF_RELEASE_BIT) || (gAskedShift == 0 && gAskedCtrl == 0)),
               what + ": a press asked the keys");

    // The library's own copy, the runtime's key state and the trap hook.
    std::memcpy(hotmatrix, m, sizeof(Matrix));
    IndexHotKeys(hotmatrix, &hotindex);
    wCNum = rows;
    bDoHotKey = enabled;
    hWndParent = gHost;
    lpfnOldHook = gNextHook;
    gRuntime->keys().reset();
    gRuntime->keys().apply(VK_SHIFT, gShift);
    gRuntime->keys().apply(VK_CONTROL, gCtrl);
    const Match fired = enabled && code == HC_ACTION ? want : Match{};

    wUser = wVButton = 0x7777;
    FUZZ_CHECK(ProgrammedHotKey(key, static_cast<LPARAM>(keyData)) == ((enabled && want.found) ? 1 : 0),
               what + ": ProgrammedHotKey");

    gNotices.clear();
    gPassed.clear();
    LRESULT r = CBHook(code, key, static_cast<LPARAM>(keyData));
    if (fired.found) {
        FUZZ_CHECK(r == 1 && gPassed.empty(), what + ": a match must be swallowed");
        FUZZ_CHECK(gNotices.size() == 1 && gNotices[0].wParam == HK_NOTIFY + fired.entry &&
                       gNotices[0].lParam == MAKELPARAM(fired.row, 0),
                   what + ": the host was not told the entry that fired");
        FUZZ_CHECK(wUser == fired.row && wVButton == fired.entry, what + ": wUser/wVButton");
    } else {
        FUZZ_CHECK(gNotices.empty(), what + ": the host was told of a key that did not fire");
        FUZZ_CHECK(r == gNextResult && gPassed.size() == 1 && gPassedCode == code && gPassed[0].wParam == key &&
                       gPassed[0].lParam == static_cast<LPARAM>(keyData),
                   what + ": the event was not passed on untouched");
    }
    return 0;
}
