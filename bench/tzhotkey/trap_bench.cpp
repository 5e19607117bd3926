// The trap's cost for one key event with 0, 1, 50 and 100 rows in use, for every way the released
// key can stand in the matrix: in no entry, in one entry of each row whose modifier is not held, in
// all entries with none of their modifiers held, matching the first entry, and matching only the
// last one behind all the others. The matching rule over the library's copy alone, and the whole
// keyboard hook chain of the runtime with the trap installed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "runtime/runtime.h"
#include "tzhk.h"

extern "C" const tz::ModuleDescriptor* TazleModuleDescriptor();

namespace {

constexpr WORD kEventKey = 123;  // F12
constexpr DWORD kRelease = 1u | KF_RELEASE_BIT | KF_PREVDOWN_BIT;

const WORD kKeys[HK_ENTRIES] = {'A', 'B', 'C', 'D', 112, 113, 114, 115, 116, 117, 118, 119};

enum Layout {
    NoEntry,     // every entry in use, none of them F12
    OnePerRow,   // F12 in entry 6 of each row, needing Ctrl, which is not held
    AllEntries,  // F12 in every entry, each needing a modifier that is not held
    MatchFirst,  // F12 in every entry, the first without modifiers
    MatchLast,   // as AllEntries, but the last entry without modifiers
};
const char* const kLayoutNames[] = {"no entry", "one per row, modifier not held", "all entries, none held",
                                    "match first", "match last"};

void FillMatrix(WORD (*lpMatrix)[HK_ENTRIES][HK_WORDS], int nRows, Layout layout) {
    std::memset(lpMatrix, 0, HK_MAXROWS * HK_ROWBYTES);
    for (int i = 0; i < nRows; i++)
        for (int j = 0; j < HK_ENTRIES; j++) {
            WORD* e = lpMatrix[i][j];
            e[HK_INUSE] = 1;
            e[HK_KEY] = kKeys[j];
            e[HK_FLAGS] = static_cast<WORD>((i + j) % 8);
            if (layout == OnePerRow && j == 6) {
                e[HK_KEY] = kEventKey;
                e[HK_FLAGS] = HK_CTRL;
            } else if (layout == AllEntries || layout == MatchFirst || layout == MatchLast) {
                e[HK_KEY] = kEventKey;
                e[HK_FLAGS] = static_cast<WORD>(1 + (i + j) % 7);
            }
        }
    if (nRows > 0 && layout == MatchFirst)
        lpMatrix[0][0][HK_FLAGS] = 0;
    if (nRows > 0 && layout == MatchLast)
        lpMatrix[nRows - 1][HK_ENTRIES - 1][HK_FLAGS] = 0;
}

bool Matches(Layout layout) {
    return layout == MatchFirst || layout == MatchLast;
}

// ---- the rule alone --------------------------------------------------------------------------

struct Host;
Host& TheHost();

void RuleEvent(benchmark::State& state) {
    TheHost();  // Shift and Ctrl are asked of the runtime
    const auto layout = static_cast<Layout>(state.range(0));
    const int nRows = static_cast<int>(state.range(1));
    FillMatrix(hotmatrix, nRows, layout);
    IndexHotKeys(hotmatrix, &hotindex);
    wCNum = static_cast<WORD>(nRows);
    bDoHotKey = 1;
    const int bExpected = nRows > 0 && Matches(layout);
    for (auto _ : state) {
        int bMatch = ProgrammedHotKey(kEventKey, static_cast<LPARAM>(kRelease));
        benchmark::DoNotOptimize(bMatch);
        if (bMatch != bExpected)
            state.SkipWithError("unexpected result");
    }
    state.SetLabel(kLayoutNames[layout]);
    bDoHotKey = 0;
}
BENCHMARK(RuleEvent)->Name("BM_Rule")->ArgsProduct({{NoEntry, OnePerRow, AllEntries, MatchFirst, MatchLast},
                                                    {0, 1, 50, 100}});

// ---- through the hook chain ------------------------------------------------------------------

LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The hook behind the trap, as another application's would be: passes everything.
LRESULT NextHook(int, WPARAM, LPARAM) {
    return 0;
}

// One runtime for the whole run, with the library built in and a host window on this thread.
struct Host {
    std::unique_ptr<tz::Runtime> runtime;
    HWND hwnd = 0;

    Host() {
        tz::RuntimeOptions opts;
        opts.moduleDir = std::filesystem::temp_directory_path();
        runtime = std::make_unique<tz::Runtime>(opts);
        runtime->registerBuiltinModule(*TazleModuleDescriptor());
        HINSTANCE hInst = GetModuleHandle("TZHOTKEY");
        char empty[1] = {};
        LibMain(hInst, hInst, 1024, empty);
        WNDCLASS wc{};
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = "BENCHHOST";
        RegisterClass(&wc);
        hwnd = CreateWindow("BENCHHOST", "host", 0, 0, 0, 10, 3, 0, 0, 0, nullptr);
        SetWindowsHook(WH_KEYBOARD, AsFarProc(NextHook));
    }
};

Host& TheHost() {
    static Host host;
    return host;
}

void ChainEvent(benchmark::State& state) {
    Host& host = TheHost();
    const auto layout = static_cast<Layout>(state.range(0));
    const int nRows = static_cast<int>(state.range(1));
    HGLOBAL hmatrix = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, HK_MAXROWS * HK_ROWBYTES);
    auto* lpMatrix = static_cast<WORD(*)[HK_ENTRIES][HK_WORDS]>(GlobalLock(hmatrix));
    FillMatrix(lpMatrix, nRows, layout);
    GlobalUnlock(hmatrix);
    if (!TZHotKeyIn(host.hwnd, 0, hmatrix, static_cast<SHORT>(nRows))) {
        state.SkipWithError("the trap was not installed");
        return;
    }
    const LRESULT expected = nRows > 0 && Matches(layout) ? 1 : 0;
    for (auto _ : state) {
        LRESULT r = host.runtime->hooks().run(HC_ACTION, kEventKey, static_cast<LPARAM>(kRelease));
        benchmark::DoNotOptimize(r);
        if (r != expected)
            state.SkipWithError("unexpected result");
    }
    state.SetLabel(kLayoutNames[layout]);
    TZHotKeyOut();
    GlobalFree(hmatrix);
}
BENCHMARK(ChainEvent)
    ->Name("BM_HookChain")
    ->ArgsProduct({{NoEntry, OnePerRow, AllEntries, MatchFirst, MatchLast}, {0, 1, 50, 100}});

}  // namespace
