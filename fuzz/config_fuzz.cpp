// A front-end's settings file over any contents of any length, through real files in a
// temporary tree: LoadConfig and SaveConfig with the file missing, present, read-only, or out of
// reach, and a prior Config of any bytes. The record and the file end as the rules say, no file
// handle stays open, and nothing else appears in the directory.
//
// Compiled once for each front-end (its CfgInfo tells the record). TZFUZZ_PATH_SLACK is how many
// characters the settings file's DOS path runs past 127: 0 puts it at exactly 127 characters,
// 1 one past, where the file must stay out of reach.
#include "fuzz_support.h"
#include "frame.h"
#include "kernel/files.h"
#include "runtime/runtime.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

tz::Runtime* gRuntime;
fs::path gModuleDir;   // host directory of the module whose file the frame asks for
fs::path gFile;        // the settings file there
fs::path gFileDir;     // its directory (gModuleDir, or its tzlcfg)
std::string gDosPath;  // the settings file's DOS path, as the frame must build it
bool gFits;            // whether that path fits 127 characters
std::unique_ptr<char[]> gScratch;
fs::path gRoot;

void RemoveTree() {
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(gRoot, ec))
        fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(gRoot, ec);
}

Bytes ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

Bytes Record() {
    const auto* p = static_cast<const std::uint8_t*>(CfgInfo.lpConfig);
    return Bytes(p, p + CfgInfo.wSize);
}

void SetRecord(const Bytes& b) {
    std::memcpy(CfgInfo.lpConfig, b.data(), CfgInfo.wSize);
}

Bytes Defaults() {
    const auto* p = static_cast<const std::uint8_t*>(CfgInfo.lpDefaults);
    return Bytes(p, p + CfgInfo.wSize);
}

std::string Hex(const Bytes& b) {
    std::string s;
    char h[4];
    for (auto c : b) {
        std::snprintf(h, sizeof h, "%02X ", c);
        s += h;
    }
    return "[" + s + "]";
}

// Nothing but the module, the settings directory and the file itself in the module's directory.
void CheckNoStrayFiles() {
    for (const auto& e : fs::recursive_directory_iterator(gModuleDir)) {
        const fs::path& p = e.path();
        bool known = p == gFile || p == gFileDir || p.filename() == "fz.dll";
        FUZZ_CHECK(known, "a stray file: " + p.string());
    }
}

