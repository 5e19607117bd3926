// The LHA writer against the readers and Info-ZIP on the same data: lh5 compression (speed and
// ratio) at two search depths, lhasa decoding that output, and zip -6 and unzip on the same
// bytes. The zip and unzip figures include starting the program once per iteration.
//
// Counters: "ratio" is compressed size over original size (smaller is better); bytes_per_second
// counts original bytes.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/process.h"
#include "lha/lh5_encoder.h"

extern "C" {
#include <lhasa.h>
}

namespace {

using tz::arc::lha::Lh5Settings;

constexpr std::size_t kSize = 4 << 20;

std::vector<std::uint8_t> text()
{
    static const char* const words[] = {"the", "archive", "member", "header", "window", "file", "dialog", "button",
                                        "press", "drive", "path", "of", "and", "a", "to", "is", "with", "block"};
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
std::vector<std::uint8_t> records()
{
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

std::vector<std::uint8_t> noise()
{
    std::mt19937 rng(3);
    std::vector<std::uint8_t> out(kSize);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(rng());
    return out;
}

const std::vector<std::uint8_t>& data(int which)
{
    static const std::vector<std::uint8_t> sets[] = {text(), records(), noise()};
    return sets[which];
}

const char* const kNames[] = {"text", "records", "noise"};

Lh5Settings settings(int depth)
{
    Lh5Settings s;
    s.maxChain = static_cast<unsigned>(depth);
    return s;
}

void BM_Lh5Compress(benchmark::State& state)
{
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

void BM_LhasaDecodesOurLh5(benchmark::State& state)
{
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
        for (size_t n; (n = lha_decoder_read(decoder, out.data(), out.size())) > 0;)
            total += n;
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
    explicit ZipFiles(int which)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tzarc-bench-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        file_ = dir_ / kNames[which];
        const auto& bytes = data(which);
        std::ofstream(file_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
        zip_ = dir_ / "data.zip";
        tz::arc::runProcess({"zip", "-q", "-j", "-6", zip_.string(), file_.string()}, {});
    }
    ~ZipFiles()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::filesystem::path& dir() const { return dir_; }
    const std::filesystem::path& file() const { return file_; }
    const std::filesystem::path& zip() const { return zip_; }

private:
    std::filesystem::path dir_, file_, zip_;
};

void BM_InfoZipCompress(benchmark::State& state)
{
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

void BM_InfoUnzipReads(benchmark::State& state)
{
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

}  // namespace

BENCHMARK_MAIN();
