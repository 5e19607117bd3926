// parseKeyChord over "ctrl+" written n times before "A": within the bound the cost grows with n
// alone, and a name beyond it costs no more than its length test.
#include <benchmark/benchmark.h>

#include <string>

#include "drivers/headless/key_names.h"

namespace {

std::string RepeatedCtrl(long n) {
    std::string name;
    for (long i = 0; i < n; ++i) name += "ctrl+";
    return name + "A";
}

void BM_ParseKeyChord(benchmark::State& state) {
    const std::string name = RepeatedCtrl(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(tz::parseKeyChord(name));
    state.SetLabel(name.size() <= tz::kMaxKeyNameLength ? "read" : "refused");
}
BENCHMARK(BM_ParseKeyChord)->Arg(1)->Arg(3)->Arg(6)->Arg(12)->Arg(13)->Arg(1000)->Arg(100000);

void BM_ParseUsualChord(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(tz::parseKeyChord("alt+ctrl+shift+F16"));
}
BENCHMARK(BM_ParseUsualChord);

}  // namespace
