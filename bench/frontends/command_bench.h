// What the command builders' benchmarks share: a case is built once and checked against the
// command (or refusal) it must give, then built over and over. Each case prints, beside the time
// of one build, the builds per second (items_per_second), the command's characters per second
// (bytes_per_second) and the command's length (cmd_chars), so that runs of the same case compare.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "frame.h"

namespace febench {

inline const char* Outcome(int nResult) {
    switch (nResult) {
        case CMD_OK:
            return "built";
        case CMD_TOOLONG:
            return "refused: too long";
        case CMD_NOSOURCE:
            return "refused: no source";
        case CMD_NODEST:
            return "refused: no destination";
        default:
            return "unknown result";
    }
}

// build(lpCmd) runs the builder into lpCmd (BUFSIZE bytes) and returns its result, which must be
// nExpected, with the command `expected` (empty for a refusal).
template <typename Build>
void RunBuilder(benchmark::State& state, Build build, int nExpected, const std::string& expected) {
    char szCmd[BUFSIZE];
    int nFirst = build(szCmd);
    if (nFirst != nExpected || expected != szCmd) {
        state.SkipWithError(("built \"" + std::string(szCmd) + "\" (" + Outcome(nFirst) + "), expected \"" + expected +
                             "\" (" + Outcome(nExpected) + ")")
                                .c_str());
        return;
    }
    for (auto _ : state) {
        int nResult = build(szCmd);
        benchmark::DoNotOptimize(nResult);
        benchmark::DoNotOptimize(szCmd);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(expected.size()));
    state.counters["cmd_chars"] = static_cast<double>(expected.size());
    state.SetLabel(Outcome(nExpected));
}

}  // namespace febench
