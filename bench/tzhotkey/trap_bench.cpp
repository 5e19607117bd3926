// The trap's cost for one key event: the matching rule over the library's copy with 0, 1, 50 and
// 100 rows in use, for a released key that matches nothing and for one that matches the last entry.
#include <benchmark/benchmark.h>

#include <cstring>

#include "tzhk.h"

namespace {

constexpr WORD kUnprogrammed = 123;   // F12: in no entry
constexpr DWORD kRelease = KF_RELEASE_BIT | KF_PREVDOWN_BIT;

// Every entry of the first nRows rows in use, with keys and modifiers of all kinds, none of them F12.
void FillMatrix(int nRows)
{
    std::memset(hotmatrix, 0, sizeof(hotmatrix));
    static const WORD keys[HK_ENTRIES] = {'A', 'B', 'C', 'D', 112, 113, 114, 115, 116, 117, 118, 119};
    for (int i = 0; i < nRows; i++)
        for (int j = 0; j < HK_ENTRIES; j++) {
            hotmatrix[i][j][HK_INUSE] = 1;
            hotmatrix[i][j][HK_KEY] = keys[j];
            hotmatrix[i][j][HK_FLAGS] = static_cast<WORD>((i + j) % 8);
        }
    wCNum = static_cast<WORD>(nRows);
    bDoHotKey = 1;
}

void BM_TrapNoMatch(benchmark::State& state)
{
    FillMatrix(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ProgrammedHotKey(kUnprogrammed, static_cast<LPARAM>(kRelease)));
    state.counters["rows"] = static_cast<double>(wCNum);
}
BENCHMARK(BM_TrapNoMatch)->Arg(0)->Arg(1)->Arg(50)->Arg(100);

void BM_TrapMatchLastEntry(benchmark::State& state)
{
    int nRows = static_cast<int>(state.range(0));
    FillMatrix(nRows);
    WORD* lpLast = hotmatrix[nRows - 1][HK_ENTRIES - 1];
    lpLast[HK_KEY] = kUnprogrammed;
    lpLast[HK_FLAGS] = 0;
    for (auto _ : state) {
        int bMatch = ProgrammedHotKey(kUnprogrammed, static_cast<LPARAM>(kRelease));
        if (!bMatch || wUser != nRows - 1 || wVButton != HK_ENTRIES - 1)
            state.SkipWithError("the last entry did not match");
        benchmark::DoNotOptimize(bMatch);
    }
}
BENCHMARK(BM_TrapMatchLastEntry)->Arg(1)->Arg(50)->Arg(100);

}  // namespace
