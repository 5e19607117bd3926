// Another local user who spins over /proc while PKZip and PKUnZip run with a password through
// tazle (the real host, front-ends, stand-ins and Info-ZIP) never reads the password: not in the
// arguments of any process, not in an environment, and no file or output holds it in clear.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/recorder_log.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "Pw7Qx9Kz";
constexpr int kArchives = 40;  // each made by one PKZip run and extracted by one PKUnZip run
constexpr const char* kNobody = "65534";

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string twoDigits(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

std::vector<std::string> sanitizerVariables() {
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("ASAN_", 0) == 0 || std::string(*e).rfind("UBSAN_", 0) == 0)
            vars.emplace_back(*e);
    return vars;
}

// Spawns argv with this environment, standard input from `input` (or /dev/null) and output into
// `output`; the process id, or -1.
pid_t spawn(std::vector<std::string> argv, std::vector<std::string> env, int input, int output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0)
        posix_spawn_file_actions_adddup2(&actions, input, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_adddup2(&actions, output, 2);
    std::vector<char*> args, envp;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

int waitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// What the watcher read of one process: its command line ("cmd") or its environment ("env").
struct Reading {
    std::string kind;
    std::string pid;
    std::string parent;
    std::string text;
};

// The watcher, run as nobody: its readings of every process that appears while it runs.
class Watcher {
public:
    explicit Watcher(const fs::path& program) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        input_ = in[1];
        output_ = out[0];
        std::vector<std::string> env = sanitizerVariables();
        env.emplace_back("PATH=/usr/bin:/bin");
        pid_ = spawn({"/usr/bin/setpriv", std::string("--reuid=") + kNobody, std::string("--regid=") + kNobody,
                      "--clear-groups", program.string()},
                     env, in[0], out[1]);
        ::close(in[0]);
        ::close(out[1]);
        // Its first line says it watches.
        for (char c; text_.find('\n') == std::string::npos && ::read(output_, &c, 1) == 1;) text_ += c;
        ready_ = text_ == "ready\n";
        reader_ = std::thread([this] {
            char buffer[4096];
            for (ssize_t n; (n = ::read(output_, buffer, sizeof buffer)) > 0;)
                text_.append(buffer, static_cast<std::size_t>(n));
        });
    }
    ~Watcher() { stop(); }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    bool ready() const { return ready_ && pid_ > 0; }

    // Ends the watch; its readings.
    std::vector<Reading> stop() {
        if (input_ >= 0) {
            ::close(input_);
            input_ = -1;
            if (reader_.joinable())
                reader_.join();
            if (pid_ > 0)
                status_ = waitFor(pid_);
            ::close(output_);
        }
        std::vector<Reading> readings;
        std::istringstream in(text_);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            Reading r;
            if (words >> r.kind >> r.pid >> r.parent && words.get() == ' ') {
                std::getline(words, r.text);
                r.text = tz::test::recorderUnescape(r.text);
                readings.push_back(std::move(r));
            }
        }
        return readings;
    }
    int status() const { return status_; }

private:
    int input_ = -1;
    int output_ = -1;
    pid_t pid_ = -1;
    bool ready_ = false;
    int status_ = -1;
    std::string text_;
    std::thread reader_;
};

class PasswordWatch : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "watching as another user needs root";
        if (::access("/usr/bin/setpriv", X_OK) != 0)
            GTEST_SKIP() << "setpriv is not installed";
        std::string pattern = (fs::temp_directory_path() / "tzpw-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // The watcher's copy lies where nobody may run it, whatever the build tree allows.
        fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        fs::copy_file(fs::path(TAZLE_BIN_DIR) / "tazle-proc-watcher", root / "watcher");
        for (const char* d : {"c/TAZLE", "c/WORK", "c/ARCHIVE", "c/OUT"}) fs::create_directories(root / d);
        for (const char* m : {"tzlpkz.exe", "tzlpkuz.exe", "tzlapp.dll", "tzhotkey.dll"})
            fs::copy_file(fs::path(TAZLE_MODULE_DIR) / m, root / "c/TAZLE" / m);
        for (int i = 1; i <= kArchives; ++i)
            std::ofstream(root / "c/WORK" / ("F" + twoDigits(i) + ".TXT")) << "letter " << i << "\n";
    }
    void TearDown() override {
        std::error_code ec;
        if (!root.empty())
            fs::remove_all(root, ec);
    }

    // Runs tazle headless on the script; its exit status, its output in `out`.
    int tazle(const std::string& name, const std::string& script, const std::string& source,
              const std::string& destination, std::string* out) {
        const fs::path scriptFile = root / (name + ".script");
        std::ofstream(scriptFile) << script;
        const fs::path outFile = root / (name + ".out");
        const int fd = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        std::vector<std::string> env = sanitizerVariables();
        // zip and unzip from the system; the stand-ins beside tazle, which puts its directory last.
        env.emplace_back("PATH=/usr/bin:/bin");
        const pid_t pid = spawn({std::string(TAZLE_BIN_DIR) + "/tazle", "--headless", "--script", scriptFile.string(),
                                 "--drive", "C=" + (root / "c").string(), "--modules", (root / "c/TAZLE").string(),
                                 "--settings", (root / "tazle.ini").string(), source, destination},
                                env, -1, fd);
        ::close(fd);
        tazlePids.insert(std::to_string(pid));
        const int status = pid > 0 ? waitFor(pid) : -1;
        *out = readAll(outFile);
        return status;
    }

    fs::path root;
    std::set<std::string> tazlePids;
};

