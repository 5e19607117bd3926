// tazle in a real terminal: tmux runs it in a pane of a fixed size, the test types keys and sends
// mouse reports into the pane and reads the pane's screen. The recorder stands for pkzip.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "recorder_log.h"
#include "support/child_process.h"
#include "support/module_dir.h"
#include "support/stubborn_program.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Long enough for the sanitizer build on a busy machine; a passing test never waits it out.
constexpr auto kPatience = 20s;

using ProgramRun = tz::test::ProgramResult;
using tz::test::runProgram;

using tz::test::Cell;
using tz::test::decodeUtf8;
using tz::test::locate;
using tz::test::Tmux;

class TazleInTmux : public ::testing::Test {
protected:
    void SetUp() override {
        auto tmux = tz::test::findProgram("tmux");
        if (!tmux)
            GTEST_SKIP() << "tmux is not installed";
        char pattern[] = "/tmp/tzterm-XXXXXX";  // short: a socket path has a small limit
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directories(dir / "src");
        fs::create_directories(dir / "dst");
        fs::create_directories(dir / "bin");
        fs::create_directories(dir / "modules");
        for (const char* name : {"ALPHA.TXT", "BETA.TXT", "GAMMA.DOC"})
            std::ofstream(dir / "src" / name) << name << "\n";
        fs::create_symlink(fs::path(TAZLE_BIN_DIR) / "tazle-recorder", dir / "bin" / "pkzip");
        fs::create_symlink(fs::path(TAZLE_BIN_DIR) / "tazle-prompter", dir / "bin" / "tazle-prompter");
        // The modules of the test: each front-end writes its settings beside itself.
        tz::test::linkModules(TAZLE_MODULE_DIR, dir / "modules");
        session.emplace(*tmux, dir);
    }

    void TearDown() override {
        session.reset();
        std::error_code ec;
        if (!dir.empty())
            fs::remove_all(dir, ec);
    }

    void writeSettings(const std::string& text) { std::ofstream(dir / "tazle.ini") << text; }

    // `wrapper` runs tazle (a small disk mounted for it).
    bool start(int width = 100, int height = 40, const std::vector<std::string>& wrapper = {}) {
        std::vector<std::string> command = wrapper;
        command.insert(command.end(), {
                                          "env",
                                          "LANG=C.UTF-8",
                                          "LC_ALL=C.UTF-8",
                                          "PATH=" + (dir / "bin").string() + ":/usr/bin:/bin",
                                          "RECORDER_LOG=" + (dir / "recorder.log").string(),
                                          "RECORDER_STDOUT=PKZIP stand-in output\n",
                                          "RECORDER_EXIT=3",
                                          std::string(TAZLE_BIN_DIR) + "/tazle",
                                          "--check-memory",
                                          "--drive",
                                          "D=" + dir.string(),
                                          "--settings",
                                          (dir / "tazle.ini").string(),
                                          "--modules",
                                          (dir / "modules").string(),
                                          "D:\\SRC",
                                          "D:\\DST",
                                      });
        if (!session->start(width, height, command))
            return false;
        return waitFor({"ALPHA.TXT", "Row 1 of"});
    }

    // Polls the screen until every text shows (or, with `absent`, none does), within kPatience.
    bool waitUntil(const std::function<bool(const std::string&)>& ready) {
        return session->waitUntil(ready, last, kPatience);
    }
    bool waitFor(const std::vector<std::string>& texts) {
        return waitUntil([&](const std::string& s) { return tz::test::Tmux::showsAll(s, texts); });
    }
    bool waitGone(const std::string& text) {
        return waitUntil([&](const std::string& s) { return s.find(text) == std::string::npos; });
    }
    // Clicks on a text of the screen (its first cell).
    bool clickOn(const std::string& text) {
        if (!waitFor({text}))
            return false;
        auto at = locate(last, text);
        if (!at)
            return false;
        session->click(*at);
        return true;
    }

    // The screen's rows, each as its cells.
    static std::vector<std::u32string> rowsOf(const std::string& screen) {
        std::vector<std::u32string> rows;
        std::istringstream in(screen);
        for (std::string line; std::getline(in, line);) rows.push_back(decodeUtf8(line));
        return rows;
    }
    // The host fills a terminal of width by height: its frame's corners and Quit at the right edge.
    static bool hostFills(const std::string& screen, int width, int height) {
        const auto rows = rowsOf(screen);
        const auto w = static_cast<std::size_t>(width);
        if (rows.size() < static_cast<std::size_t>(height) || rows[0].size() < w)
            return false;
        const std::u32string& bottom = rows[static_cast<std::size_t>(height - 1)];
        const auto quit = locate(screen, "[  Quit  ]");
        return rows[0][0] == U'┌' && rows[0][w - 1] == U'┐' && bottom.size() >= w && bottom[0] == U'└' &&
               bottom[w - 1] == U'┘' && quit && quit->col == width - 11 && quit->row == height - 6;
    }

    std::vector<tz::test::RecorderRecord> records() const { return tz::test::readRecorderLog(dir / "recorder.log"); }

    fs::path dir;
    std::optional<Tmux> session;
    std::string last;  // the screen as last read
};

TEST_F(TazleInTmux, TheHostsPanelsShowAfterStart) {
    ASSERT_TRUE(start()) << last;
    EXPECT_TRUE(waitFor({"Tazle", "D:\\SRC", "D:\\DST", "ALPHA.TXT", "BETA.TXT", "GAMMA.DOC", "Row 1 of 4", "PKUnZip",
                         "Set Hot Key", "Quit"}))
        << last;
    // Frames are drawn with line-drawing characters, not with the headless driver's +-|.
    EXPECT_NE(last.find("┌"), std::string::npos) << last;
    EXPECT_NE(last.find("┘"), std::string::npos) << last;
    EXPECT_EQ(last.find("+---"), std::string::npos) << last;
    // Everything fits in 100 by 40: no status line about the size.
    EXPECT_EQ(last.find("too small for"), std::string::npos) << last;
}

TEST_F(TazleInTmux, MarkingTwoFilesAndStartingPkzipFromItsButtonRunsTheArchiverInAWindowOfItsOwn) {
    ASSERT_TRUE(start()) << last;
    // The source list has the focus, its caret on "..": Down to each file, Space marks it.
    session->keys({"Down", "Space"});
    ASSERT_TRUE(waitFor({"*ALPHA.TXT"})) << last;
    session->keys({"Down", "Space"});
    ASSERT_TRUE(waitFor({"*ALPHA.TXT", "*BETA.TXT", " GAMMA.DOC"})) << last;

    ASSERT_TRUE(clickOn("PKZip")) << last;
    ASSERT_TRUE(waitFor({"Setup PKZip", "Archive Name:", "Ok", "Cancel"})) << last;
    EXPECT_TRUE(records().empty());

    session->keys({"Enter"});
    ASSERT_TRUE(waitFor({"Exit status 3", "PKZIP stand-in output", "pkzip -a -k D:\\DST\\tmp", "Enter or Esc closes"}))
        << last;
    EXPECT_EQ(last.find("Setup PKZip"), std::string::npos) << last;

    auto log = records();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].argv, (std::vector<std::string>{"pkzip", "-a", "-k", "D:\\DST\\tmp"}));
    EXPECT_EQ(fs::path(log[0].cwd), fs::canonical(dir / "src"));
    EXPECT_FALSE(log[0].stdinIsNull);      // the window's pty
    EXPECT_EQ(log[0].openDescriptors, 3);  // and nothing else of tazle's

    // Enter closes the window; the host is back, with the marks.
    session->keys({"Enter"});
    ASSERT_TRUE(waitGone("Exit status 3")) << last;
    EXPECT_TRUE(waitFor({"*ALPHA.TXT", "*BETA.TXT", "Row 1 of 4"})) << last;
}

TEST_F(TazleInTmux, TheProgramWindowShowsTheCommandWithThePasswordAsAsterisks) {
    ASSERT_TRUE(start()) << last;
    ASSERT_TRUE(clickOn("PKZip")) << last;
    ASSERT_TRUE(waitFor({"Setup PKZip", "Password"})) << last;
    ASSERT_TRUE(clickOn("On")) << last;  // Scramble
    ASSERT_TRUE(waitFor({"[X] On"})) << last;
    auto label = locate(last, "Password");
    ASSERT_TRUE(label.has_value()) << last;
    session->click({label->col, label->row + 2});  // the password field, below its label
    session->literal("Hush1234");
    ASSERT_TRUE(waitFor({"********"})) << last;
    session->keys({"Enter"});

    // The user's own pkzip, first on PATH, gets the password in its arguments as under DOS; the
    // window's title shows the command with the password as asterisks.
    ASSERT_TRUE(waitFor({"pkzip -a -k -s******** D:\\DST\\tmp", "Exit status 3", "PKZIP stand-in output"})) << last;
    EXPECT_EQ(last.find("Hush1234"), std::string::npos) << last;
    auto log = records();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].argv, (std::vector<std::string>{"pkzip", "-a", "-k", "-sHush1234", "D:\\DST\\tmp"}));
    EXPECT_EQ(log[0].envValue("TAZLE_COMMAND_LINE"), "pkzip -a -k -sHush1234 D:\\DST\\tmp ");
}

