// tazle ended while a front-end's dialog is open: at the end of its script, and by SIGTERM while
// it waits. No settings file is left half-written: the front-end's file holds exactly what was
// saved, whole; the host's own file reads; nothing stray is left beside them.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "fault_support.h"
#include "host/settings.h"

namespace {

using namespace tzfault;

class TazleEnded : public ::testing::Test {
protected:
    void SetUp() override {
        tree.copyModules({"tzlpkz.exe", "tzlpkuz.exe", "tzllha.exe", "tzlulha.exe", "tzlapp.dll", "tzhotkey.dll"});
        tree.recorderAs("pkzip");
        tree.recorderAs("lharc");
        pidFile = tree.root / "archiver.pid";
        // pkunzip: writes its process id and sleeps, so that tazle waits for it.
        std::ofstream(tree.bin / "pkunzip")
            << "#!/bin/sh\necho $$ > '" << pidFile.string() << "'\nexec /bin/sleep 60\n";
        fs::permissions(tree.bin / "pkunzip", fs::perms::owner_all);
        settings = tree.root / "tazle.ini";
    }
    void TearDown() override {
        if (tazle > 0) {
            ::kill(tazle, SIGKILL);
            ::waitpid(tazle, nullptr, 0);
        }
        std::ifstream in(pidFile);
        int p = 0;
        if (in >> p && p > 0)
            ::kill(p, SIGKILL);
    }