TEST_F(PasswordWatch, AnotherUserSeesTheArchiversRunButNeverThePassword) {
    std::string zipping;
    std::string unzipping;
    for (int i = 1; i <= kArchives; ++i) {
        const std::string n = twoDigits(i);
        zipping += "click 1360\nexpect \"Setup PKZip\"\nclick 130\nset 131 \"" + std::string(kPassword) +
                   "\"\nset 160 \"F" + n + ".TXT\"\nclick 162\nset 140 \"Z" + n + "\"\nclick 1\nwait\n";
        unzipping += "pick 301 \"Z" + n + "\"\nclick 1361\nexpect \"Setup PKUnZip\"\nexpect \"Z" + n +
                     ".ZIP\"\nclick 100\nset 110 \"" + kPassword + "\"\nfocus 111\nclick 1\nwait\npick 301 \"Z" + n +
                     "\"\n";  // the second click unmarks it
    }

    Watcher watcher(root / "watcher");
    ASSERT_TRUE(watcher.ready());
    std::string zipOut, unzipOut;
    const int zipStatus = tazle("zip", zipping, "C:\\WORK", "C:\\ARCHIVE", &zipOut);
    const int unzipStatus = zipStatus == 0 ? tazle("unzip", unzipping, "C:\\ARCHIVE", "C:\\OUT", &unzipOut) : -1;
    const std::vector<Reading> readings = watcher.stop();
    ASSERT_EQ(zipStatus, 0) << zipOut;
    ASSERT_EQ(unzipStatus, 0) << unzipOut;
    EXPECT_EQ(watcher.status(), 0);

    // Every run did its work: a scrambled archive each, and each extracted with the password.
    for (int i = 1; i <= kArchives; ++i) {
        const std::string n = twoDigits(i);
        const std::string zip = readAll(root / "c/ARCHIVE" / ("Z" + n + ".ZIP"));
        ASSERT_GE(zip.size(), 30u) << n;
        EXPECT_EQ(zip.substr(0, 4), std::string("PK\x03\x04")) << n;
        EXPECT_EQ(zip[6] & 1, 1) << "not scrambled: " << n;
        EXPECT_EQ(readAll(root / "c/OUT" / ("F" + n + ".TXT")), "letter " + std::to_string(i) + "\n") << n;
    }

    // Only the processes that tazle started, and theirs, count as runs: other tests run beside this one.
    std::map<std::string, std::string> parentOf;
    for (const Reading& r : readings) parentOf.emplace(r.pid, r.parent);
    auto ours = [&](std::string pid) {
        for (int depth = 0; depth < 4 && parentOf.count(pid) != 0; ++depth) {
            pid = parentOf[pid];
            if (tazlePids.count(pid) != 0)
                return true;
        }
        return false;
    };
    std::set<std::string> standIns, helpers, revealing;
    for (const Reading& r : readings) {
        if (r.text.find(kPassword) != std::string::npos)
            revealing.insert(r.pid + " " + r.text);  // whoever it is
        if (r.kind != "cmd" || !ours(r.pid))
            continue;
        const std::string name = fs::path(r.text.substr(0, r.text.find(' '))).filename().string();
        if ((name == "pkzip" || name == "pkunzip") && tazlePids.count(r.parent) != 0) {
            standIns.insert(r.pid);
            // The stand-in shows its command with the password as asterisks.
            EXPECT_NE(r.text.find(" -s" + std::string(std::strlen(kPassword), '*') + " "), std::string::npos) << r.text;
        }
        if (name == "zip" || name == "unzip")
            helpers.insert(r.pid);
    }
    EXPECT_TRUE(revealing.empty()) << "the password was read from " << revealing.size() << " processes, of "
                                   << 2 * kArchives << " runs: " << *revealing.begin();
    // The watch works: it saw the stand-ins and their helpers of many of the runs.
    EXPECT_GE(standIns.size(), static_cast<std::size_t>(kArchives / 2)) << readings.size() << " readings";
    EXPECT_LE(standIns.size(), static_cast<std::size_t>(2 * kArchives));
    EXPECT_GE(helpers.size(), static_cast<std::size_t>(kArchives / 2)) << readings.size() << " readings";

    // Nor does it stand in anything tazle wrote or left behind, but the scripts that typed it.
    EXPECT_EQ(zipOut.find(kPassword), std::string::npos) << zipOut;
    EXPECT_EQ(unzipOut.find(kPassword), std::string::npos) << unzipOut;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file() && e.path().extension() != ".script") {
            EXPECT_EQ(readAll(e.path()).find(kPassword), std::string::npos) << e.path();
        }
    }
}

}  // namespace
