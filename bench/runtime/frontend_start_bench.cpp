// A front-end's start, from WinExec to its open setup dialog (the commands are measured in bench/frontends).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dos/dos_directory.h"
#include "drivers/headless/headless_driver.h"
#include "runtime/runtime.h"
#include "support/module_dir.h"

namespace {

// Where the module directory stands: alone, beside 3,000 long names, or in a directory of them.
enum class Crowd { None, BesideTheModules, InAParent };

constexpr int kLongNames = 3000;

void makeLongNames(const std::filesystem::path& dir) {
    for (int i = 0; i < kLongNames; ++i)
        std::ofstream(dir / ("A long file name beside the modules " + std::to_string(i) + ".txt"));
}

void StartToOpenDialog(benchmark::State& state, const char* module, Crowd crowd) {
    // The front-ends write their settings beside their modules: links of the run's own take them.
    tz::test::ModuleDir modules(TAZLE_MODULE_DIR);
    std::filesystem::path moduleDir = modules.path();
    if (crowd == Crowd::BesideTheModules) {
        makeLongNames(moduleDir);
    } else if (crowd == Crowd::InAParent) {
        makeLongNames(moduleDir);
        moduleDir /= "modules";
        tz::test::linkModules(TAZLE_MODULE_DIR, moduleDir);
    }
    tz::RuntimeOptions options;
    options.moduleDir = moduleDir;
    tz::Runtime runtime(options);
    tz::HeadlessDriver driver(runtime);
    std::string line = std::string(module) + " 0 0";
    const std::size_t readsBefore = tz::dos::dosDirectoryReads();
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
    // Directories read from the disk, for one start and close.
    state.counters["listings"] = benchmark::Counter(static_cast<double>(tz::dos::dosDirectoryReads() - readsBefore),
                                                    benchmark::Counter::kAvgIterations);
}

// The median of several runs, beside the mean.
void medianOfRuns(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
}

BENCHMARK_CAPTURE(StartToOpenDialog, tzlpkz, "TZLPKZ", Crowd::None)->Apply(medianOfRuns);
BENCHMARK_CAPTURE(StartToOpenDialog, tzlpkuz, "TZLPKUZ", Crowd::None)->Apply(medianOfRuns);
BENCHMARK_CAPTURE(StartToOpenDialog, tzllha, "TZLLHA", Crowd::None)->Apply(medianOfRuns);
BENCHMARK_CAPTURE(StartToOpenDialog, tzlulha, "TZLULHA", Crowd::None)->Apply(medianOfRuns);
BENCHMARK_CAPTURE(StartToOpenDialog, tzlpkz_beside_long_names, "TZLPKZ", Crowd::BesideTheModules)->Apply(medianOfRuns);
BENCHMARK_CAPTURE(StartToOpenDialog, tzlpkz_in_a_parent_of_long_names, "TZLPKZ", Crowd::InAParent)->Apply(medianOfRuns);

}  // namespace

BENCHMARK_MAIN();