TEST_F(TazleInTmux, EscInAFrontEndsDialogStartsNothing) {
    ASSERT_TRUE(start()) << last;
    ASSERT_TRUE(clickOn("PKZip")) << last;
    ASSERT_TRUE(waitFor({"Setup PKZip"})) << last;
    session->keys({"Escape"});
    ASSERT_TRUE(waitGone("Setup PKZip")) << last;
    // Give a wrongly started program time to show up: it must not.
    std::this_thread::sleep_for(500ms);
    last = session->screen();
    EXPECT_EQ(last.find("Running"), std::string::npos) << last;
    EXPECT_EQ(last.find("Exit status"), std::string::npos) << last;
    EXPECT_TRUE(records().empty());
    EXPECT_NE(last.find("ALPHA.TXT"), std::string::npos) << last;
}

TEST_F(TazleInTmux, AHotKeyProgrammedThroughTheDialogStartsItsProgram) {
    writeSettings(
        "rows 2\n"
        "entry 0 0 0 0 0 \"PKZip\" TZLPKZ\n"
        "entry 0 4 0 0 0 \"Recorder\" pkzip -hot\n");
    ASSERT_TRUE(start()) << last;
    session->keys({"M-h"});  // Alt+H: Set Hot Key; the next button chosen gets its key
    ASSERT_TRUE(waitFor({"Choose the button"})) << last;
    ASSERT_TRUE(clickOn("Recorder")) << last;
    ASSERT_TRUE(waitFor({"Program Hot Keys", "None"})) << last;
    // Ctrl+F7 as the terminal sends it; the dialog shows the key released with its modifier.
    session->keys({"C-F7"});
    ASSERT_TRUE(waitFor({"Ctl F7"})) << last;
    // While the dialog captures keys, OK is chosen with the mouse.
    ASSERT_TRUE(clickOn("OK")) << last;
    ASSERT_TRUE(waitGone("Program Hot Keys")) << last;
    ASSERT_TRUE(waitFor({"Ctl F7"})) << last;
    EXPECT_TRUE(records().empty());

    std::ifstream in(dir / "tazle.ini");
    std::string settings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(settings.find("entry 0 4 1 118 4 \"Recorder\" pkzip -hot"), std::string::npos) << settings;

    session->keys({"C-F7"});
    ASSERT_TRUE(waitFor({"pkzip -hot", "Exit status 3", "PKZIP stand-in output"})) << last;
    auto log = records();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].argv, (std::vector<std::string>{"pkzip", "-hot"}));
}

TEST_F(TazleInTmux, AProgramsQuestionIsAnsweredInItsWindow) {
    writeSettings(
        "rows 1\n"
        "entry 0 5 0 0 0 \"Ask\" tazle-prompter A.TXT\n");
    ASSERT_TRUE(start()) << last;
    ASSERT_TRUE(clickOn("Ask")) << last;
    ASSERT_TRUE(waitFor({"Overwrite A.TXT (y/n)?", "Running"})) << last;
    // The keys go to the program, not to the host: "q" would be Quit's letter there.
    session->literal("qy");
    session->keys({"BSpace", "BSpace", "y", "Enter"});
    ASSERT_TRUE(waitFor({"answer: y", "Exit status 0"})) << last;
    // Once it has ended, Esc closes its window.
    session->keys({"Escape"});
    ASSERT_TRUE(waitGone("Exit status 0")) << last;
    EXPECT_TRUE(waitFor({"ALPHA.TXT", "Row 1 of 1"})) << last;
    EXPECT_FALSE(session->exitStatus().has_value());
}

TEST_F(TazleInTmux, CtrlCInAProgramsWindowInterruptsTheProgram) {
    writeSettings(
        "rows 1\n"
        "entry 0 5 0 0 0 \"Ask\" tazle-prompter A.TXT\n");
    ASSERT_TRUE(start()) << last;
    ASSERT_TRUE(clickOn("Ask")) << last;
    ASSERT_TRUE(waitFor({"Overwrite A.TXT (y/n)?", "Running", "Ctrl+C interrupts it, F12 ends it"})) << last;
    session->keys({"C-c"});
    ASSERT_TRUE(waitFor({"Ended by signal 2 (SIGINT)", "Enter or Esc closes"})) << last;
    EXPECT_EQ(last.find("answer:"), std::string::npos) << last;
    session->keys({"Enter"});
    EXPECT_TRUE(waitGone("Ended by signal")) << last;
}

TEST_F(TazleInTmux, F12EndsAProgramThatIgnoresCtrlCAndSigtermAfterAsking) {
    tz::test::writeStubbornProgram(dir / "bin" / "stubborn");
    writeSettings(
        "rows 1\n"
        "entry 0 5 0 0 0 \"Stubborn\" stubborn\n");
    ASSERT_TRUE(start()) << last;
    ASSERT_TRUE(clickOn("Stubborn")) << last;
    ASSERT_TRUE(waitFor({"stubborn is running", "F12 ends it"})) << last;
    session->keys({"C-c"});
    ASSERT_TRUE(waitFor({"^C"})) << last;  // echoed by its terminal, and ignored
    // Asked, and told no: it runs on.
    session->keys({"F12"});
    ASSERT_TRUE(waitFor({"End the program? y: SIGTERM, SIGKILL after 2 s; any other key: no"})) << last;
    session->keys({"n"});
    ASSERT_TRUE(waitFor({"Running - the keys go to the program"})) << last;
    // Told yes: SIGTERM, which it ignores too, then SIGKILL.
    session->keys({"F12"});
    ASSERT_TRUE(waitFor({"End the program?"})) << last;
    session->keys({"y"});
    ASSERT_TRUE(waitFor({"Ended by signal 9 (SIGKILL)", "Enter or Esc closes"})) << last;
    session->keys({"Escape"});
    EXPECT_TRUE(waitGone("Ended by signal")) << last;
    EXPECT_TRUE(waitFor({"ALPHA.TXT", "Row 1 of 1"})) << last;
}

TEST_F(TazleInTmux, TheArchiveAFrontEndMadeShowsInItsPanelWhenTheProgramsWindowCloses) {
    // The real pkzip stand-in, not the recorder.
    fs::remove(dir / "bin" / "pkzip");
    fs::create_symlink(fs::path(TAZLE_BIN_DIR) / "pkzip", dir / "bin" / "pkzip");
    ASSERT_TRUE(start()) << last;
    ASSERT_TRUE(clickOn("PKZip")) << last;
    ASSERT_TRUE(waitFor({"Setup PKZip"})) << last;
    session->keys({"Enter"});
    ASSERT_TRUE(waitFor({"Exit status 0", "Enter or Esc closes"})) << last;
    ASSERT_TRUE(fs::exists(dir / "dst" / "tmp.ZIP")) << last;
    session->keys({"Enter"});
    ASSERT_TRUE(waitGone("Exit status 0")) << last;
    EXPECT_TRUE(waitFor({"tmp.ZIP", "ALPHA.TXT"})) << last;
}