void Reset() {
    std::error_code ec;
    fs::permissions(gFileDir, fs::perms::owner_all, fs::perm_options::add, ec);
    if (fs::is_directory(gFile, ec))
        fs::remove_all(gFile, ec);
    fs::remove(gFile, ec);
    fs::create_directories(gFileDir, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (fs::temp_directory_path() / "tzfuzzcfg-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    const fs::path root = pattern;
    gRoot = root;
    std::atexit(RemoveTree);

    // C: is the root of the tree, so the DOS path is "C:" and the directories below it. Their
    // names are eight capitals or fewer, which DOS holds as they stand.
    const std::string tail = std::string(CfgInfo.lpszDirPart) + CfgInfo.lpszFileName;
    const std::size_t want = BUFSIZE - 1 + TZFUZZ_PATH_SLACK;  // characters of the whole path
    std::size_t dirLen = want - tail.size();                   // "C:" and the directories
    gModuleDir = root;
    std::string dosDir = "C:";
    while (dosDir.size() < dirLen) {
        std::size_t left = dirLen - dosDir.size();  // at least 2: a backslash and one letter
        std::size_t n = left > 9 ? (left - 9 >= 2 ? 8 : left - 3) : left - 1;
        std::string name(n, 'A');
        gModuleDir /= name;
        dosDir += "\\" + name;
    }
    fs::create_directories(gModuleDir);
    fs::copy_file(TAZLE_FUZZ_MODULE, gModuleDir / "fz.dll");
    gFileDir = std::string(CfgInfo.lpszDirPart) == "\\" ? gModuleDir : gModuleDir / "tzlcfg";
    gFile = gFileDir / CfgInfo.lpszFileName;
    gDosPath = dosDir + tail;
    gFits = gDosPath.size() <= static_cast<std::size_t>(BUFSIZE - 1);

    tz::RuntimeOptions opts;
    opts.moduleDir = gModuleDir;
    opts.drives = {{'C', root}};
    opts.moveOnUnlock = true;
    gRuntime = new tz::Runtime(opts);  // kept for the whole run
    hInstTazleApp = LoadLibrary("FZ");
    if (hInstTazleApp < 32) {
        std::fprintf(stderr, "cannot load %s\n", (gModuleDir / "fz.dll").c_str());
        std::abort();
    }
    char module[BUFSIZE];
    GetModuleFileName(hInstTazleApp, module, BUFSIZE);
    std::fprintf(stderr, "settings file %s (%zu characters)\n", gDosPath.c_str(), gDosPath.size());
    if (std::string(module).rfind(dosDir + "\\", 0) != 0) {
        std::fprintf(stderr, "the module's DOS path is %s, not below %s\n", module, dosDir.c_str());
        std::abort();
    }
    gScratch = tzfuzz::ExactBlock(BUFSIZE);
    lpBuf = gScratch.get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    enum Mode { LoadMissing, LoadPresent, LoadReadOnly, SaveMissing, SavePresent, SaveReadOnly, Unreachable, Modes };
    const int mode = in.ConsumeIntegralInRange<int>(0, Modes - 1);
    const Bytes prior = in.ConsumeBytes<std::uint8_t>(CfgInfo.wSize);
    if (prior.size() < CfgInfo.wSize)
        return 0;
    const Bytes contents = in.ConsumeRemainingBytes<std::uint8_t>();
    const std::string what = "mode " + std::to_string(mode) + " prior " + Hex(prior) + " file " + Hex(contents);

    Reset();
    if (mode == LoadPresent || mode == LoadReadOnly || mode == SavePresent || mode == SaveReadOnly)
        WriteFile(gFile, contents);
    if (mode == LoadReadOnly || mode == SaveReadOnly)
        fs::permissions(gFile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    if (mode == Unreachable) {
        // The directory part is missing (TZLPKUZ without tzlcfg), or the name is taken by a directory.
        if (gFileDir != gModuleDir)
            fs::remove_all(gFileDir);
        else
            fs::create_directory(gFile);
    }
    SetRecord(prior);

    const bool load = mode == LoadMissing || mode == LoadPresent || mode == LoadReadOnly || mode == Unreachable;
    FUZZ_CHECK((load ? LoadConfig() : SaveConfig()) == 0, what);
    FUZZ_CHECK(gRuntime->files().openCount() == 0, what + ": a file was left open");
    FUZZ_CHECK(std::string(lpBuf) == (gFits ? gDosPath : ""), what + ": the path in lpBuf is " + lpBuf);

    const Bytes record = Record();
    const bool exists = fs::is_regular_file(gFile);
    const Bytes file = exists ? ReadFile(gFile) : Bytes();
    const std::size_t n = std::min<std::size_t>(contents.size(), CfgInfo.wSize);

    if (!gFits) {
        // Out of reach: nothing read, nothing written.
        FUZZ_CHECK(record == prior, what + ": Config changed to " + Hex(record));
        bool had = mode == LoadPresent || mode == LoadReadOnly || mode == SavePresent || mode == SaveReadOnly;
        FUZZ_CHECK(exists == had && (!had || file == contents), what + ": the file changed");
    } else if (mode == LoadMissing) {
        FUZZ_CHECK(record == Defaults() && file == Defaults(), what + ": made " + Hex(file) + " Config " + Hex(record));
    } else if (mode == LoadPresent) {
        Bytes want = prior;
        std::copy(contents.begin(), contents.begin() + static_cast<std::ptrdiff_t>(n), want.begin());
        FUZZ_CHECK(record == want, what + ": Config " + Hex(record) + " wanted " + Hex(want));
        FUZZ_CHECK(file == contents, what + ": loading changed the file to " + Hex(file));
    } else if (mode == LoadReadOnly || mode == SaveReadOnly) {
        FUZZ_CHECK(record == prior, what + ": Config changed to " + Hex(record));
        FUZZ_CHECK(file == contents, what + ": a read-only file changed to " + Hex(file));
    } else if (mode == SaveMissing) {
        FUZZ_CHECK(record == prior && file == prior, what + ": saved " + Hex(file));
    } else if (mode == SavePresent) {
        Bytes want = prior;
        if (contents.size() > prior.size())
            want.insert(want.end(), contents.begin() + static_cast<std::ptrdiff_t>(prior.size()), contents.end());
        FUZZ_CHECK(record == prior && file == want, what + ": saved " + Hex(file) + " wanted " + Hex(want));
    } else if (mode == Unreachable) {
        // A missing file that cannot be made: the defaults, and nothing on disk.
        FUZZ_CHECK(record == Defaults() && !exists, what + ": Config " + Hex(record));
        SetRecord(prior);
        SaveConfig();
        FUZZ_CHECK(Record() == prior && !fs::is_regular_file(gFile), what + ": saving reached the file");
    }
    CheckNoStrayFiles();
    return 0;
}
