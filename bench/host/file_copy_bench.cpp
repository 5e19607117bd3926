// The panels' copy beside `cp -r` in the same run: 10,000 small files, and one file of 1 GB
// (TAZLE_BENCH_BIG_MB sets another size). Each copy goes to a fresh directory on the same disk.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/file_work.h"

namespace {

namespace fs = std::filesystem;

struct Trees {
    fs::path root, small, big;
    Trees() {
        char pattern[] = "/tmp/tzcopybench-XXXXXX";
        root = ::mkdtemp(pattern);
        small = root / "small";
        fs::create_directories(small);
        for (int i = 0; i < 10000; ++i)
            std::ofstream(small / ("file" + std::to_string(i) + ".txt"))
                << std::string(static_cast<std::size_t>(100 + i % 900), 'x');
        big = root / "big";
        fs::create_directories(big);
        const char* mb = std::getenv("TAZLE_BENCH_BIG_MB");
        const std::size_t megabytes = mb ? std::strtoul(mb, nullptr, 10) : 1024;
        std::ofstream out(big / "one.bin", std::ios::binary);
        const std::string block(1u << 20, 'b');
        for (std::size_t i = 0; i < megabytes; ++i) out << block;
    }
    ~Trees() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Trees& trees() {
    static Trees t;
    return t;
}

fs::path freshTarget() {
    static int n = 0;
    const fs::path target = trees().root / ("to" + std::to_string(++n));
    fs::create_directories(target);
    return target;
}

void clear(const fs::path& target) {
    std::error_code ec;
    fs::remove_all(target, ec);
}

void copyWithTazle(benchmark::State& state, const fs::path& source) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path target = freshTarget();
        state.ResumeTiming();
        tz::host::FileJob job(tz::host::FileJobKind::Copy, {source}, target);
        job.plan();
        while (job.work(tz::host::FileJob::Clock::now() + std::chrono::milliseconds(100), nullptr)) {
        }
        if (job.state() != tz::host::FileJob::State::Finished)
            state.SkipWithError(job.problem().c_str());
        state.PauseTiming();
        clear(target);
        state.ResumeTiming();
    }
}

void copyWithCp(benchmark::State& state, const fs::path& source) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path target = freshTarget();
        state.ResumeTiming();
        const std::string command = "cp -r '" + source.string() + "' '" + target.string() + "/'";
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("cp failed");
        state.PauseTiming();
        clear(target);
        state.ResumeTiming();
    }
}

void BM_TazleCopy10000SmallFiles(benchmark::State& state) {
    copyWithTazle(state, trees().small);
}
void BM_CpR10000SmallFiles(benchmark::State& state) {
    copyWithCp(state, trees().small);
}
void BM_TazleCopyOneBigFile(benchmark::State& state) {
    copyWithTazle(state, trees().big);
}
void BM_CpROneBigFile(benchmark::State& state) {
    copyWithCp(state, trees().big);
}

BENCHMARK(BM_TazleCopy10000SmallFiles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CpR10000SmallFiles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TazleCopyOneBigFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CpROneBigFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