// Every entry below `root`, with a file's contents: equal only when nothing changed.
std::map<std::string, std::string> treeOf(const fs::path& root) {
    std::map<std::string, std::string> tree;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = e.path().lexically_relative(root).generic_string();
        if (e.is_symlink() || !e.is_regular_file()) {
            tree[name] = e.is_directory() ? "dir" : "other";
            continue;
        }
        std::ifstream in(e.path(), std::ios::binary);
        tree[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return tree;
}

// F12 then y while pkunzip places its files: the stand-in takes them back and ends by SIGTERM
// (tazle would wait past the usual grace while it says it does so); the target is as it was.
TEST_F(TazleInTmux, EndingPkunzipWhileItPlacesFilesLeavesTheTargetAsItWas) {
    constexpr int kFiles = 100000;  // placing them takes seconds
    const fs::path target = dir / "out";
    const auto made = runProgram({"/usr/bin/python3", "-c",
                                  "import sys, zipfile\n"
                                  "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                  "    for i in range(int(sys.argv[2])):\n"
                                  "        z.writestr('d%03d/f%06d.txt' % (i // 1000, i), 'member %d' % i)\n",
                                  (dir / "MANY.ZIP").string(), std::to_string(kFiles)});
    ASSERT_EQ(made.status, 0) << made.out;
    fs::create_directories(target / "d000");
    std::ofstream(target / "mine.txt") << "mine";
    std::ofstream(target / "d000" / "f000000.txt") << "the user's";  // replaced first
    const auto before = treeOf(target);
    // The real stand-in, beside tazle.
    writeSettings(
        "rows 1\n"
        "entry 0 5 0 0 0 \"Extract\" pkunzip -o -d D:\\MANY.ZIP D:\\OUT\n");
    ASSERT_TRUE(start()) << last;
    ASSERT_TRUE(clickOn("Extract")) << last;
    ASSERT_TRUE(waitFor({"F12 ends it"})) << last;
    session->keys({"F12"});
    ASSERT_TRUE(waitFor({"End the program?"})) << last;
    // Told yes once a tenth is placed, well before the end even in a slow build.
    const fs::path late = target / "d010" / "f010000.txt";
    const auto until = std::chrono::steady_clock::now() + 120s;
    while (!fs::exists(late) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(fs::exists(late)) << session->screen();
    session->keys({"y"});
    ASSERT_TRUE(waitUntil([](const std::string& s) { return s.find("Ended by signal") != std::string::npos; })) << last;
    EXPECT_NE(last.find("Ended by signal 15 (SIGTERM)"), std::string::npos) << last;
    EXPECT_TRUE(treeOf(target) == before);
    session->keys({"Escape"});
    EXPECT_TRUE(waitGone("Ended by signal")) << last;
}

TEST_F(TazleInTmux, FilesMadeRemovedAndMovedByAnotherProcessShowInThePanelsUnasked) {
    ASSERT_TRUE(start()) << last;
    std::ofstream(dir / "dst" / "LATE.TXT") << "made by another process\n";
    ASSERT_TRUE(waitFor({"LATE.TXT"})) << last;
    fs::remove(dir / "src" / "BETA.TXT");
    ASSERT_TRUE(waitGone("BETA.TXT")) << last;
    // Moved from one panel's directory to the other's.
    fs::rename(dir / "src" / "GAMMA.DOC", dir / "dst" / "MOVED.DOC");
    ASSERT_TRUE(waitGone("GAMMA.DOC")) << last;
    EXPECT_TRUE(waitFor({"MOVED.DOC", "ALPHA.TXT", "LATE.TXT"})) << last;
}

TEST_F(TazleInTmux, APanelFollowsItsDirectoryReplacedAndMovesUpWhenItGoes) {
    ASSERT_TRUE(start()) << last;
    // Another directory put in its place in one step: the panel lists the new one.
    fs::create_directory(dir / "next");
    std::ofstream(dir / "next" / "NEW.TXT") << "new\n";
    ASSERT_EQ(::renameat2(AT_FDCWD, (dir / "next").c_str(), AT_FDCWD, (dir / "src").c_str(), RENAME_EXCHANGE), 0)
        << std::strerror(errno);
    ASSERT_TRUE(waitFor({"NEW.TXT"})) << last;
    EXPECT_TRUE(waitGone("ALPHA.TXT")) << last;
    std::ofstream(dir / "src" / "LATER.TXT") << "later\n";
    EXPECT_TRUE(waitFor({"LATER.TXT", "NEW.TXT"})) << last;

    // Gone: the panel moves up to the drive's root and says so.
    fs::remove_all(dir / "src");
    ASSERT_TRUE(waitFor({"D:\\src is not there: the panel shows D:\\", "next  "})) << last;
    EXPECT_EQ(last.find("cannot read"), std::string::npos) << last;
}

TEST_F(TazleInTmux, ASmallTerminalShowsThePartWithTheFocusAndSaysSo) {
    // 60 columns are fewer than the host lays out in (62 with its frame); the notice fits them.
    ASSERT_TRUE(
        session->start(60, 20,
                       {"env", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", std::string(TAZLE_BIN_DIR) + "/tazle",
                        "--check-memory", "--drive", "D=" + dir.string(), "--settings", (dir / "tazle.ini").string(),
                        "--modules", (dir / "modules").string(), "D:\\SRC", "D:\\DST"}));
    ASSERT_TRUE(waitFor({"Terminal 60x20 too small for 62x20, view at column 1, row 1", "D:\\SRC", "ALPHA.TXT"}))
        << last;
    EXPECT_EQ(last.find("[  Quit  ]"), std::string::npos) << last;
    // Tab to the Quit button, far right and low: the view follows.
    for (int i = 0; i < 6; ++i) session->keys({"Tab"});
    ASSERT_TRUE(waitFor({"Quit"})) << last;

    // Grown, the terminal shows everything and the status line goes.
    session->resize(100, 40);
    ASSERT_TRUE(waitGone("too small for")) << last;
    EXPECT_TRUE(waitFor({"D:\\SRC", "D:\\DST", "Quit", "PKZip"})) << last;
    session->resize(50, 12);
    EXPECT_TRUE(waitFor({"Terminal 50x12 too small for 62x12"})) << last;
}

TEST_F(TazleInTmux, QuitEndsTazleAndGivesTheTerminalBack) {
    ASSERT_TRUE(start()) << last;
    session->keys({"M-q"});
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (!session->ended() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(session->ended()) << session->screen();
    // The exit status, where tmux has it (the test on a terminal of its own always checks it).
    if (auto status = session->exitStatus()) {
        EXPECT_EQ(*status, 0) << session->screen();
    }
    EXPECT_EQ(session->screen().find("ALPHA.TXT"), std::string::npos);  // the alternate screen is gone
}

TEST(TazleTerminalOptions, WithoutATerminalOrWithAMissingDirectoryTazleSaysSoAndFails) {
    const std::string tazle = std::string(TAZLE_BIN_DIR) + "/tazle";
    ProgramRun noTerminal = runProgram({tazle, "/"});
    EXPECT_EQ(noTerminal.status, 2);
    EXPECT_NE(noTerminal.out.find("must be a terminal"), std::string::npos) << noTerminal.out;

    ProgramRun modules = runProgram({tazle, "--modules", "/no/such/dir"});
    EXPECT_EQ(modules.status, 2);
    EXPECT_NE(modules.out.find("--modules /no/such/dir: no such directory"), std::string::npos) << modules.out;

    ProgramRun settings = runProgram({tazle, "--settings", "/no/such/dir/tazle.ini"});
    EXPECT_EQ(settings.status, 2);
    EXPECT_NE(settings.out.find("no such directory /no/such/dir"), std::string::npos) << settings.out;

    ProgramRun help = runProgram({tazle, "--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option :
         {"--drive", "--headless", "--script", "--settings", "--modules", "--check-memory", "--help"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_NE(help.out.find("Enter or Esc closes"), std::string::npos) << help.out;
}

}  // namespace

namespace {

TEST_F(TazleInTmux, ResizingWithADialogOpenRedrawsEveryPartAndKeepsTheFocusInView) {
    ASSERT_TRUE(start(100, 30)) << last;
    ASSERT_TRUE(waitUntil([](const std::string& s) { return hostFills(s, 100, 30); })) << last;
    ASSERT_TRUE(clickOn("PKZip")) << last;
    ASSERT_TRUE(waitFor({"Setup PKZip", "Exclusion Masks"})) << last;
    // The focus into the exclusion mask field, low in the dialog: two rows under its group's title.
    auto group = locate(last, "Exclusion Masks");
    ASSERT_TRUE(group);
    session->click({group->col + 1, group->row + 2});
    session->literal("ZZMASK");
    ASSERT_TRUE(waitFor({"ZZMASK"})) << last;

    session->resize(120, 40);
    ASSERT_TRUE(waitUntil([](const std::string& s) {
        return hostFills(s, 120, 40) && s.find("Setup PKZip") != std::string::npos &&
               s.find("ZZMASK") != std::string::npos;
    })) << last;
    EXPECT_EQ(last.find("too small"), std::string::npos) << last;

    // 80 by 24: the dialog, 29 rows as its template lays it, is laid on 24 and shown whole.
    session->resize(80, 24);
    ASSERT_TRUE(waitUntil([](const std::string& s) {
        return s.find("ZZMASK") != std::string::npos && s.find("Setup PKZip") != std::string::npos &&
               s.find("too small") == std::string::npos && s.find("Save Config") != std::string::npos;
    })) << last;
    session->keys({"Tab"});
    session->literal("QQ");
    ASSERT_TRUE(waitFor({"QQ", "ZZMASK", "Setup PKZip"})) << last;
    EXPECT_EQ(last.find("too small"), std::string::npos) << last;
    // Smaller still, the view follows the focus and says so.
    session->resize(80, 20);
    ASSERT_TRUE(waitFor({"Terminal 80x20 too small for 80x24", "QQ"})) << last;
    session->resize(80, 24);
    ASSERT_TRUE(waitGone("too small")) << last;

    session->keys({"Escape"});
    ASSERT_TRUE(waitGone("Setup PKZip")) << last;
    ASSERT_TRUE(waitUntil([](const std::string& s) {
        return hostFills(s, 80, 24) && s.find("too small") == std::string::npos;
    })) << last;
    EXPECT_TRUE(records().empty());
}

TEST_F(TazleInTmux, TheStatusLineShowsTheRealNameOfAFileListedUnderItsAlias) {
    std::ofstream(dir / "src" / "file number 001.txt") << "1\n";
    ASSERT_TRUE(start(120, 30)) << last;
    ASSERT_TRUE(waitFor({"FILENU~1.TXT"})) << last;
    // In the host's order after ALPHA.TXT, BETA.TXT and GAMMA.DOC.
    session->keys({"Down", "Down", "Down", "Down"});
    ASSERT_TRUE(waitFor({"Row 1 of 4   file number 001.txt"})) << last;
    // A panel of 59 columns has room for it beside the alias too.
    auto alias = locate(last, "FILENU~1.TXT");
    ASSERT_TRUE(alias);
    auto column = locate(last, "file number 001.txt");
    ASSERT_TRUE(column);
    EXPECT_EQ(column->row, alias->row) << last;
    session->keys({"Up"});
    EXPECT_TRUE(waitFor({"Row 1 of 4   GAMMA.DOC"})) << last;
}

TEST_F(TazleInTmux, TheKeyboardLeavesTheHotKeyDialogWithOkAndWithCancel) {
    writeSettings(
        "rows 1\n"
        "entry 0 4 0 0 0 \"Recorder\" pkzip -hot\n");
    ASSERT_TRUE(start()) << last;
    session->keys({"M-h"});
    ASSERT_TRUE(clickOn("Recorder")) << last;
    // The way out stands in the dialog's frame; Enter and Esc are keys to program there.
    ASSERT_TRUE(waitFor({"Program Hot Keys", "Ctrl+] then o OK, c Cancel"})) << last;
    session->keys({"Enter"});
    ASSERT_TRUE(waitFor({"Return"})) << last;
    session->keys({"C-F7"});
    ASSERT_TRUE(waitFor({"Ctl F7"})) << last;
    session->keys({"C-]", "o"});
    ASSERT_TRUE(waitGone("Program Hot Keys")) << last;
    ASSERT_TRUE(waitFor({"Ctl F7"})) << last;  // under the button now
    auto saved = [&] {
        std::ifstream in(dir / "tazle.ini");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_NE(saved().find("entry 0 4 1 118 4 \"Recorder\" pkzip -hot"), std::string::npos) << saved();

    // Cancel leaves the key as it was.
    session->keys({"M-h"});
    ASSERT_TRUE(clickOn("Recorder")) << last;
    ASSERT_TRUE(waitFor({"Program Hot Keys"})) << last;
    session->keys({"F9"});
    ASSERT_TRUE(waitFor({"F9"})) << last;
    session->keys({"C-]", "c"});
    ASSERT_TRUE(waitGone("Program Hot Keys")) << last;
    EXPECT_TRUE(waitFor({"Ctl F7"})) << last;
    EXPECT_EQ(last.find("F9"), std::string::npos) << last;
    EXPECT_NE(saved().find("entry 0 4 1 118 4 \"Recorder\" pkzip -hot"), std::string::npos) << saved();
    EXPECT_TRUE(records().empty());
}

// F4 and a button open the host's "Edit Button" dialog, drawn as every dialog is: a label typed
// there names the button, its hot key is cleared, and the button then starts its command.
TEST_F(TazleInTmux, EditButtonGivesAButtonItsLabelAndClearsItsHotKey) {
    writeSettings(
        "rows 1\n"
        "entry 0 4 1 118 4 \"\" pkzip -edited\n");
    ASSERT_TRUE(start()) << last;
    ASSERT_TRUE(waitFor({"pkzip -edited", "Ctl F7"})) << last;
    session->keys({"F4"});
    ASSERT_TRUE(waitFor({"Choose the button to edit"})) << last;
    ASSERT_TRUE(clickOn("pkzip -edited")) << last;
    ASSERT_TRUE(waitFor({"Edit Button", "Label:", "Command:", "Clear Hot Key", "Ctl F7"})) << last;
    session->literal("Rec");  // the label field has the focus
    ASSERT_TRUE(clickOn("Clear Hot Key")) << last;
    ASSERT_TRUE(waitFor({"None"})) << last;
    ASSERT_TRUE(clickOn("OK")) << last;
    ASSERT_TRUE(waitGone("Edit Button")) << last;
    ASSERT_TRUE(waitFor({"Rec"})) << last;
    EXPECT_EQ(last.find("Ctl F7"), std::string::npos) << last;
    std::ifstream in(dir / "tazle.ini");
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, "rows 1\nentry 0 4 0 0 0 \"Rec\" pkzip -edited\n");

    // The host takes F4 after Ctrl+F7, so Ctrl+F7 has been seen: it started nothing.
    session->keys({"C-F7", "F4"});
    ASSERT_TRUE(waitFor({"Choose the button to edit"})) << last;
    EXPECT_TRUE(records().empty()) << "the cleared key fires nothing";
    session->keys({"F4"});
    ASSERT_TRUE(waitGone("Choose the button to edit")) << last;
    ASSERT_TRUE(clickOn("Rec")) << last;
    ASSERT_TRUE(waitFor({"Exit status 3", "PKZIP stand-in output"})) << last;
    auto log = records();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].argv, (std::vector<std::string>{"pkzip", "-edited"}));
}

TEST_F(TazleInTmux, EnterPressesTheFocusedButtonAndADoubleClickEntersADirectory) {
    fs::create_directories(dir / "src" / "SUB");
    std::ofstream(dir / "src" / "SUB" / "INNER.DAT") << "x\n";
    ASSERT_TRUE(start()) << last;
    // From the source list: the destination list, four tools, Quit, then the PKZip button.
    for (int i = 0; i < 7; ++i) session->keys({"Tab"});
    session->keys({"Enter"});
    ASSERT_TRUE(waitFor({"Setup PKZip"})) << last;
    session->keys({"Escape"});
    ASSERT_TRUE(waitGone("Setup PKZip")) << last;

    ASSERT_TRUE(waitFor({"SUB"})) << last;
    auto sub = locate(last, " SUB ");
    ASSERT_TRUE(sub);
    const std::string where = std::to_string(sub->col + 2) + ";" + std::to_string(sub->row + 1);
    session->bytes("\x1b[<0;" + where + "M\x1b[<0;" + where + "m\x1b[<0;" + where + "M\x1b[<0;" + where + "m");
    ASSERT_TRUE(waitFor({"D:\\SRC\\SUB", "INNER.DAT"})) << last;
    // The caret is on "..": Enter goes back up.
    session->keys({"Enter"});
    EXPECT_TRUE(waitFor({"ALPHA.TXT", "SUB"})) << last;
    EXPECT_EQ(last.find("INNER.DAT"), std::string::npos) << last;
}

}  // namespace

namespace {

// A screen captured with its attributes: each row's cells, and which of them are in reverse
// video (how the terminal driver shows the control with the focus).
struct AttributedScreen {
    std::vector<std::u32string> rows;
    std::vector<std::vector<bool>> reverse;
};

AttributedScreen parseAttributed(const std::string& captured) {
    AttributedScreen out;
    std::istringstream in(captured);
    for (std::string line; std::getline(in, line);) {
        const std::u32string cells = decodeUtf8(line);
        std::u32string text;
        std::vector<bool> rev;
        bool on = false;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (cells[i] == U'\x1b' && i + 1 < cells.size() && cells[i + 1] == U'[') {
                std::size_t end = i + 2;
                while (end < cells.size() && cells[end] != U'm' && end - i < 40) ++end;
                std::string params;
                for (std::size_t k = i + 2; k < end; ++k) params += static_cast<char>(cells[k]);
                std::stringstream ps(params);
                for (std::string p; std::getline(ps, p, ';');) {
                    if (p.empty() || p == "0")
                        on = false;
                    else if (p == "7")
                        on = true;
                    else if (p == "27")
                        on = false;
                }
                i = end;
                continue;
            }
            text += cells[i];
            rev.push_back(on);
        }
        out.rows.push_back(text);
        out.reverse.push_back(rev);
    }
    return out;
}

// The first cell in reverse video, row by row: where the focus shows.
std::optional<Cell> focusCell(const AttributedScreen& s) {
    for (std::size_t y = 0; y < s.reverse.size(); ++y)
        for (std::size_t x = 0; x < s.reverse[y].size(); ++x)
            if (s.reverse[y][x])
                return Cell{static_cast<int>(x), static_cast<int>(y)};
    return std::nullopt;
}

TEST_F(TazleInTmux, SetupPkzipIsWholeAt80By24AndTheFocusShowsAtEveryTab) {
    ASSERT_TRUE(start(80, 24)) << last;
    ASSERT_TRUE(clickOn("PKZip")) << last;
    const std::vector<std::string> labels = {"Setup PKZip",
                                             "Files",
                                             "Add ",
                                             "Add Changed",
                                             "Update",
                                             "Compression",
                                             "Default",
                                             "Fast",
                                             "Maximal",
                                             "Date",
                                             "Keep Same Date",
                                             "Use Latest Date",
                                             "Today",
                                             "Scramble",
                                             "On",
                                             "Password",
                                             "Store Path Names",
                                             "Recurse SubDirs",
                                             "Archive Name:",
                                             "Exclusion Masks",
                                             "Inclusion Masks",
                                             "[Del ]",
                                             "[Add ]",
                                             "Ok",
                                             "Cancel",
                                             "About PKZip",
                                             "Load Config",
                                             "Save Config"};
    ASSERT_TRUE(waitFor(labels)) << last;
    EXPECT_EQ(last.find("too small"), std::string::npos) << last;
    const auto rows = rowsOf(last);
    ASSERT_EQ(rows.size(), 24u) << last;
    // Its frame from the top row to the bottom one, where the keys for OK and Cancel stand.
    const auto caption = locate(last, "Setup PKZip");
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->row, 0) << last;
    EXPECT_NE(rows[23].find(U"┘"), std::u32string::npos) << last;
    EXPECT_NE(rows[23].find(U"OK"), std::u32string::npos) << last;
    // The mask lists in frames of their own, on the lower line of their groups.
    const auto masks = locate(last, "Exclusion Masks");
    ASSERT_TRUE(masks);
    const std::u32string& below = rows[static_cast<std::size_t>(masks->row + 1)];
    EXPECT_EQ(std::count(below.begin(), below.end(), U'┌'), 2) << last;
    EXPECT_EQ(std::count(rows[22].begin(), rows[22].end(), U'┴'), 4) << last;
    // The controls keep their order down the dialog.
    int previous = -1;
    for (const char* text : {"Setup PKZip", "Archive Name:", "Add Changed", "Update", "Save Config", "Today",
                             "Keep Same Date", "Maximal", "Exclusion Masks", "[Del ]"}) {
        const auto at = locate(last, text);
        ASSERT_TRUE(at) << text;
        EXPECT_GT(at->row, previous) << text << "\n" << last;
        previous = at->row;
    }

    // Every Tab shows the focus on the screen, on a control of its own, and 25 Tabs come round.
    std::vector<std::pair<int, int>> seen;
    for (int i = 0; i < 25; ++i) {
        const std::optional<Cell> before =
            seen.empty() ? std::nullopt : std::optional<Cell>(Cell{seen.back().first, seen.back().second});
        session->keys({"Tab"});
        std::optional<Cell> at;
        ASSERT_TRUE(waitUntil([&](const std::string&) {
            at = focusCell(parseAttributed(session->run({"capture-pane", "-e", "-p", "-t", "tz"}).out));
            return at && (!before || at->col != before->col || at->row != before->row);
        })) << "Tab "
            << i + 1 << "\n"
            << last;
        EXPECT_LT(at->row, 24);
        seen.emplace_back(at->col, at->row);
    }
    std::vector<std::pair<int, int>> distinct = seen;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_EQ(distinct.size(), 25u);
    last = session->screen();
    EXPECT_EQ(last.find("too small"), std::string::npos) << last;
    session->keys({"Escape"});
    ASSERT_TRUE(waitGone("Setup PKZip")) << last;
    EXPECT_TRUE(records().empty());
}

TEST_F(TazleInTmux, WhereItFitsSetupPkzipKeepsTheRowsItsTemplateLaysOut) {
    ASSERT_TRUE(start(100, 40)) << last;
    ASSERT_TRUE(clickOn("PKZip")) << last;
    // The whole dialog drawn, down to its frame's last line, not a screen caught half way.
    ASSERT_TRUE(waitUntil([](const std::string& screen) {
        const auto top = locate(screen, "Setup PKZip");
        const auto rows = rowsOf(screen);
        return top && locate(screen, "Files") && locate(screen, "Save Config") && locate(screen, "Exclusion Masks") &&
               rows.size() > static_cast<std::size_t>(top->row + 28) &&
               rows[static_cast<std::size_t>(top->row + 28)].find(U"┘") != std::u32string::npos;
    })) << last;
    const auto caption = locate(last, "Setup PKZip"), masks = locate(last, "Exclusion Masks"),
               files = locate(last, "Files"), save = locate(last, "Save Config");
    ASSERT_TRUE(caption && masks && files && save) << last;
    // Dialog units 16, 78 and 146 down, a cell of 8 each, under the frame's top line.
    EXPECT_EQ(files->row, caption->row + 3) << last;
    EXPECT_EQ(save->row, caption->row + 10) << last;
    EXPECT_EQ(masks->row, caption->row + 19) << last;
    const auto rows = rowsOf(last);
    ASSERT_GT(rows.size(), static_cast<std::size_t>(caption->row + 28));
    const std::u32string& bottom =
        rows[static_cast<std::size_t>(caption->row + 28)];  // 216 units: 27 rows and the frame
    EXPECT_NE(bottom.find(U"┘"), std::u32string::npos) << last;
    EXPECT_EQ(last.find("too small"), std::string::npos) << last;
    session->keys({"Escape"});
    ASSERT_TRUE(waitGone("Setup PKZip")) << last;
}

TEST_F(TazleInTmux, AClickOnADialogLaidOnFewerRowsReachesTheControlShownThere) {
    ASSERT_TRUE(start(80, 24)) << last;
    ASSERT_TRUE(clickOn("PKZip")) << last;
    ASSERT_TRUE(waitFor({"Setup PKZip", "( ) Maximal", "[ ] Recurse SubDirs"})) << last;
    ASSERT_TRUE(clickOn("( ) Maximal")) << last;
    ASSERT_TRUE(waitFor({"(*) Maximal", "( ) Default"})) << last;
    ASSERT_TRUE(clickOn("[ ] Recurse SubDirs")) << last;
    ASSERT_TRUE(waitFor({"[X] Recurse SubDirs"})) << last;
    ASSERT_TRUE(clickOn("Ok")) << last;
    ASSERT_TRUE(waitFor({"pkzip -r -a -k -ex D:\\DST\\tmp", "Exit status 3"})) << last;
    auto log = records();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].argv, (std::vector<std::string>{"pkzip", "-r", "-a", "-k", "-ex", "D:\\DST\\tmp"}));
}

