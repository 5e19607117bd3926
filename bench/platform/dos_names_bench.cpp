// Listing a host directory in the DOS view: long names that share their first letters, so that
// every one of them is aliased from one basis (the numbers reach five digits), beside the same
// count of plain 8.3 names that keep themselves.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dos/dos_names.h"

namespace {

namespace fs = std::filesystem;

enum Names { LongSharedBasis, Plain83 };

// A scratch directory of count empty files, made once per kind and count for the whole run.
class Directory {
public:
    Directory(Names kind, int count) {
        std::string pattern = (fs::temp_directory_path() / "tazle-dosnames-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        char name[64];
        for (int i = 0; i < count; ++i) {
            if (kind == LongSharedBasis)
                std::snprintf(name, sizeof name, "Quarterly report %06d.txt", i);
            else
                std::snprintf(name, sizeof name, "Q%07d.TXT", i);
            const int fd = ::open((path_ / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd < 0)
                throw std::runtime_error("cannot make a file");
            ::close(fd);
        }
    }
    ~Directory() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

const Directory& directory(Names kind, int count) {
    static std::map<std::pair<int, int>, std::unique_ptr<Directory>> made;
    auto& slot = made[{kind, count}];
    if (!slot)
        slot = std::make_unique<Directory>(kind, count);
    return *slot;
}

void BM_ListDosDirectory(benchmark::State& state) {
    const auto kind = static_cast<Names>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    const Directory& dir = directory(kind, count);
    for (auto _ : state) {
        const auto entries = tz::dos::listDosDirectory(dir.path());
        benchmark::DoNotOptimize(entries.data());
        if (entries.size() != static_cast<std::size_t>(count))
            state.SkipWithError("an entry is missing");
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetLabel(kind == LongSharedBasis ? "long names, one basis" : "plain 8.3 names");
}
BENCHMARK(BM_ListDosDirectory)
    ->ArgsProduct({{LongSharedBasis, Plain83}, {10000, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A kept listing of count long names of one basis as names come: one that sorts first (it takes
// the next number, none of the others moves), or a tenth as many at once.
std::vector<tz::dos::HostDirName> longNames(int count, int from = 0) {
    std::vector<tz::dos::HostDirName> names;
    char name[64];
    for (int i = from; i < from + count; ++i) {
        std::snprintf(name, sizeof name, "Quarterly report %06d.txt", i);
        names.push_back({name, false});
    }
    return names;
}

void BM_KeptNamesAdd(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int added = static_cast<int>(state.range(1));
    const auto start = tz::dos::nameDosEntries(longNames(count, 1'000'000));
    std::vector<tz::dos::KeptDosNames::Change> changes;
    for (const auto& name : longNames(added)) changes.emplace_back(name.name, false);
    for (auto _ : state) {
        state.PauseTiming();
        tz::dos::KeptDosNames kept(start, {});
        state.ResumeTiming();
        const auto entries = kept.apply(start, changes);
        if (entries.size() != start.size() + changes.size())
            state.SkipWithError("a name is missing");
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetItemsProcessed(state.iterations() * (count + added));
}
BENCHMARK(BM_KeptNamesAdd)->Args({100000, 1})->Args({100000, 10000})->Unit(benchmark::kMillisecond);

// The pins that a started program needs after a name that sorts first came: every alias moved.
void BM_PinsToKeep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto entries = tz::dos::nameDosEntries(longNames(count, 1'000'000));
    tz::dos::KeptDosNames kept(entries, {});
    entries = kept.apply(entries, {{"Quarterly report 000000.txt", false}});
    for (auto _ : state) {
        const auto pins = tz::dos::pinsToKeep(entries, kept.kept());
        if (pins.size() != entries.size())
            state.SkipWithError("not every name pinned");
        benchmark::DoNotOptimize(pins.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PinsToKeep)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
