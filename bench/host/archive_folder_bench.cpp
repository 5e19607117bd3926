// Opening an archive of 100,000 members as a folder in a panel (its directory read through the
// stand-ins' readers, the top and one folder named and ordered) beside the listing of the same
// archive by its peer program: `unzip -l` for the ZIP, lhasa's `lha l` for the LZH. The peers'
// figures include starting the program once per iteration.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "common/process.h"
#include "host/archive_folder.h"
#include "lha/lha_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMembers = 100000;
constexpr int kFolders = 100;  // a thousand members in each

// A directory of the run's own, removed at its end.
struct WorkDir {
    fs::path path;
    WorkDir() {
        std::string pattern = (fs::temp_directory_path() / "tz-archive-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary directory");
        path = pattern;
    }
    ~WorkDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const fs::path& workDir() {
    static const WorkDir dir;
    return dir.path;
}

std::string memberName(int i) {
    return "DIR" + std::to_string(i % kFolders) + "/member number " + std::to_string(i) + ".txt";
}

// 100,000 small stored members, written by Python's zipfile.
const fs::path& zipArchive() {
    static const fs::path archive = [] {
        const fs::path file = workDir() / "many.zip";
        const std::string script =
            "import zipfile\n"
            "with zipfile.ZipFile('" +
            file.string() +
            "', 'w') as z:\n"
            "    for i in range(" +
            std::to_string(kMembers) +
            "):\n"
            "        z.writestr('DIR%d/member number %d.txt' % (i % " +
            std::to_string(kFolders) + ", i), 'x' * (i % 50))\n";
        std::ofstream(workDir() / "make.py") << script;
        if (tz::arc::runProcess({"python3", (workDir() / "make.py").string()}, {}).exitCode != 0)
            throw std::runtime_error("python3 could not write the ZIP");
        return file;
    }();
    return archive;
}

// The same members in an LHA archive by the stand-in's own writer.
const fs::path& lhaArchive() {
    static const fs::path archive = [] {
        const fs::path file = workDir() / "many.lzh";
        const fs::path piece = workDir() / "piece";
        std::ofstream(piece) << "some bytes of a member\n";
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        tz::arc::lha::ArchiveWriter writer(fd);
        for (int i = 0; i < kMembers; ++i) {
            tz::arc::lha::MemberHeader h;
            const std::string name = memberName(i);
            h.directory = name.substr(0, name.find('/') + 1);
            h.name = name.substr(name.find('/') + 1);
            h.modified = 1577934246;
            h.unixMode = static_cast<std::uint16_t>(S_IFREG | 0644);
            writer.addFile(piece, h);
        }
        writer.finish();
        ::close(fd);
        return file;
    }();
    return archive;
}

void openAsFolder(benchmark::State& state, const fs::path& file, tz::host::ArchiveKind kind) {
    ::setenv("TZ", ":/etc/localtime", 0);  // as tazle's main has it
    for (auto _ : state) {
        tz::host::ArchiveFolder folder(file, kind);
        const auto* top = folder.itemsIn({});
        const auto* one = folder.itemsIn({"DIR7"});
        if (!top || !one || one->size() != kMembers / kFolders || !folder.problem().empty())
            state.SkipWithError("the archive did not list");
        benchmark::DoNotOptimize(one);
    }
    state.counters["members"] = kMembers;
}

void listWith(benchmark::State& state, const std::vector<std::string>& argv) {
    for (auto _ : state) {
        const auto r = tz::arc::runProcess(argv, {});
        if (r.exitCode != 0)
            state.SkipWithError((argv[0] + " failed").c_str());
        benchmark::DoNotOptimize(r.lines.size());
    }
    state.counters["members"] = kMembers;
}

void BM_ZipOpenedAsFolder(benchmark::State& state) {
    openAsFolder(state, zipArchive(), tz::host::ArchiveKind::Zip);
}
void BM_ZipListedByUnzip(benchmark::State& state) {
    listWith(state, {"unzip", "-l", zipArchive().string()});
}
void BM_LzhOpenedAsFolder(benchmark::State& state) {
    openAsFolder(state, lhaArchive(), tz::host::ArchiveKind::Lha);
}
void BM_LzhListedByLha(benchmark::State& state) {
    listWith(state, {"lha", "l", lhaArchive().string()});
}

BENCHMARK(BM_ZipOpenedAsFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZipListedByUnzip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzhOpenedAsFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzhListedByLha)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