// The panels' file work: F5 copy, F6 move or rename, F7 a new folder, F8 delete.
class FileKeysInTmux : public TazleInTmux {
protected:
    // Names under a directory, temporary files of a job included.
    std::vector<std::string> treeOf(const fs::path& root) const {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(root))
            names.push_back(e.path().lexically_relative(root).string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Answers the dialog that asks for a target with `text` in place of what it offers.
    void typeInto(const std::string& text) {
        session->literal(text);
        session->keys({"Enter"});
    }
};

TEST_F(FileKeysInTmux, F5CopiesTheMarkedItemsWithFoldersAndLinksAndTheCaretsItemWithNoneMarked) {
    fs::create_directories(dir / "src" / "FOLDER" / "INNER");
    std::ofstream(dir / "src" / "FOLDER" / "INNER" / "DEEP.TXT") << "deep\n";
    fs::create_symlink("../../dst", dir / "src" / "FOLDER" / "LINK");
    ASSERT_TRUE(start()) << last;
    // Marked: FOLDER (first after ..) and BETA.TXT.
    session->keys({"Down", "Space", "Down", "Down", "Space"});
    ASSERT_TRUE(waitFor({"*FOLDER", "*BETA.TXT"})) << last;
    session->keys({"F5"});
    ASSERT_TRUE(waitFor({"Copy 1 file and 1 folder to:", "D:\\DST"})) << last;
    session->keys({"Enter"});
    ASSERT_TRUE(waitFor({"Copied: 3 files, 2 folders to D:\\DST"})) << last;
    EXPECT_EQ(treeOf(dir / "dst"),
              (std::vector<std::string>{"BETA.TXT", "FOLDER", "FOLDER/INNER", "FOLDER/INNER/DEEP.TXT", "FOLDER/LINK"}));
    EXPECT_EQ(fs::read_symlink(dir / "dst" / "FOLDER" / "LINK"), "../../dst");
    // Nothing marked: the caret's file, offered under its own name in the other panel.
    session->keys({"Space", "Up", "Up", "Space"});  // BETA's mark off, FOLDER's off
    ASSERT_TRUE(waitFor({" FOLDER", " BETA.TXT"})) << last;
    session->keys({"Down", "Down", "Down", "F5"});  // GAMMA.DOC
    ASSERT_TRUE(waitFor({"Copy D:\\SRC\\GAMMA.DOC to:", "D:\\DST\\GAMMA.DOC"})) << last;
    session->keys({"Enter"});
    ASSERT_TRUE(waitFor({"Copied: 1 file to D:\\DST"})) << last;
    EXPECT_TRUE(fs::exists(dir / "dst" / "GAMMA.DOC"));
    EXPECT_TRUE(fs::exists(dir / "src" / "GAMMA.DOC"));
}

// The name offered for one item is its DOS name (an alias, or as the view spells it): taken as
// offered, the copy and the move keep the item's own host name.
TEST_F(FileKeysInTmux, OneItemCopiedOrMovedAsOfferedKeepsItsOwnName) {
    std::ofstream(dir / "src" / "My Long Name.txt") << "long\n";
    std::ofstream(dir / "src" / "note.txt") << "note\n";
    ASSERT_TRUE(start()) << last;
    session->keys({"Down"});
    session->literal("my");  // the caret to the long name
    ASSERT_TRUE(waitFor({"Row 1 of 4   My Long Name.txt"})) << last;
    session->keys({"F5"});
    ASSERT_TRUE(waitFor({"Copy D:\\SRC\\MYLONG~1.TXT to:", "D:\\DST\\MYLONG~1.TXT"})) << last;
    session->keys({"Enter"});
    ASSERT_TRUE(waitFor({"Copied: 1 file to D:\\DST"})) << last;
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // a new prefix
    session->literal("no");
    ASSERT_TRUE(waitFor({"Row 1 of 4   note.txt"})) << last;
    session->keys({"F6"});
    ASSERT_TRUE(waitFor({"Move D:\\SRC\\", "to:"})) << last;
    session->keys({"Enter"});
    ASSERT_TRUE(waitFor({"Moved: 1 file to D:\\DST"})) << last;
    EXPECT_EQ(treeOf(dir / "dst"), (std::vector<std::string>{"My Long Name.txt", "note.txt"}));
    EXPECT_TRUE(fs::exists(dir / "src" / "My Long Name.txt"));
    EXPECT_FALSE(fs::exists(dir / "src" / "note.txt"));
}

TEST_F(FileKeysInTmux, TheOverwriteQuestionNamesTheFileAndAllAndNoneAnswerForTheRest) {
    for (const char* name : {"ALPHA.TXT", "BETA.TXT", "GAMMA.DOC"}) std::ofstream(dir / "dst" / name) << "old\n";
    ASSERT_TRUE(start()) << last;
    session->keys({"Down", "Space", "Down", "Space", "Down", "Space"});
    ASSERT_TRUE(waitFor({"*ALPHA.TXT", "*BETA.TXT", "*GAMMA.DOC"})) << last;
    session->keys({"F5"});
    ASSERT_TRUE(waitFor({"Copy 3 files to:"})) << last;
    session->keys({"Enter"});
    ASSERT_TRUE(waitFor({"D:\\DST\\ALPHA.TXT is there already.", "Replace it?", "Yes", "None"})) << last;
    session->keys({"M-n"});  // No for this one
    ASSERT_TRUE(waitFor({"D:\\DST\\BETA.TXT is there already."})) << last;
    session->keys({"M-a"});  // All: BETA and GAMMA without another question
    ASSERT_TRUE(waitFor({"Copied: 2 files to D:\\DST (1 left as they were)"})) << last;
    EXPECT_EQ(fs::file_size(dir / "dst" / "ALPHA.TXT"), 4u);  // "old\n"
    EXPECT_EQ(fs::file_size(dir / "dst" / "BETA.TXT"), 9u);   // "BETA.TXT\n"
    EXPECT_EQ(fs::file_size(dir / "dst" / "GAMMA.DOC"), 10u);

    for (const char* name : {"ALPHA.TXT", "BETA.TXT", "GAMMA.DOC"}) std::ofstream(dir / "dst" / name) << "old\n";
    session->keys({"F5"});
    ASSERT_TRUE(waitFor({"Copy 3 files to:"})) << last;
    session->keys({"Enter"});
    ASSERT_TRUE(waitFor({"D:\\DST\\ALPHA.TXT is there already."})) << last;
    session->keys({"M-o"});  // None
    ASSERT_TRUE(waitFor({"Copied: 0 files to D:\\DST (3 left as they were)"})) << last;
    for (const char* name : {"ALPHA.TXT", "BETA.TXT", "GAMMA.DOC"})
        EXPECT_EQ(fs::file_size(dir / "dst" / name), 4u) << name;
    EXPECT_EQ(treeOf(dir / "dst").size(), 3u);
}

TEST_F(FileKeysInTmux, F6MovesOrRenamesF7MakesAFolderAndAfterDotDotTheCaretIsOnTheFolderLeft) {
    ASSERT_TRUE(start()) << last;
    // F6 on the caret's file, a name alone: renamed where it is, a long name kept whole.
    session->keys({"Down", "F6"});
    ASSERT_TRUE(waitFor({"Move D:\\SRC\\ALPHA.TXT to:", "D:\\DST\\ALPHA.TXT"})) << last;
    typeInto("First letter.txt");
    ASSERT_TRUE(waitFor({"Moved: 1 file to D:\\SRC"})) << last;
    EXPECT_TRUE(fs::exists(dir / "src" / "First letter.txt"));
    EXPECT_FALSE(fs::exists(dir / "src" / "ALPHA.TXT"));
    // F6 with the offered path: into the other panel's directory.
    session->keys({"Up", "F6"});
    ASSERT_TRUE(waitFor({"Move D:\\SRC\\BETA.TXT to:"})) << last;
    session->keys({"Enter"});
    ASSERT_TRUE(waitFor({"Moved: 1 file to D:\\DST"})) << last;
    EXPECT_TRUE(fs::exists(dir / "dst" / "BETA.TXT"));
    EXPECT_FALSE(fs::exists(dir / "src" / "BETA.TXT"));
    // F7: a new folder, the caret on it; in and out again, the caret back on it.
    session->keys({"F7"});
    ASSERT_TRUE(waitFor({"Make a folder in D:\\SRC:"})) << last;
    typeInto("NEWDIR");
    ASSERT_TRUE(waitFor({"Made D:\\SRC\\NEWDIR", "Row 1 of 4   NEWDIR"})) << last;
    EXPECT_TRUE(fs::is_directory(dir / "src" / "NEWDIR"));
    session->keys({"Enter"});
    ASSERT_TRUE(waitFor({"D:\\SRC\\NEWDIR ", "Row 1 of 4   Made"})) << last;
    session->keys({"Enter"});  // on ..
    ASSERT_TRUE(waitFor({"Row 1 of 4   NEWDIR"})) << last;
}

TEST_F(FileKeysInTmux, F8AsksFirstNamingHowManyFilesAndFoldersThenDeletesAllUnderThem) {
    fs::create_directories(dir / "src" / "FOLDER" / "INNER");
    std::ofstream(dir / "src" / "FOLDER" / "INNER" / "DEEP.TXT") << "deep\n";
    fs::create_symlink(dir / "dst", dir / "src" / "FOLDER" / "LINK");
    std::ofstream(dir / "dst" / "KEEP.TXT") << "keep\n";
    ASSERT_TRUE(start()) << last;
    session->keys({"Down", "Space", "Down", "Space"});
    ASSERT_TRUE(waitFor({"*FOLDER", "*ALPHA.TXT"})) << last;
    session->keys({"F8"});
    ASSERT_TRUE(waitFor({"Delete 1 file and 1 folder in D:\\SRC with all in it?"})) << last;
    session->keys({"Escape"});  // No: nothing goes
    ASSERT_TRUE(waitGone("Delete 1 file")) << last;
    EXPECT_TRUE(fs::exists(dir / "src" / "FOLDER" / "INNER" / "DEEP.TXT"));
    session->keys({"F8"});
    ASSERT_TRUE(waitFor({"Delete 1 file and 1 folder in D:\\SRC with all in it?"})) << last;
    session->keys({"Enter"});  // Yes
    ASSERT_TRUE(waitFor({"Deleted: 3 files, 2 folders from D:\\SRC"})) << last;
    EXPECT_FALSE(fs::exists(dir / "src" / "FOLDER"));
    EXPECT_FALSE(fs::exists(dir / "src" / "ALPHA.TXT"));
    EXPECT_TRUE(fs::exists(dir / "dst" / "KEEP.TXT"));  // where the link pointed
    // The caret's file, nothing marked: the caret stayed at its place, on GAMMA.DOC now.
    session->keys({"Up", "F8"});
    ASSERT_TRUE(waitFor({"Delete D:\\SRC\\BETA.TXT?"})) << last;
    session->keys({"Enter"});
    ASSERT_TRUE(waitFor({"Deleted: 1 file from D:\\SRC"})) << last;
    EXPECT_EQ(treeOf(dir / "src"), std::vector<std::string>{"GAMMA.DOC"});
}

TEST_F(FileKeysInTmux, AFolderIsNotCopiedIntoItsOwnSubfolder) {
    fs::create_directories(dir / "src" / "FOLDER" / "INNER");
    ASSERT_TRUE(start()) << last;
    session->keys({"Down", "F5"});
    ASSERT_TRUE(waitFor({"Copy D:\\SRC\\FOLDER to:"})) << last;
    typeInto("D:\\SRC\\FOLDER\\INNER");
    ASSERT_TRUE(waitFor({"D:\\SRC\\FOLDER cannot be copied into itself."})) << last;
    session->keys({"Enter"});
    ASSERT_TRUE(waitGone("cannot be copied")) << last;
    EXPECT_EQ(treeOf(dir / "src" / "FOLDER"), std::vector<std::string>{"INNER"});
}

TEST_F(FileKeysInTmux, EscStopsALongCopyBetweenFilesShowingHowFarItGotAndLeavesNoHalfFile) {
    fs::create_directories(dir / "src" / "MANY");
    for (int i = 0; i < 20000; ++i)
        std::ofstream(dir / "src" / "MANY" / ("F" + std::to_string(i) + ".TXT")) << i << "\n";
    ASSERT_TRUE(start()) << last;
    session->keys({"Down", "F5"});
    ASSERT_TRUE(waitFor({"Copy D:\\SRC\\MANY to:"})) << last;
    session->keys({"Enter"});
    ASSERT_TRUE(waitFor({"Copying D:\\SRC\\MANY\\", "of 20000, ", "Esc stops", "###"})) << last;
    session->keys({"Escape"});
    ASSERT_TRUE(waitFor({"Stopped: Copied ", "of 20000 to D:\\DST; nothing half written is left."})) << last;
    const auto left = treeOf(dir / "dst" / "MANY");
    EXPECT_GT(left.size(), 0u);
    EXPECT_LT(left.size(), 20000u);
    for (const auto& name : left) EXPECT_EQ(name.rfind(".tazle-part-", 0), std::string::npos) << name;
}

TEST_F(FileKeysInTmux, ACopyOntoAFullDiskStopsSayingWhatWasDoneAndLeavesNoHalfFile) {
    if (runProgram({"/usr/bin/unshare", "-Urm", "/bin/true"}).status != 0)
        GTEST_SKIP() << "no mount namespace of our own here: a small disk cannot be mounted";
    std::ofstream(dir / "src" / "BIG.DAT") << std::string(300 * 1024, 'b');
    ASSERT_TRUE(
        start(100, 40, {"/usr/bin/unshare", "-Urm", TMPFS_RUN, (dir / "dst").string(), "256", "--", "/usr/bin/env"}))
        << last;
    session->keys({"Down", "Space", "Down", "Space"});  // ALPHA.TXT, BETA.TXT first, then BIG.DAT
    session->keys({"Down", "Space"});
    ASSERT_TRUE(waitFor({"*ALPHA.TXT", "*BETA.TXT", "*BIG.DAT"})) << last;
    session->keys({"F5"});
    ASSERT_TRUE(waitFor({"Copy 3 files to:"})) << last;
    session->keys({"Enter"});
    ASSERT_TRUE(waitFor({"Copying stopped at D:\\DST\\BIG.DAT: the disk is full. Done: 2 files of 3"})) << last;
    session->keys({"Enter"});
    // The message box closed, the status line still says it.
    ASSERT_TRUE(waitUntil([](const std::string& screen) {
        const auto first = screen.find("the disk is full");
        return first != std::string::npos && screen.find("the disk is full", first + 1) == std::string::npos;
    })) << last;
    // What the small disk holds, as the destination panel lists it with the hidden files shown:
    // the whole files, no part.
    session->keys({"C-r", "M-."});
    ASSERT_TRUE(waitFor({"Row 1 of", "Hidden files shown"})) << last;
    std::u32string destination;
    const auto rows = rowsOf(last);
    for (std::size_t i = 2; i < 30 && i < rows.size(); ++i)  // the lists' rows, above the status line
        if (rows[i].size() > 50)
            destination += rows[i].substr(50, 30) + U"\n";
    EXPECT_NE(destination.find(U"ALPHA.TXT      10"), std::u32string::npos) << last;
    EXPECT_NE(destination.find(U"BETA.TXT       9"), std::u32string::npos) << last;
    EXPECT_EQ(destination.find(U"BIG"), std::u32string::npos) << last;
    EXPECT_EQ(destination.find(U"TAZLE"), std::u32string::npos) << last;
}

TEST_F(FileKeysInTmux, ACopyOntoAReadOnlyDiskStopsSayingSoAndWritesNothing) {
    if (runProgram({"/usr/bin/unshare", "-Urm", "/bin/true"}).status != 0)
        GTEST_SKIP() << "no mount namespace of our own here: a read-only disk cannot be mounted";
    ASSERT_TRUE(start(
        100, 40,
        {"/usr/bin/unshare", "-Urm", TMPFS_RUN, (dir / "dst").string(), "256", "--read-only", "--", "/usr/bin/env"}))
        << last;
    session->keys({"Down", "Space", "Down", "Space"});  // ALPHA.TXT and BETA.TXT
    ASSERT_TRUE(waitFor({"*ALPHA.TXT", "*BETA.TXT"})) << last;
    session->keys({"F5"});
    ASSERT_TRUE(waitFor({"Copy 2 files to:"})) << last;
    session->keys({"Enter"});
    ASSERT_TRUE(waitFor({"Copying stopped at D:\\DST\\ALPHA.TXT: the disk is read-only. Done: 0 files of 2"})) << last;
    session->keys({"Enter", "C-r", "M-."});
    ASSERT_TRUE(waitFor({"Hidden files shown"})) << last;
    const auto rows = rowsOf(last);
    std::u32string destination;
    for (std::size_t i = 2; i < 30 && i < rows.size(); ++i)
        if (rows[i].size() > 50)
            destination += rows[i].substr(50, 30) + U"\n";
    EXPECT_EQ(destination.find(U"ALPHA"), std::u32string::npos) << last;
    EXPECT_EQ(destination.find(U"TAZLE"), std::u32string::npos) << last;
}

// The panels' keys beside the file work.
class PanelKeysInTmux : public FileKeysInTmux {};

TEST_F(PanelKeysInTmux, AltPeriodShowsTheHiddenFilesAndHidesThemAgain) {
    std::ofstream(dir / "src" / ".hidden.txt") << "h\n";
    fs::create_directories(dir / "src" / ".tazle-work-1");
    ASSERT_TRUE(start(120, 30)) << last;
    ASSERT_TRUE(waitFor({"GAMMA.DOC"})) << last;
    EXPECT_EQ(last.find("HIDDEN~1.TXT"), std::string::npos) << last;
    EXPECT_EQ(last.find("TAZLE-~1"), std::string::npos) << last;
    session->keys({"M-."});
    ASSERT_TRUE(waitFor({"HIDDEN~1.TXT", "TAZLE-~1", ".hidden.txt", "Hidden files shown"})) << last;
    // Shown, it is an item like the others: the caret goes to it.
    session->keys({"Down", "Down"});
    ASSERT_TRUE(waitFor({"Row 1 of 4   .hidden.txt"})) << last;
    session->keys({"M-."});
    ASSERT_TRUE(waitFor({"Hidden files hidden"})) << last;
    ASSERT_TRUE(waitGone("HIDDEN~1.TXT")) << last;
    EXPECT_EQ(last.find("TAZLE-~1"), std::string::npos) << last;
    EXPECT_NE(last.find("ALPHA.TXT"), std::string::npos) << last;
}

TEST_F(PanelKeysInTmux, TypedLettersMoveTheCaretToANameThatBeginsSoAndAPauseStartsAnew) {
    for (const char* name : {"BETTER.TXT", "BIG.DAT", "zebra-notes.text"})
        std::ofstream(dir / "src" / name) << name << "\n";
    ASSERT_TRUE(start(120, 30)) << last;
    // Quickly one after the other: one prefix.
    session->literal("bet");
    ASSERT_TRUE(waitFor({"Row 1 of 4   BETA.TXT"})) << last;
    session->literal("t");
    ASSERT_TRUE(waitFor({"Row 1 of 4   BETTER.TXT"})) << last;
    // After a pause a letter starts anew, past the caret: the next name with a b.
    std::this_thread::sleep_for(1500ms);
    session->literal("b");
    ASSERT_TRUE(waitFor({"Row 1 of 4   BIG.DAT"})) << last;
    std::this_thread::sleep_for(1500ms);
    session->literal("b");
    ASSERT_TRUE(waitFor({"Row 1 of 4   BETA.TXT"})) << last;  // wrapped round
    // The real name of one shown under its alias counts too.
    std::this_thread::sleep_for(1500ms);
    session->literal("zebra-n");
    ASSERT_TRUE(waitFor({"Row 1 of 4   zebra-notes.text"})) << last;
    std::this_thread::sleep_for(1500ms);
    session->literal("q");
    ASSERT_TRUE(waitFor({"No name begins with q"})) << last;
    EXPECT_NE(last.find("Row 1 of 4   zebra-notes.text"), std::string::npos) << last;
    // The caret's item is what the keys work on.
    EXPECT_TRUE(records().empty());
}

TEST_F(PanelKeysInTmux, CtrlGTakesThePanelToATypedDosOrHostPathAndSaysWhyNotToABadOne) {
    fs::create_directories(dir / "dst" / "Long Folder");
    ASSERT_TRUE(start(120, 30)) << last;
    const auto pathAt = [&](const std::string& path) {
        const auto at = locate(last, path + " ");
        return at && at->col == 1 && at->row == 1;  // the source panel's path line
    };
    session->keys({"C-g"});
    ASSERT_TRUE(waitFor({"Go To", "Go to a DOS or host path:", "D:\\SRC"})) << last;
    typeInto("d:/dst/long folder");
    // Named as the DOS view names each part: "dst" keeps its own name.
    ASSERT_TRUE(waitUntil([&](const std::string&) { return pathAt("D:\\dst\\LONGFO~1"); })) << last;
    // A host path of a file: its folder, the caret on it.
    session->keys({"C-g"});
    ASSERT_TRUE(waitFor({"Go to a DOS or host path:"})) << last;
    typeInto((dir / "src" / "GAMMA.DOC").string());
    ASSERT_TRUE(waitFor({"Row 1 of 4   GAMMA.DOC"})) << last;
    ASSERT_TRUE(pathAt("D:\\src")) << last;
    // From the panel's path.
    session->keys({"C-g"});
    ASSERT_TRUE(waitFor({"Go to a DOS or host path:"})) << last;
    typeInto("..");
    ASSERT_TRUE(waitUntil([&](const std::string&) { return pathAt("D:\\"); })) << last;
    // Where nothing is: said, and the panel stays.
    session->keys({"C-g"});
    ASSERT_TRUE(waitFor({"Go to a DOS or host path:"})) << last;
    typeInto("D:\\NOPE");
    ASSERT_TRUE(waitFor({"There is no D:\\NOPE."})) << last;
    session->keys({"Enter"});
    ASSERT_TRUE(waitGone("There is no")) << last;
    session->keys({"C-g"});
    ASSERT_TRUE(waitFor({"Go to a DOS or host path:"})) << last;
    typeInto((dir / "nope").string());
    ASSERT_TRUE(waitFor({"No such file or directory"})) << last;
    session->keys({"Enter"});
    ASSERT_TRUE(waitGone("No such file")) << last;
    EXPECT_TRUE(pathAt("D:\\")) << last;
}

TEST_F(PanelKeysInTmux, TabPassesOverTheButtonsThatHaveNoCommand) {
    writeSettings(
        "rows 1\n"
        "entry 0 5 0 0 0 \"Recorder\" pkzip -five\n");
    ASSERT_TRUE(start()) << last;
    // From the source list: the other list, < Row, Row >, Set Hot Key, Swap, Quit, then the one
    // button with a command.
    session->keys({"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Enter"});
    ASSERT_TRUE(waitFor({"pkzip -five", "Exit status 3"})) << last;
    session->keys({"Escape"});
    ASSERT_TRUE(waitGone("Exit status 3")) << last;
    // Backwards from the source list, past the empty buttons at the end of the row.
    session->keys({"Tab"});  // the focus back on the source list
    session->keys({"BTab", "Enter"});
    ASSERT_TRUE(waitFor({"pkzip -five", "Exit status 3"})) << last;
    EXPECT_EQ(records().size(), 2u);
}

TEST_F(PanelKeysInTmux, TheRealNameIsWholeInAWidePanelAndInItsOwnCharacters) {
    // 105 characters: longer than an item's 127 with the columns before it.
    std::string longName = "A report on the yearly figures of every branch";
    while (longName.size() < 101) longName += " and more";
    longName = longName.substr(0, 101) + ".txt";
    ASSERT_EQ(longName.size(), 105u);
    std::ofstream(dir / "src" / longName) << "long\n";
    const std::string foreign = "Ωμέγα Привет.txt";  // no place in Windows-1252
    std::ofstream(dir / "src" / foreign) << "foreign\n";
    ASSERT_TRUE(start(300, 30)) << last;
    ASSERT_TRUE(waitFor({longName, foreign})) << last;
    // Each beside its alias, in the column of real names.
    const auto whole = locate(last, longName);
    const auto foreignAt = locate(last, foreign);
    ASSERT_TRUE(whole && foreignAt) << last;
    EXPECT_EQ(foreignAt->col, whole->col) << last;
    const auto rows = rowsOf(last);
    const std::u32string& row = rows[static_cast<std::size_t>(foreignAt->row)];
    EXPECT_NE(row.find(U"_____~1.TXT"), std::u32string::npos) << last;
    // Not as the character set has it, with '?' for each letter it has no place for.
    EXPECT_EQ(last.find("?????"), std::string::npos) << last;
}

TEST_F(PanelKeysInTmux, TheKeyBarNamesTheKeysAsFarAsTheRowHasRoom) {
    ASSERT_TRUE(start(100, 30)) << last;
    ASSERT_TRUE(waitFor({"F5 Copy F6 Move F7 MkDir F8 Delete"})) << last;
    const auto bar = locate(last, "F5 Copy");
    const auto quit = locate(last, "[  Quit  ]");
    ASSERT_TRUE(bar && quit) << last;
    EXPECT_EQ(bar->row, quit->row) << last;  // between Swap and Quit
    session->resize(160, 30);
    ASSERT_TRUE(waitFor({"F4 Edit  F5 Copy  F6 Move  F7 MkDir  F8 Delete  Alt+. Hidden  Ctrl+G Go to"})) << last;
}

TEST_F(PanelKeysInTmux, AHotKeyProgrammedOnF5StartsItsButtonRatherThanACopy) {
    writeSettings(
        "rows 1\n"
        "entry 0 5 1 116 0 \"Recorder\" pkzip -f5\n");
    ASSERT_TRUE(start()) << last;
    ASSERT_TRUE(waitFor({"F5"})) << last;  // the key under its button
    session->keys({"Down", "F5"});
    ASSERT_TRUE(waitFor({"pkzip -f5", "Exit status 3"})) << last;
    EXPECT_EQ(last.find("Copy D:\\SRC"), std::string::npos) << last;
    session->keys({"Escape"});
    ASSERT_TRUE(waitGone("Exit status 3")) << last;
    // F6, with no hot key on it, is the host's.
    session->keys({"F6"});
    ASSERT_TRUE(waitFor({"Move D:\\SRC\\ALPHA.TXT to:"})) << last;
    session->keys({"Escape"});
    ASSERT_TRUE(waitGone("Move D:\\SRC")) << last;
    const auto log = records();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].argv, (std::vector<std::string>{"pkzip", "-f5"}));
    EXPECT_FALSE(fs::exists(dir / "dst" / "ALPHA.TXT"));
}

}  // namespace
