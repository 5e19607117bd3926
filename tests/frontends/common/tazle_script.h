// The real host under a script: tazle runs headless with C: and D: on a temporary tree, its
// modules in C:\TAZLE, and the recorder on PATH standing for pkzip, pkunzip and lharc.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "recorder_log.h"

extern char** environ;

namespace tzfe {

// One run of tazle: the files of the tree, the script, tazle's two panels, and the one archiver
// start expected: its command line to the byte and the directory it runs in.
struct ScriptCase {
    std::string name;                // the test's name
    std::vector<std::string> files;  // below the root ("c/DL/game.lzh"); one ending in '/' is a directory
    std::string script;
    std::string source;
    std::string destination;
    std::string command;
    std::string cwd;  // below the root ("c/DL")
};

inline void PrintTo(const ScriptCase& c, std::ostream* os) {
    *os << c.name << ": tazle " << c.source << " " << c.destination << ", script:\n"
        << c.script << "expected \"" << c.command << "\" in " << c.cwd;
}

inline std::string ScriptCaseName(const ::testing::TestParamInfo<ScriptCase>& info) {
    return info.param.name;
}

class TazleScript {
public:
    TazleScript(std::initializer_list<const char*> modules) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tzhs-XXXXXX").string();
        root_ = std::filesystem::path(mkdtemp(pattern.data()));
        for (const char* d : {"c/TAZLE", "d", "bin"}) std::filesystem::create_directories(root_ / d);
        for (const char* m : modules)
            std::filesystem::copy_file(std::filesystem::path(TAZLE_MODULE_DIR) / m, root_ / "c/TAZLE" / m);
        for (const char* program : {"pkzip", "pkunzip", "lharc"})
            std::filesystem::create_symlink(tz::test::recorderProgram(), root_ / "bin" / program);
    }
    ~TazleScript() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TazleScript(const TazleScript&) = delete;
    TazleScript& operator=(const TazleScript&) = delete;

    const std::filesystem::path& root() const { return root_; }

    // A file of the tree, by its host path below the root ("c/DL/game.lzh").
    void file(const std::string& path) const {
        std::filesystem::create_directories((root_ / path).parent_path());
        std::ofstream(root_ / path) << "data";
    }

    // Runs tazle on the script with the two paths; its exit status.
    int run(const std::string& script, const std::string& source, const std::string& destination) const {
        std::ofstream(root_ / "script.txt") << script;
        std::vector<std::string> args = {std::string(TAZLE_BIN_DIR) + "/tazle",
                                         "--check-memory",
                                         "--headless",
                                         "--script",
                                         (root_ / "script.txt").string(),
                                         "--drive",
                                         "C=" + (root_ / "c").string(),
                                         "--drive",
                                         "D=" + (root_ / "d").string(),
                                         "--modules",
                                         (root_ / "c/TAZLE").string(),
                                         "--settings",
                                         (root_ / "tazle.ini").string(),
                                         source,
                                         destination};
        std::vector<std::string> env = {"PATH=" + (root_ / "bin").string(), "RECORDER_LOG=" + (root_ / "log").string()};
        for (char** e = environ; *e; e++)
            if (std::string(*e).rfind("ASAN_", 0) == 0 || std::string(*e).rfind("UBSAN_", 0) == 0)
                env.push_back(*e);
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (root_ / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0)
            return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string output() const {
        std::ifstream in(root_ / "out");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<tz::test::RecorderRecord> records() const { return tz::test::readRecorderLog(root_ / "log"); }

    // Exactly one archiver started, with this command line, in the host directory below the root
    // (such as "c/DL").
    void expectRanOnce(const std::string& command, const std::string& cwd) const {
        auto recs = records();
        ASSERT_EQ(recs.size(), 1u) << output();
        EXPECT_EQ(recs[0].envValue("TAZLE_COMMAND_LINE"), command);
        EXPECT_EQ(std::filesystem::path(recs[0].cwd), std::filesystem::canonical(root_ / cwd));
    }

    // The one checker of a run from tazle: makes the case's files, runs its script, and expects
    // exit status 0 and exactly the case's start. A failure names the case.
    void checkRun(const ScriptCase& c) const {
        SCOPED_TRACE(::testing::PrintToString(c));
        for (const auto& f : c.files) {
            if (f.ends_with('/'))
                std::filesystem::create_directories(root_ / f);
            else
                file(f);
        }
        ASSERT_EQ(run(c.script, c.source, c.destination), 0) << output();
        expectRanOnce(c.command, c.cwd);
    }

    // `opening` opens a dialog and types a password with a blank into it; OK is then refused with
    // the message, and after Enter tazle is back with nothing started and the password unshown.
    void expectPasswordRefused(const std::string& opening, const std::string& source,
                               const std::string& destination) const {
        const std::string script = opening +
                                   "click 1\n"
                                   "expect \"The password holds a blank\"\n"
                                   "expect \"Tazle! Application Message\"\n"
                                   "screen\n"
                                   "key Enter\n"
                                   "wait\n"
                                   "expect \"Row 1 of\"\n";
        EXPECT_EQ(run(script, source, destination), 0) << output();
        EXPECT_TRUE(records().empty());
        EXPECT_NE(output().find("The password holds a blank"), std::string::npos) << output();  // the screen
        EXPECT_EQ(output().find("sesame"), std::string::npos) << output();
    }

private:
    std::filesystem::path root_;
};

}  // namespace tzfe
