// A front-end's start, from WinExec to its open setup dialog (the commands are measured in bench/frontends).
#include <benchmark/benchmark.h>

#include "drivers/headless/headless_driver.h"
#include "runtime/runtime.h"
#include "support/module_dir.h"

namespace {

void StartToOpenDialog(benchmark::State& state, const char* module) {
    // The front-ends write their settings beside their modules: links of the run's own take them.
    tz::test::ModuleDir modules(TAZLE_MODULE_DIR);
    tz::RuntimeOptions options;
    options.moduleDir = modules.path();
    tz::Runtime runtime(options);
    tz::HeadlessDriver driver(runtime);
    std::string line = std::string(module) + " 0 0";
    for (auto _ : state) {
        WinExec(line.c_str(), SW_SHOW);
        runtime.runUntilIdle();
        benchmark::DoNotOptimize(GetActiveWindow());
        state.PauseTiming();
        if (!GetActiveWindow())
            state.SkipWithError("the dialog did not open");
        driver.key("Esc");
        state.ResumeTiming();
    }
}

BENCHMARK_CAPTURE(StartToOpenDialog, tzlpkz, "TZLPKZ")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(StartToOpenDialog, tzlpkuz, "TZLPKUZ")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(StartToOpenDialog, tzllha, "TZLLHA")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(StartToOpenDialog, tzlulha, "TZLULHA")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
