// The trap's cost for one key event with 0, 1, 50 and 100 rows in use, for a released key that
// matches nothing and for one that matches the last entry: the matching rule over the library's
// copy alone, and the whole keyboard hook chain of the runtime with the trap installed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "runtime/runtime.h"
#include "tzhk.h"

extern "C" const tz::ModuleDescriptor* TazleModuleDescriptor();

namespace {

constexpr WORD kUnprogrammed = 123;   // F12: in no entry
constexpr DWORD kRelease = 1u | KF_RELEASE_BIT | KF_PREVDOWN_BIT;

const WORD kKeys[HK_ENTRIES] = {'A', 'B', 'C', 'D', 112, 113, 114, 115, 116, 117, 118, 119};

// Every entry of the first nRows rows in use, with keys and modifiers of all kinds, none of them
// F12; with bMatchLast the last entry is F12 without modifiers.
void FillMatrix(WORD (*lpMatrix)[HK_ENTRIES][HK_WORDS], int nRows, bool bMatchLast)
{
    std::memset(lpMatrix, 0, HK_MAXROWS * HK_ROWBYTES);
    for (int i = 0; i < nRows; i++)
        for (int j = 0; j < HK_ENTRIES; j++) {
            lpMatrix[i][j][HK_INUSE] = 1;
            lpMatrix[i][j][HK_KEY] = kKeys[j];
            lpMatrix[i][j][HK_FLAGS] = static_cast<WORD>((i + j) % 8);
        }
    if (bMatchLast && nRows > 0) {
        lpMatrix[nRows - 1][HK_ENTRIES - 1][HK_KEY] = kUnprogrammed;
        lpMatrix[nRows - 1][HK_ENTRIES - 1][HK_FLAGS] = 0;
    }
}

// ---- the rule alone --------------------------------------------------------------------------

void RuleEvent(benchmark::State& state, bool bMatchLast)
{
    int nRows = static_cast<int>(state.range(0));
    FillMatrix(hotmatrix, nRows, bMatchLast);
    wCNum = static_cast<WORD>(nRows);
    bDoHotKey = 1;
    for (auto _ : state) {
        int bMatch = ProgrammedHotKey(kUnprogrammed, static_cast<LPARAM>(kRelease));
        benchmark::DoNotOptimize(bMatch);
        if (bMatch != (bMatchLast ? 1 : 0))
            state.SkipWithError("unexpected result");
    }
    bDoHotKey = 0;
}

void BM_RuleNoMatch(benchmark::State& state) { RuleEvent(state, false); }
void BM_RuleMatchLastEntry(benchmark::State& state) { RuleEvent(state, true); }
BENCHMARK(BM_RuleNoMatch)->Arg(0)->Arg(1)->Arg(50)->Arg(100);
BENCHMARK(BM_RuleMatchLastEntry)->Arg(1)->Arg(50)->Arg(100);

// ---- through the hook chain ------------------------------------------------------------------

LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The hook behind the trap, as another application's would be: passes everything.
LRESULT NextHook(int, WPARAM, LPARAM) { return 0; }

// One runtime for the whole run, with the library built in and a host window on this thread.
struct Host {
    std::unique_ptr<tz::Runtime> runtime;
    HWND hwnd = 0;

    Host()
    {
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

Host& TheHost()
{
    static Host host;
    return host;
}

void ChainEvent(benchmark::State& state, bool bMatchLast)
{
    Host& host = TheHost();
    int nRows = static_cast<int>(state.range(0));
    HGLOBAL hmatrix = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, HK_MAXROWS * HK_ROWBYTES);
    auto* lpMatrix = static_cast<WORD(*)[HK_ENTRIES][HK_WORDS]>(GlobalLock(hmatrix));
    FillMatrix(lpMatrix, nRows, bMatchLast);
    GlobalUnlock(hmatrix);
    if (!TZHotKeyIn(host.hwnd, 0, hmatrix, static_cast<SHORT>(nRows))) {
        state.SkipWithError("the trap was not installed");
        return;
    }
    for (auto _ : state) {
        LRESULT r = host.runtime->hooks().run(HC_ACTION, kUnprogrammed, static_cast<LPARAM>(kRelease));
        benchmark::DoNotOptimize(r);
        if (r != (bMatchLast ? 1 : 0))
            state.SkipWithError("unexpected result");
    }
    TZHotKeyOut();
    GlobalFree(hmatrix);
}

void BM_HookChainNoMatch(benchmark::State& state) { ChainEvent(state, false); }
void BM_HookChainMatchLastEntry(benchmark::State& state) { ChainEvent(state, true); }
BENCHMARK(BM_HookChainNoMatch)->Arg(0)->Arg(1)->Arg(50)->Arg(100);
BENCHMARK(BM_HookChainMatchLastEntry)->Arg(1)->Arg(50)->Arg(100);

}  // namespace