    // Starts tazle --headless on the script, with the memory check on.
    void start(const std::string& script) {
        std::ofstream(tree.root / "script.txt") << script;
        std::vector<std::string> args = {std::string(TAZLE_BIN_DIR) + "/tazle",
                                         "--headless",
                                         "--check-memory",
                                         "--script",
                                         (tree.root / "script.txt").string(),
                                         "--drive",
                                         "C=" + tree.c.string(),
                                         "--modules",
                                         tree.mods.string(),
                                         "--settings",
                                         settings.string(),
                                         "C:\\WORK",
                                         "C:\\ARCHIVE"};
        std::vector<std::string> env = {"PATH=" + tree.bin.string() + ":/usr/bin:/bin",
                                        "RECORDER_LOG=" + tree.log.string()};
        tazle = ::fork();
        if (tazle == 0) {
            int out = ::open((tree.root / "tazle.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, 1);
            ::dup2(out, 2);
            std::vector<char*> argv, envp;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            for (auto& e : env) envp.push_back(e.data());
            envp.push_back(nullptr);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
    }
    // Waits for tazle to end, ten seconds at most; its status, or -1 when it did not end.
    int waitForEnd() {
        for (int i = 0; i < 1000; i++) {
            int status = 0;
            if (::waitpid(tazle, &status, WNOHANG) == tazle) {
                tazle = 0;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    bool waitUntil(const std::function<bool()>& cond) {
        for (int i = 0; i < 1000; i++) {
            if (cond())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::string output() const {
        std::ifstream in(tree.root / "tazle.out");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Only the modules and the settings files lie in the module directory; no temporary file
    // anywhere in the tree.
    void expectNothingStray() {
        for (const auto& e : fs::recursive_directory_iterator(tree.root)) {
            std::string name = e.path().filename().string();
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << e.path();
            if (e.path().parent_path() == tree.mods) {
                EXPECT_TRUE(name.ends_with(".exe") || name.ends_with(".dll") || name.ends_with(".cfg") ||
                            name == "tzlcfg")
                    << e.path();
            }
        }
    }
    void expectHostSettingsRead() {
        if (!fs::exists(settings))
            return;
        std::string error;
        EXPECT_TRUE(tz::host::loadSettings(settings, &error)) << error;
    }

    tzfe::TempTree tree;
    fs::path pidFile, settings;
    pid_t tazle = 0;
};

TEST_F(TazleEnded, AtTheEndOfItsScriptTheOpenDialogIsCancelledAndOnlyWhatWasSavedIsKept) {
    // Store Path Names is saved; Recurse SubDirs is chosen after the save and never saved.
    start("click 1360\nexpect \"Setup PKZip\"\nclick 132\nclick 5\nclick 133\n");
    int status = waitForEnd();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << output();
    EXPECT_EQ(tzfe::FileBytes(tree.mods / "tzlpkz.cfg"), Record({1, 0, 100, 120, 110, 0}));
    EXPECT_FALSE(fs::exists(tree.log)) << "an archiver was started";
    expectNothingStray();
    expectHostSettingsRead();
}

TEST_F(TazleEnded, BySigtermWhileADialogIsOpenTheSavedFileIsWhole) {
    fs::create_directories(tree.mods / "tzlcfg");
    // PKUNZIP's archiver runs on; the PKZIP dialog opens, saves one choice and stays open while
    // tazle waits for the archiver.
    start(
        "click 1361\nexpect \"Setup PKUnZip\"\nclick 101\nclick 5\nclick 1\n"
        "click 1360\nexpect \"Setup PKZip\"\nclick 132\nclick 5\nclick 120\nwait\n");
    const Bytes pkzipSaved = Record({1, 0, 100, 120, 110, 0});
    ASSERT_TRUE(waitUntil([&] { return fs::exists(pidFile); })) << output();
    ASSERT_TRUE(waitUntil([&] { return tzfe::FileBytes(tree.mods / "tzlpkz.cfg") == pkzipSaved; })) << output();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    ASSERT_EQ(::kill(tazle, SIGTERM), 0);
    int status = waitForEnd();
    ASSERT_NE(status, -1) << "tazle did not end on SIGTERM";
    EXPECT_TRUE(WIFSIGNALED(status) || WIFEXITED(status)) << status;

    EXPECT_EQ(tzfe::FileBytes(tree.mods / "tzlpkz.cfg"), pkzipSaved);
    EXPECT_EQ(tzfe::FileBytes(tree.mods / "tzlcfg" / "tzlpkuz.cfg"), Record({1, 0, 0, 0}));
    expectNothingStray();
    expectHostSettingsRead();
}

// The host's own "Edit Button" dialog open when tazle ends: its settings file holds the edit
// saved before, whole, at the end of the script and by SIGTERM alike.
TEST_F(TazleEnded, WithTheHostsEditButtonDialogOpenItsSettingsFileHoldsWhatWasSaved) {
    fs::create_directories(tree.mods / "tzlcfg");
    const std::string firstEdit = "key F4\nclick 1364\nexpect \"Edit Button\"\nset 101 \"First\"\nclick 1\n";
    const std::string secondOpen = "key F4\nclick 1365\nexpect \"Edit Button\"\nset 101 \"Second\"\n";
    auto expectFirstOnly = [&] {
        std::string error;
        auto s = tz::host::loadSettings(settings, &error);
        ASSERT_TRUE(s) << error;
        EXPECT_EQ(s->rows[0][4].label, "First");
        EXPECT_EQ(s->rows[0][5].label, "");
        EXPECT_TRUE(s->problems.empty());
    };

    start(firstEdit + secondOpen);
    int status = waitForEnd();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << output();
    expectFirstOnly();
    expectNothingStray();

    fs::remove(settings);
    // PKUNZIP's archiver runs on, so that tazle waits with the dialog open.
    start("click 1361\nexpect \"Setup PKUnZip\"\nclick 1\n" + firstEdit + secondOpen + "wait\n");
    ASSERT_TRUE(waitUntil([&] { return fs::exists(pidFile); })) << output();
    ASSERT_TRUE(waitUntil([&] { return tzfe::FileBytes(settings).size() > 0; })) << output();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(::kill(tazle, SIGTERM), 0);
    status = waitForEnd();
    ASSERT_NE(status, -1) << "tazle did not end on SIGTERM";
    expectFirstOnly();
    expectNothingStray();
}

}  // namespace
