// Archives in a panel of tazle in a real terminal (tmux): Enter and "..", F5 out of an archive
// through the stand-ins with their overwrite question answered, a scrambled member's password
// asked in a masked dialog and never in any process's arguments, and the PKUnZip preset from the
// caret.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/module_dir.h"
#include "support/tmux_session.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tz::arc::test::readFile;
using tz::arc::test::writeFile;

constexpr auto kPatience = 20s;
constexpr char kPassword[] = "Qz8Vw3Lp";

// The command lines of every process this user may read, joined. A process that ends while it is
// read is passed over.
std::string everyCommandLine() {
    std::string all;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return all;
    while (const dirent* e = ::readdir(proc)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9')
            continue;
        const int fd = ::open((std::string("/proc/") + e->d_name + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<std::size_t>(n));
        ::close(fd);
        all += '\n';
    }
    ::closedir(proc);
    return all;
}

class ArchiveInTmux : public ::testing::Test {
protected:
    void SetUp() override {
        const auto tmux = tz::test::findProgram("tmux");
        if (!tmux)
            GTEST_SKIP() << "tmux is not installed";
        char pattern[] = "/tmp/tzarct-XXXXXX";  // short: a socket path has a small limit
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        for (const char* d : {"src", "dst", "tree/DATA"}) fs::create_directories(dir / d);
        tz::test::linkModules(TAZLE_MODULE_DIR, dir / "modules");
        writeFile(dir / "tree" / "README.TXT", "read me\n");
        writeFile(dir / "tree" / "NOTES.TXT", "some notes\n");
        writeFile(dir / "tree" / "SECRET.TXT", "the plans\n");
        writeFile(dir / "tree" / "DATA" / "LEVEL1.DAT", std::string(3000, 'q'));
        writeFile(dir / "tree" / "DATA" / "LOGO.BIN", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
        tz::arc::test::RunOptions options;
        options.directory = dir / "tree";
        ASSERT_EQ(tz::arc::test::runArchiver("pkzip", {"-p", "-r", "-x*SECRET*", "GAME.ZIP"}, options).exitCode, 0);
        ASSERT_EQ(
            tz::arc::test::runArchiver("pkzip", {std::string("-s") + kPassword, "GAME.ZIP", "SECRET.TXT"}, options)
                .exitCode,
            0);
        fs::rename(dir / "tree" / "GAME.ZIP", dir / "src" / "GAME.ZIP");
        // An LZH under another name: known by its content.
        ASSERT_EQ(
            tz::arc::test::runArchiver("lharc", {"a", "/r", "GAME.LZH", "README.TXT", "DATA\\*.*"}, options).exitCode,
            0);
        fs::rename(dir / "tree" / "GAME.LZH", dir / "src" / "GAME.DAT");
        session.emplace(*tmux, dir);
        const std::vector<std::string> command = {"env",
                                                  "LANG=C.UTF-8",
                                                  "LC_ALL=C.UTF-8",
                                                  "PATH=/usr/bin:/bin",
                                                  std::string(TAZLE_BIN_DIR) + "/tazle",
                                                  "--check-memory",
                                                  "--drive",
                                                  "D=" + dir.string(),
                                                  "--settings",
                                                  (dir / "tazle.ini").string(),
                                                  "--modules",
                                                  (dir / "modules").string(),
                                                  "D:\\SRC",
                                                  "D:\\DST"};
        ASSERT_TRUE(session->start(100, 32, command));
        ASSERT_TRUE(waitFor({"GAME.ZIP", "Row 1 of"})) << last;
    }
    void TearDown() override {
        session.reset();
        std::error_code ec;
        if (!dir.empty())
            fs::remove_all(dir, ec);
    }

    bool waitUntil(const std::function<bool(const std::string&)>& ready) {
        return session->waitUntil(ready, last, kPatience);
    }
    bool waitFor(const std::vector<std::string>& texts) {
        return waitUntil([&](const std::string& s) { return tz::test::Tmux::showsAll(s, texts); });
    }
    bool clickOn(const std::string& text) {
        if (!waitFor({text}))
            return false;
        const auto at = tz::test::locate(last, text);
        if (!at)
            return false;
        session->click(*at);
        return true;
    }
    // Opens the archive in the source panel: a click puts the caret on it (and marks it), Enter opens it.
    void openArchive() {
        ASSERT_TRUE(clickOn("GAME.ZIP")) << last;
        ASSERT_TRUE(waitFor({"Row 1 of 4   GAME.ZIP"})) << last;
        session->keys({"Enter"});
        ASSERT_TRUE(waitFor({"D:\\SRC\\GAME.ZIP", "DATA", "README.TXT"})) << last;
    }

    fs::path dir;
    std::optional<tz::test::Tmux> session;
    std::string last;
};

TEST_F(ArchiveInTmux, EnterOpensTheArchiveAndDotDotLeavesItWithTheCaretOnIt) {
    openArchive();
    EXPECT_EQ(last.find("3000"), std::string::npos) << last;  // not at the top: DATA holds it
    EXPECT_NE(last.find("SECRET.TXT     10 #"), std::string::npos) << last;
    session->keys({"Down", "Enter"});
    ASSERT_TRUE(waitFor({"D:\\SRC\\GAME.ZIP\\DATA", "LEVEL1.DAT", "3000"})) << last;
    session->keys({"Home", "Enter"});
    ASSERT_TRUE(waitFor({"README.TXT"})) << last;
    session->keys({"Home", "Enter"});
    ASSERT_TRUE(waitUntil([](const std::string& s) { return s.find("D:\\SRC\\GAME.ZIP") == std::string::npos; }))
        << last;
    EXPECT_NE(last.find("Row 1 of 4   GAME.ZIP"), std::string::npos) << last;
}

TEST_F(ArchiveInTmux, AnLzhUnderAnotherNameOpensAndF5CopiesAFolderOutWhole) {
    ASSERT_TRUE(clickOn("GAME.DAT")) << last;
    ASSERT_TRUE(waitFor({"Row 1 of 4   GAME.DAT"})) << last;
    session->keys({"Enter"});
    ASSERT_TRUE(waitFor({"D:\\SRC\\GAME.DAT", "DATA", "README.TXT"})) << last;
    session->keys({"Down", "Enter"});
    ASSERT_TRUE(waitFor({"D:\\SRC\\GAME.DAT\\DATA", "LEVEL1.DAT", "3000", "LOGO.BIN"})) << last;
    session->keys({"Home", "Enter"});  // back up: the caret on DATA, the folder left
    ASSERT_TRUE(waitFor({"README.TXT"})) << last;
    session->keys({"F5"});  // nothing marked: the caret's folder
    ASSERT_TRUE(waitFor({"Exit status 0"})) << last;
    ASSERT_EQ(tz::arc::test::listFiles(dir / "dst"), (std::vector<std::string>{"DATA/LEVEL1.DAT", "DATA/LOGO.BIN"}))
        << last;
    session->keys({"Enter"});
    EXPECT_EQ(readFile(dir / "dst" / "DATA" / "LEVEL1.DAT"), std::string(3000, 'q'));
    EXPECT_EQ(readFile(dir / "dst" / "DATA" / "LOGO.BIN"), readFile(dir / "tree" / "DATA" / "LOGO.BIN"));
    EXPECT_FALSE(fs::exists(dir / "dst" / "README.TXT"));
}

TEST_F(ArchiveInTmux, F5CopiesTwoMarkedMembersAndTheOverwriteQuestionIsAnswered) {
    writeFile(dir / "dst" / "README.TXT", "an older one\n");
    openArchive();
    // The caret starts on "..": NOTES.TXT and README.TXT are the second and third after it.
    session->keys({"Down", "Down", "Space", "Down", "Space", "F5"});
    // The archive holds a scrambled member: pkunzip takes the password for the others too.
    ASSERT_TRUE(waitFor({"Password of D:\\SRC\\GAME.ZIP"})) << last;
    session->literal(kPassword);
    session->keys({"Enter"});
    ASSERT_TRUE(waitFor({"README.TXT exists. Overwrite"})) << last;
    session->literal("y");
    session->keys({"Enter"});
    ASSERT_TRUE(waitFor({"Exit status 0"})) << last;
    session->keys({"Enter"});
    EXPECT_EQ(readFile(dir / "dst" / "README.TXT"), "read me\n");
    EXPECT_EQ(readFile(dir / "dst" / "NOTES.TXT"), "some notes\n");
    EXPECT_FALSE(fs::exists(dir / "dst" / "SECRET.TXT"));
}

TEST_F(ArchiveInTmux, AScrambledMemberAsksThePasswordMaskedAndNoProcessHasItInItsArguments) {
    writeFile(dir / "dst" / "SECRET.TXT", "an older one\n");
    openArchive();
    EXPECT_NE(last.find("SECRET.TXT"), std::string::npos) << last;
    session->keys({"End", "F5"});
    ASSERT_TRUE(waitFor({"Password of D:\\SRC\\GAME.ZIP"})) << last;
    session->literal(kPassword);
    ASSERT_TRUE(waitFor({"********"})) << last;
    EXPECT_EQ(last.find(kPassword), std::string::npos) << last;
    session->keys({"Enter"});
    // While the stand-in waits for the answer, no process shows the password in its arguments.
    ASSERT_TRUE(waitFor({"SECRET.TXT exists. Overwrite"})) << last;
    EXPECT_EQ(everyCommandLine().find(kPassword), std::string::npos);
    EXPECT_EQ(last.find(kPassword), std::string::npos) << last;
    session->literal("y");
    session->keys({"Enter"});
    ASSERT_TRUE(waitFor({"Exit status 0"})) << last;
    EXPECT_EQ(readFile(dir / "dst" / "SECRET.TXT"), "the plans\n");
}

TEST_F(ArchiveInTmux, F3ViewsATextMemberAndABinaryOneAndClosesWithEscOrF3) {
    openArchive();
    session->keys({"Down", "Down", "Down", "F3"});  // README.TXT
    ASSERT_TRUE(waitFor({"D:\\SRC\\GAME.ZIP\\README.TXT", "     1  read me", "Esc or F3 closes"})) << last;
    session->keys({"Escape"});
    ASSERT_TRUE(waitFor({"[  Quit  ]"})) << last;
    session->keys({"Home", "Down", "Enter"});
    ASSERT_TRUE(waitFor({"D:\\SRC\\GAME.ZIP\\DATA", "LOGO.BIN"})) << last;
    session->keys({"Down", "Down", "F3"});
    ASSERT_TRUE(waitFor({"00000000  89 50 4E 47 0D 0A 1A 0A  00 00 00 0D 49 48 44 52  |.PNG........IHDR|"})) << last;
    session->keys({"F3"});
    ASSERT_TRUE(waitFor({"[  Quit  ]", "LOGO.BIN"})) << last;
}

TEST_F(ArchiveInTmux, AltTTestsASoundArchiveAndADamagedOneAndShowsTheResultInAWindow) {
    const std::string whole = readFile(dir / "src" / "GAME.ZIP");
    std::string damaged = whole;
    const auto data = whole.find("read me");  // README.TXT is stored: its data stand as they are
    ASSERT_NE(data, std::string::npos);
    damaged[data] = 'R';
    writeFile(dir / "src" / "BAD.ZIP", damaged);
    ASSERT_TRUE(waitFor({"BAD.ZIP"})) << last;  // listed above GAME.ZIP before a click aims at it
    openArchive();
    session->keys({"M-t"});
    ASSERT_TRUE(waitFor({"Password of D:\\SRC\\GAME.ZIP"})) << last;
    session->literal(kPassword);
    session->keys({"Enter"});
    ASSERT_TRUE(
        waitFor({"-t D:\\SRC\\GAME.ZIP", "No errors: every member of D:\\SRC\\GAME.ZIP is whole", "Exit status 0"}))
        << last;
    session->keys({"Enter", "Home", "Enter"});
    ASSERT_TRUE(waitFor({"BAD.ZIP"})) << last;
    session->keys({"Home", "Down", "M-t"});  // BAD.ZIP sorts first
    ASSERT_TRUE(waitFor({"Password of D:\\SRC\\BAD.ZIP"})) << last;
    session->literal(kPassword);
    session->keys({"Enter"});
    ASSERT_TRUE(waitFor({"-t D:\\SRC\\BAD.ZIP", "damaged", "Exit status 6"})) << last;
    EXPECT_EQ(last.find(kPassword), std::string::npos) << last;
}

TEST_F(ArchiveInTmux, ThePkUnZipPresetTakesTheArchiveUnderTheCaret) {
    ASSERT_TRUE(clickOn("GAME.ZIP")) << last;
    session->keys({"Space"});  // the click's mark taken back: only the caret stays
    ASSERT_TRUE(clickOn("PKUnZip")) << last;
    ASSERT_TRUE(waitFor({"Setup PKUnZip", "GAME.ZIP_"})) << last;
    session->keys({"Escape"});
}

}  // namespace
