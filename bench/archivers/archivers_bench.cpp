// The LHA writer against the readers and Info-ZIP on the same data: lh5 compression (speed and
// ratio) at two search depths, lhasa decoding that output, and zip -6 and unzip on the same
// bytes. The zip and unzip figures include starting the program once per iteration.
//
// On a 12 MB tar of the C++ headers: the lh5 writer beside zlib's deflate at level 6 (gzip -6's
// window, and the 8 KiB window lh5 is limited to) and beside the gzip -6 program; and lharc
// extracting one 12 MB member beside lhasa's lha doing the same.
//
// Counters: "ratio" is compressed size over original size (smaller is better); "vs_deflate13" is
// compressed size over deflate -6 with an 8 KiB window; bytes_per_second counts original bytes.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "common/process.h"
#include "lha/lh5_encoder.h"
#include "lha/lha_writer.h"

extern "C" {
#include <lhasa.h>
}

namespace {

using tz::arc::lha::Lh5Settings;

// 4 MiB for each generated data set.
constexpr std::size_t kSize = 4 << 20;

std::vector<std::uint8_t> text() {
    static const char* const words[] = {"the",    "archive", "member", "header", "window", "file",
                                        "dialog", "button",  "press",  "drive",  "path",   "of",
                                        "and",    "a",       "to",     "is",     "with",   "block"};
    std::mt19937 rng(1);
    std::vector<std::uint8_t> out;
    while (out.size() < kSize) {
        const auto r = rng();
        const std::string w = (r % 17 == 0) ? std::to_string(r % 100000) : words[r % std::size(words)];
        out.insert(out.end(), w.begin(), w.end());
        out.push_back(r % 11 == 0 ? '\n' : ' ');
    }
    out.resize(kSize);
    return out;
}

// Records of a table: repeated fields with small variations, like a program's data.
std::vector<std::uint8_t> records() {
    std::mt19937 rng(2);
    std::vector<std::uint8_t> out;
    while (out.size() < kSize) {
        std::uint8_t rec[32] = {0x7F, 'R', 'E', 'C'};
        for (int i = 4; i < 32; ++i)
            rec[i] = static_cast<std::uint8_t>(i < 12 ? rng() % 4 : (i < 20 ? 0 : rng() & 0xFF));
        out.insert(out.end(), rec, rec + 32);
    }
    out.resize(kSize);
    return out;
}

std::vector<std::uint8_t> noise() {
    std::mt19937 rng(3);
    std::vector<std::uint8_t> out(kSize);
    for (auto& b : out) b = static_cast<std::uint8_t>(rng());
    return out;
}

const std::vector<std::uint8_t>& data(int which) {
    static const std::vector<std::uint8_t> sets[] = {text(), records(), noise()};
    return sets[which];
}

const char* const kNames[] = {"text", "records", "noise"};

Lh5Settings settings(int depth) {
    Lh5Settings s;
    s.maxChain = static_cast<unsigned>(depth);
    return s;
}

void BM_Lh5Compress(benchmark::State& state) {
    const auto& input = data(static_cast<int>(state.range(0)));
    std::size_t compressed = 0;
    for (auto _ : state) {
        auto out = tz::arc::lha::lh5Compress(input, settings(static_cast<int>(state.range(1))));
        compressed = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
    state.counters["ratio"] = static_cast<double>(compressed) / static_cast<double>(input.size());
    state.SetLabel(std::string(kNames[state.range(0)]) + ", chain " + std::to_string(state.range(1)));
}
BENCHMARK(BM_Lh5Compress)->ArgsProduct({{0, 1, 2}, {16, 128}})->Unit(benchmark::kMillisecond);

void BM_LhasaDecodesOurLh5(benchmark::State& state) {
    const auto& input = data(static_cast<int>(state.range(0)));
    const auto compressed = tz::arc::lha::lh5Compress(input);
    std::vector<std::uint8_t> out(1 << 16);
    for (auto _ : state) {
        struct Source {
            const std::vector<std::uint8_t>* data;
            std::size_t at = 0;
        } source{&compressed};
        auto callback = [](void* buf, size_t len, void* user) -> size_t {
            auto* s = static_cast<Source*>(user);
            const size_t n = std::min(len, s->data->size() - s->at);
            std::memcpy(buf, s->data->data() + s->at, n);
            s->at += n;
            return n;
        };
        char method[] = "-lh5-";
        LHADecoder* decoder = lha_decoder_new(lha_decoder_for_name(method), callback, &source, input.size());
        std::size_t total = 0;
        for (size_t n; (n = lha_decoder_read(decoder, out.data(), out.size())) > 0;) total += n;
        lha_decoder_free(decoder);
        if (total != input.size())
            state.SkipWithError("lhasa decoded a different length");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
    state.counters["ratio"] = static_cast<double>(compressed.size()) / static_cast<double>(input.size());
    state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_LhasaDecodesOurLh5)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A scratch directory with the data set as a file, and the same bytes zipped.
class ZipFiles {
public:
    explicit ZipFiles(int which) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tzarc-bench-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        file_ = dir_ / kNames[which];
        const auto& bytes = data(which);
        std::ofstream(file_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        zip_ = dir_ / "data.zip";
        tz::arc::runProcess({"zip", "-q", "-j", "-6", zip_.string(), file_.string()}, {});
    }
    ~ZipFiles() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::filesystem::path& dir() const { return dir_; }
    const std::filesystem::path& file() const { return file_; }
    const std::filesystem::path& zip() const { return zip_; }

private:
    std::filesystem::path dir_, file_, zip_;
};

void BM_InfoZipCompress(benchmark::State& state) {
    ZipFiles files(static_cast<int>(state.range(0)));
    const auto out = files.dir() / "again.zip";
    for (auto _ : state) {
        std::filesystem::remove(out);
        const auto r = tz::arc::runProcess({"zip", "-q", "-j", "-6", out.string(), files.file().string()}, {});
        if (r.exitCode != 0)
            state.SkipWithError("zip failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
    state.counters["ratio"] = static_cast<double>(std::filesystem::file_size(out)) / kSize;
    state.SetLabel(std::string(kNames[state.range(0)]) + ", zip -6");
}
BENCHMARK(BM_InfoZipCompress)->DenseRange(0, 2)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_InfoUnzipReads(benchmark::State& state) {
    ZipFiles files(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto r = tz::arc::runProcess({"unzip", "-t", "-qq", files.zip().string()}, {});
        if (r.exitCode != 0)
            state.SkipWithError("unzip failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
    state.counters["ratio"] = static_cast<double>(std::filesystem::file_size(files.zip())) / kSize;
    state.SetLabel(std::string(kNames[state.range(0)]) + ", unzip -t");
}
BENCHMARK(BM_InfoUnzipReads)->DenseRange(0, 2)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- a 12 MB tar of C++ headers ---------------------------------------------------------------

namespace fs = std::filesystem;

// A scratch directory with an 8.3 name, removed at the end of the run.
class Scratch {
public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "TZXXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& dir() const { return dir_; }

private:
    fs::path dir_;
};

std::vector<std::uint8_t> readWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// CXX.TAR in the scratch directory, and its bytes.
struct HeadersTar {
    Scratch scratch;
    fs::path file;
    std::vector<std::uint8_t> bytes;

    HeadersTar() {
        file = scratch.dir() / "CXX.TAR";
        const auto r =
            tz::arc::runProcess({"tar", "--sort=name", "-cf", file.string(), "-C", "/usr/include", "c++"}, {});
        if (r.exitCode != 0)
            throw std::runtime_error("tar of /usr/include/c++ failed");
        bytes = readWhole(file);
    }
};

const HeadersTar& headersTar() {
    static const HeadersTar tar;
    return tar;
}

std::size_t deflateSize(const std::vector<std::uint8_t>& input, int windowBits) {
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, -windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(input.size())));
    z.next_in = const_cast<Bytef*>(input.data());
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        throw std::runtime_error("deflate did not finish");
    const std::size_t size = z.total_out;
    deflateEnd(&z);
    return size;
}

std::size_t deflate13Size() {
    static const std::size_t size = deflateSize(headersTar().bytes, 13);
    return size;
}

void BM_HeadersLh5(benchmark::State& state) {
    const auto& input = headersTar().bytes;
    std::size_t compressed = 0;
    for (auto _ : state) {
        auto out = tz::arc::lha::lh5Compress(input);
        compressed = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
    state.counters["size"] = static_cast<double>(compressed);
    state.counters["vs_deflate13"] = static_cast<double>(compressed) / static_cast<double>(deflate13Size());
    state.SetLabel("lh5 writer");
}
BENCHMARK(BM_HeadersLh5)->Unit(benchmark::kMillisecond);

void BM_HeadersDeflate6(benchmark::State& state) {
    const auto& input = headersTar().bytes;
    const int windowBits = static_cast<int>(state.range(0));
    std::size_t compressed = 0;
    for (auto _ : state) compressed = deflateSize(input, windowBits);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
    state.counters["size"] = static_cast<double>(compressed);
    state.counters["vs_deflate13"] = static_cast<double>(compressed) / static_cast<double>(deflate13Size());
    state.SetLabel("zlib deflate -6, windowBits " + std::to_string(windowBits));
}
BENCHMARK(BM_HeadersDeflate6)->Arg(15)->Arg(13)->Unit(benchmark::kMillisecond);

// The whole programs on the file: gzip -6, and lharc adding it to a new archive.
void BM_HeadersGzip6Program(benchmark::State& state) {
    const HeadersTar& tar = headersTar();
    const fs::path out = tar.file.string() + ".gz";
    for (auto _ : state) {
        const auto r = tz::arc::runProcess({"gzip", "-6", "-k", "-f", tar.file.string()}, {});
        if (r.exitCode != 0)
            state.SkipWithError("gzip failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * tar.bytes.size()));
    state.counters["size"] = static_cast<double>(fs::file_size(out));
    state.SetLabel("gzip -6");
    fs::remove(out);
}
BENCHMARK(BM_HeadersGzip6Program)->UseRealTime()->Unit(benchmark::kMillisecond);

const std::string kLharc = std::string(TAZLE_BIN_DIR) + "/lharc";

// Runs lharc with the scratch directory as drive D: and as the current directory.
tz::arc::ProcessResult runLharc(const fs::path& dir, std::vector<std::string> args) {
    ::setenv("TAZLE_DRIVES", ("D=" + dir.string()).c_str(), 1);
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    args.insert(args.begin(), kLharc);
    auto r = tz::arc::runProcess(args, {});
    fs::current_path(before);
    return r;
}

void BM_HeadersLharcAdd(benchmark::State& state) {
    const HeadersTar& tar = headersTar();
    const fs::path archive = tar.scratch.dir() / "ADD.LZH";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(archive);
        state.ResumeTiming();
        const auto r = runLharc(tar.scratch.dir(), {"a", "D:\\ADD.LZH", "CXX.TAR"});
        if (r.exitCode != 0)
            state.SkipWithError("lharc a failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * tar.bytes.size()));
    state.counters["size"] = static_cast<double>(fs::file_size(archive));
    state.SetLabel("lharc a");
}
BENCHMARK(BM_HeadersLharcAdd)->UseRealTime()->Unit(benchmark::kMillisecond);

// An archive of the tar alone, written as lharc writes it.
const fs::path& headersArchive() {
    static const fs::path archive = [] {
        const HeadersTar& tar = headersTar();
        fs::path path = tar.scratch.dir() / "CXX.LZH";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        tz::arc::lha::ArchiveWriter writer(fd);
        tz::arc::lha::MemberHeader header;
        header.name = "CXX.TAR";
        header.modified = 1700000000;
        header.unixMode = 0100644;
        writer.addFile(tar.file, header);
        writer.finish();
        ::close(fd);
        return path;
    }();
    return archive;
}

// Extracting the 12 MB member into an empty directory: lharc e beside lhasa's lha x.
void HeadersExtract(benchmark::State& state, bool lharc) {
    const HeadersTar& tar = headersTar();
    const fs::path& archive = headersArchive();
    const fs::path out = tar.scratch.dir() / "OUT";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directory(out);
        state.ResumeTiming();
        const auto r = lharc ? runLharc(tar.scratch.dir(), {"e", "D:\\CXX.LZH", "D:\\OUT\\"})
                             : tz::arc::runProcess({"lha", "xqw=" + out.string(), archive.string()}, {});
        if (r.exitCode != 0)
            state.SkipWithError("extraction failed");
    }
    if (fs::file_size(out / "CXX.TAR") != tar.bytes.size())
        state.SkipWithError("the member came out at another size");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * tar.bytes.size()));
    state.SetLabel(lharc ? "lharc e" : "lha x (lhasa)");
}
void BM_HeadersExtractLharc(benchmark::State& state) {
    HeadersExtract(state, true);
}
void BM_HeadersExtractLhasa(benchmark::State& state) {
    HeadersExtract(state, false);
}
BENCHMARK(BM_HeadersExtractLharc)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadersExtractLhasa)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

// Stands outside the unnamed namespace because it defines main, which runs the benchmarks
// registered above or those chosen with --benchmark_filter.
BENCHMARK_MAIN();
