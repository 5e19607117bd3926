// TZLPKZ from the real host: tazle runs headless under a script, starts the front-end from its
// button row, and the recorder standing for pkzip logs the command and where it ran.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "recorder_log.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

class PkzipFromTazle : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tzsc-XXXXXX").string();
        root = fs::path(mkdtemp(pattern.data()));
        for (const char* d : {"c/work", "c/archive", "c/mods", "bin"})
            fs::create_directories(root / d);
        std::ofstream(root / "c/work/LETTER.TXT") << "dear";
        std::ofstream(root / "c/work/MEMO.TXT") << "note";
        for (const char* m : {"tzlpkz.exe", "tzlapp.dll", "tzhotkey.dll"})
            fs::copy_file(fs::path(TAZLE_MODULE_DIR) / m, root / "c/mods" / m);
        fs::create_symlink(tz::test::recorderProgram(), root / "bin/pkzip");
    }
    void TearDown() override { fs::remove_all(root); }

    // Runs tazle on the script with C: on the tree; its exit status.
    int Run(const std::string& script, const char* source, const char* destination)
    {
        std::ofstream(root / "script.txt") << script;
        std::vector<std::string> args = {std::string(TAZLE_BIN_DIR) + "/tazle",
                                         "--headless",
                                         "--script",
                                         (root / "script.txt").string(),
                                         "--drive",
                                         "C=" + (root / "c").string(),
                                         "--modules",
                                         (root / "c/mods").string(),
                                         "--settings",
                                         (root / "tazle.ini").string(),
                                         source,
                                         destination};
        std::vector<std::string> env = {"PATH=" + (root / "bin").string(), "RECORDER_LOG=" + (root / "log").string()};
        for (char** e = environ; *e; e++)
            if (std::string(*e).rfind("ASAN_", 0) == 0 || std::string(*e).rfind("UBSAN_", 0) == 0)
                env.push_back(*e);
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (root / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
    std::string Output() const
    {
        std::ifstream in(root / "out");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path root;
};

TEST_F(PkzipFromTazle, TheFirstWorkedExampleToTheByteInTheSourceDirectory)
{
    const char* script =
        "click 1360\n"
        "expect \"Setup PKZip\"\n"
        "click 132\nclick 101\nclick 121\nclick 112\n"
        "set 153 \"OLD.DOC\"\nclick 151\n"
        "set 153 \"TEMP.BAK\"\nclick 151\n"
        "set 160 \"LETTER.TXT\"\nclick 162\n"
        "set 160 \"MEMO.TXT\"\nclick 162\n"
        "set 140 \"BACKUP\"\n"
        "click 1\n"
        "wait\n";
    ASSERT_EQ(Run(script, "C:\\WORK", "C:\\ARCHIVE"), 0) << Output();
    auto records = tz::test::readRecorderLog(root / "log");
    ASSERT_EQ(records.size(), 1u) << Output();
    EXPECT_EQ(records[0].envValue("TAZLE_COMMAND_LINE"),
              std::string("pkzip -p -i -o -ex -xOLD.DOC -xTEMP.BAK C:\\ARCHIVE\\BACKUP LETTER.TXT MEMO.TXT  "));
    EXPECT_EQ(fs::path(records[0].cwd), fs::canonical(root / "c/work"));
    // The settings file was made beside the module, with the defaults: OK does not save.
    std::ifstream cfg(root / "c/mods/tzlpkz.cfg", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(cfg), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes, std::string("\0\0\0\0\x64\0\x78\0\x6E\0\0\0", 12));
}

TEST_F(PkzipFromTazle, ACommandThatWouldNotFitIsRefusedAndTheUserIsTold)
{
    fs::path deep = root / "c";
    std::string dos = "C:";
    for (int i = 0; i < 11; i++) {   // a destination of 101 characters
        deep /= "BBBBBBBB";
        dos += "\\BBBBBBBB";
    }
    fs::create_directories(deep);
    const char* script =
        "click 1360\n"
        "expect \"Setup PKZip\"\n"
        "set 153 \"OLD.DOC\"\nclick 151\n"
        "set 160 \"LETTER.TXT\"\nclick 162\n"
        "click 1\n"
        "expect \"The command line would be longer than 127 characters\"\n"
        "expect \"Tazle! Application Message\"\n"
        "key Enter\n"
        "wait\n"
        "expect \"Row 1 of\"\n";
    EXPECT_EQ(Run(script, "C:\\WORK", dos.c_str()), 0) << Output();
    EXPECT_TRUE(tz::test::readRecorderLog(root / "log").empty());
}

}  // namespace
