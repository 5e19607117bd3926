// The window of an outside program: libvterm's screen of what it writes, the bytes keys make for
// it, and its pty, through which a program's question gets its answer.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "drivers/terminal/program_console.h"
#include "drivers/terminal/program_starts.h"
#include "kernel/process_launcher.h"

namespace {

using namespace tz::term;

// Writes program output into a VtScreen and reads back its rows, cells and cursor, then encodes
// keys in the other direction. The ProgramConsole tests join such a screen to a real pty, and the
// test itself plays the program on the slave side, so no process is started. Output written there
// shows only after pump has run, while typed keys travel the other way through type. The stages of
// a program's end are set by calls, with the times passed in, so the grace period is tested
// without waiting. A key built with the defaults is a plain press.
KeyInput K(WORD vk, unsigned mods = 0, char32_t text = 0, KeyAction action = KeyAction::Press) {
    KeyInput k;
    k.vk = vk;
    k.mods = mods;
    k.text = text;
    k.action = action;
    return k;
}

// Makes control bytes visible in a failure: ESC [ A reads "1B 5B 41 ".
std::string hex(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        // Two digits, a space and the terminating NUL fill it exactly.
        char b[4];
        std::snprintf(b, sizeof b, "%02X ", c);
        out += b;
    }
    return out;
}

// Rows and columns count from 0 here but from 1 in escape sequences, so 3;4H puts the cursor at
// row 2, column 3. rowText drops the blanks at the end of a row but keeps those before the text.
TEST(VtScreen, ShowsTextLinesAndTheCursor) {
    VtScreen vt(5, 20);
    vt.write("hello\r\nworld");
    EXPECT_EQ(vt.rowText(0), "hello");
    EXPECT_EQ(vt.rowText(1), "world");
    EXPECT_EQ(vt.rowText(2), "");
    EXPECT_EQ(vt.cursorRow(), 1);
    EXPECT_EQ(vt.cursorCol(), 5);
    // Escape sequences move the cursor, clear, and set attributes rather than showing up.
    vt.write("\x1b[2J\x1b[3;4H\x1b[1mBold\x1b[0m");
    EXPECT_EQ(vt.rowText(0), "");
    EXPECT_EQ(vt.rowText(2), "   Bold");
    EXPECT_TRUE(vt.cell(2, 3).bold);
    EXPECT_FALSE(vt.cell(2, 2).bold);
    vt.write("\x1b[?25l");
    EXPECT_FALSE(vt.cursorVisible());
}

// Four lines, each with a line end, need a fifth row for the cursor. On three rows that scrolls 1
// and 2 away and leaves the cursor on the empty last row.
TEST(VtScreen, ScrollsWhenTheOutputPassesTheLastRowAndWrapsLongLines) {
    VtScreen vt(3, 10);
    vt.write("1\r\n2\r\n3\r\n4\r\n");
    EXPECT_EQ(vt.rowText(0), "3");
    EXPECT_EQ(vt.rowText(1), "4");
    // Starts on the last row: ten characters fill it, and the wrap scrolls once more, so the text
    // ends up on rows 1 and 2.
    vt.write("abcdefghijKLM");
    EXPECT_EQ(vt.rowText(1), "abcdefghij");
    EXPECT_EQ(vt.rowText(2), "KLM");
}

TEST(VtScreen, ShowsUtf8AndWideCharacters) {
    VtScreen vt(2, 10);
    vt.write("caf\xC3\xA9 \xE4\xB8\xAD!");
    EXPECT_EQ(vt.rowText(0), "caf\xC3\xA9 \xE4\xB8\xAD!");
    EXPECT_EQ(vt.cell(0, 5).width, 2);
    EXPECT_EQ(vt.cell(0, 6).width, 0);
    EXPECT_EQ(vt.cell(0, 7).ch, U'!');
}

TEST(VtScreen, KeysBecomeTheBytesATerminalSends) {
    struct {
        KeyInput key;
        std::string bytes;
    } cases[] = {
        {K('Y', kModShift, 'Y'), "Y"},
        {K('Y', 0, 'y'), "y"},
        {K(VK_RETURN), "\r"},
        {K(VK_BACK), "\x7F"},
        {K(VK_TAB), "\t"},
        {K(VK_ESCAPE), "\x1B"},
        {K('C', kModCtrl, 'c'), "\x03"},
        {K('X', kModAlt, 'x'), "\x1Bx"},
        {K(VK_UP), "\x1B[A"},
        {K(VK_F1 + 4), "\x1B[15~"},
        {K(VK_DELETE), "\x1B[3~"},
        {K(VK_NUMPAD0 + 7, 0, '7'), "7"},
        {K(0xDF, 0, U'\u00E9'), "\xC3\xA9"},
        {K('Y', 0, 'y', KeyAction::Release), ""},
    };
    VtScreen vt(5, 20);
    for (const auto& c : cases) EXPECT_EQ(hex(vt.encodeKey(c.key)), hex(c.bytes)) << c.key.vk;
}

// The child side of a pty: what a program reads and writes.
std::string readFor(int fd, std::chrono::milliseconds within) {
    std::string out;
    const auto until = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < until) {
        // Waits in slices of 20 ms so that the deadline is looked at again between them.
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0) {
            char b[256];
            ssize_t n = ::read(fd, b, sizeof b);
            if (n > 0)
                out.append(b, static_cast<std::size_t>(n));
        } else if (!out.empty()) {
            // Once something has come, the first quiet slice ends the wait. With nothing read it
            // lasts the full time, which is what a check for silence needs.
            break;
        }
    }
    return out;
}

TEST(ProgramConsole, ShowsWhatTheProgramWritesAndSendsItTheTypedKeys) {
    std::string error;
    auto pty = Pty::open(4, 30, &error);
    ASSERT_TRUE(pty) << error;
    // Taken before the pty moves into the console. This descriptor belongs to the test, which
    // closes it at the end.
    const int programSide = ::dup(pty->slave());
    ProgramConsole console("pkzip -a X", std::move(*pty), 4, 30);
    console.attach(40, 1234);
    EXPECT_EQ(console.handle(), 40u);

    // The program asks; the question shows in the window (the pty turns \n into \r\n).
    const std::string question = "Overwrite A.TXT (y/n)?\n";
    ASSERT_EQ(::write(programSide, question.data(), question.size()), static_cast<ssize_t>(question.size()));
    bool shown = false;
    // What is written to a pty need not be readable at the other end at once, so this pumps up to
    // 100 times, 10 ms apart, and stops as soon as the row is right.
    for (int i = 0; i < 100 && !shown; ++i) {
        console.pump();
        shown = console.screen().rowText(0) == "Overwrite A.TXT (y/n)?";
        if (!shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(shown) << console.screen().rowText(0);
    // The question is 22 characters long; a bare newline would have left the cursor at column 22,
    // so column 0 shows that the carriage return was added.
    EXPECT_EQ(console.screen().cursorRow(), 1);
    EXPECT_EQ(console.screen().cursorCol(), 0);

    // The answer typed in the window reaches the program as a line (Enter is CR, which the pty
    // hands on as a newline).
    console.type(K('Y', 0, 'y'));
    console.type(K(VK_RETURN));
    // The pty hands input on by the line, so y becomes readable only after Enter.
    EXPECT_EQ(readFor(programSide, std::chrono::milliseconds(2000)), "y\n");
    // The pty echoes it into the window.
    for (int i = 0; i < 100 && console.screen().rowText(1) != "y"; ++i) {
        console.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(console.screen().rowText(1), "y");

    console.setEnded(endedText(3, 0));
    EXPECT_TRUE(console.ended());
    EXPECT_EQ(console.endText(), "Exit status 3");
    // Once it has ended, keys go nowhere.
    console.type(K('N', 0, 'n'));
    console.type(K(VK_RETURN));
    // The test's end of the pty is still open, so silence here means that the console sent
    // nothing.
    EXPECT_EQ(readFor(programSide, std::chrono::milliseconds(200)), "");
    ::close(programSide);
}

// TIOCGWINSZ on the slave side asks for the size that a program running there would see.
TEST(ProgramConsole, TheWindowSizeReachesTheProgramsTerminal) {
    std::string error;
    auto pty = Pty::open(10, 40, &error);
    ASSERT_TRUE(pty) << error;
    const int programSide = ::dup(pty->slave());
    ProgramConsole console("x", std::move(*pty), 10, 40);
    winsize ws{};
    ASSERT_EQ(::ioctl(programSide, TIOCGWINSZ, &ws), 0);
    EXPECT_EQ(ws.ws_row, 10);
    EXPECT_EQ(ws.ws_col, 40);
    // Has to change both the pty and the screen; otherwise the program would draw for one size and
    // the window show another.
    console.resize(20, 70);
    ASSERT_EQ(::ioctl(programSide, TIOCGWINSZ, &ws), 0);
    EXPECT_EQ(ws.ws_row, 20);
    EXPECT_EQ(ws.ws_col, 70);
    EXPECT_EQ(console.screen().rows(), 20);
    EXPECT_EQ(console.screen().cols(), 70);
    ::close(programSide);
}

TEST(ProgramConsole, StoppingAsksThenGivesTheGracePeriodBeforeTheKill) {
    using Stopping = ProgramConsole::Stopping;
    using namespace std::chrono_literals;
    std::string error;
    auto pty = Pty::open(5, 20, &error);
    ASSERT_TRUE(pty) << error;
    EXPECT_EQ(pty->slaveName().rfind("/dev/pts/", 0), 0u) << pty->slaveName();
    ProgramConsole console("x", std::move(*pty), 5, 20);
    EXPECT_EQ(console.stopping(), Stopping::No);
    console.askToStop();
    EXPECT_EQ(console.stopping(), Stopping::Asking);
    console.keepRunning();
    EXPECT_EQ(console.stopping(), Stopping::No);

    console.askToStop();
    const auto t0 = std::chrono::steady_clock::now();
    console.terminated(t0);
    EXPECT_EQ(console.stopping(), Stopping::Terminated);
    console.keepRunning();  // too late to take back
    EXPECT_EQ(console.stopping(), Stopping::Terminated);
    EXPECT_FALSE(console.killDue(t0 + 1999ms, 2000ms));
    EXPECT_TRUE(console.killDue(t0 + 2000ms, 2000ms));
    console.killed();
    EXPECT_EQ(console.stopping(), Stopping::Killed);
    EXPECT_FALSE(console.killDue(t0 + 5000ms, 2000ms));

    // Once it has ended nothing more is asked or sent.
    console.setEnded("Ended by signal 9");
    EXPECT_EQ(console.stopping(), Stopping::No);
    console.askToStop();
    EXPECT_EQ(console.stopping(), Stopping::No);
}

// A program of the runtime's own that says it takes its files back is let do so past the grace:
// SIGKILL comes once it says it is done, or once the limit has passed; any other program is not
// told where to say it.
class PlacingProgram : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tzplacing-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        program = dir / "placing";
        // Shrugs off SIGTERM, says it takes back until the test lets it, then works on.
        std::ofstream(program) << "#!/bin/sh\ntrap '' TERM\necho \"${TAZLE_STAGE_FD:-none}\" > "
                               << (dir / "told").string() << "\nprintf T >&3 2>/dev/null\nwhile [ ! -e "
                               << (dir / "done").string()
                               << " ]; do sleep 0.01; done\nprintf - >&3 2>/dev/null\nexec sleep 60\n";
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Started, with its window, once it has said where it stands.
    void startIn(tz::ProcessLauncher& launcher, bool trusted, std::optional<ProgramConsole>& console) {
        tz::ProcessLauncher::Request request;
        request.commandLine = program.string();
        request.workingDirectory = dir;
        if (trusted)
            request.trustedPrograms = {program};
        const auto started = launcher.start(request);
        ASSERT_GE(started.result, 32u);
        std::string error;
        auto pty = Pty::open(5, 20, &error);
        ASSERT_TRUE(pty) << error;
        console.emplace("placing", std::move(*pty), 5, 20);
        console->attach(started.result, started.processId);
        ASSERT_TRUE(until([&] { return std::filesystem::exists(dir / "told"); }));
    }

    static bool until(const std::function<bool()>& holds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!holds()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // SIGTERM sent `ago`.
    static void terminate(ProgramConsole& console, tz::ProcessLauncher& launcher, std::chrono::milliseconds ago) {
        console.askToStop();
        launcher.signalGroup(console.handle(), SIGTERM);
        console.terminated(std::chrono::steady_clock::now() - ago);
    }

    std::filesystem::path dir;
    std::filesystem::path program;
};

TEST_F(PlacingProgram, SigkillWaitsWhileItTakesItsFilesBack) {
    tz::ProcessLauncher launcher;
    std::optional<ProgramConsole> console;
    startIn(launcher, true, console);
    ASSERT_TRUE(until([&] { return launcher.stage(console->handle()) == tz::ProcessLauncher::Stage::TakingBack; }));
    std::string told;
    std::ifstream(dir / "told") >> told;
    EXPECT_EQ(told, "3");

    terminate(*console, launcher, kStopGrace + std::chrono::seconds(1));
    EXPECT_EQ(endingText(*console), "Ending - SIGTERM sent, SIGKILL after 2 s");
    EXPECT_TRUE(followProgram(*console, launcher));
    EXPECT_EQ(console->stopping(), ProgramConsole::Stopping::Terminated);
    EXPECT_EQ(endingText(*console), "Ending - SIGTERM sent, SIGKILL once the files are taken back (at most 60 s)");
    EXPECT_FALSE(followProgram(*console, launcher));  // nothing new to show
    EXPECT_FALSE(console->ended());

    std::ofstream(dir / "done") << "";
    ASSERT_TRUE(until([&] {
        followProgram(*console, launcher);
        return console->ended();
    }));
    EXPECT_EQ(console->endText(), "Ended by signal 9 (SIGKILL)");
}

TEST_F(PlacingProgram, TheWaitHasItsLimit) {
    tz::ProcessLauncher launcher;
    std::optional<ProgramConsole> console;
    startIn(launcher, true, console);
    ASSERT_TRUE(until([&] { return launcher.stage(console->handle()) == tz::ProcessLauncher::Stage::TakingBack; }));
    terminate(*console, launcher, kPlacingLimit);
    followProgram(*console, launcher);
    EXPECT_EQ(console->stopping(), ProgramConsole::Stopping::Killed);
    EXPECT_EQ(endingText(*console), "Ending - SIGKILL sent");
    ASSERT_TRUE(until([&] {
        followProgram(*console, launcher);
        return console->ended();
    }));
}

TEST_F(PlacingProgram, AProgramNotTrustedIsToldNothing) {
    tz::ProcessLauncher launcher;
    std::optional<ProgramConsole> console;
    startIn(launcher, false, console);
    std::string told;
    std::ifstream(dir / "told") >> told;
    EXPECT_EQ(told, "none");
    EXPECT_EQ(launcher.stage(console->handle()), tz::ProcessLauncher::Stage::Working);
    terminate(*console, launcher, kStopGrace);
    followProgram(*console, launcher);
    // Killed at once; a fast reaping may have seen it end in the same look.
    EXPECT_TRUE(console->stopping() == ProgramConsole::Stopping::Killed || console->ended());
    ASSERT_TRUE(until([&] {
        followProgram(*console, launcher);
        return console->ended();
    }));
    EXPECT_EQ(console->endText(), "Ended by signal 9 (SIGKILL)");
}

// A signal other than 0 decides the text and the status, here -1, is left out; with signal 0 the
// status is shown.
TEST(ProgramConsole, EndedTextNamesTheStatusOrTheSignal) {
    EXPECT_EQ(endedText(0, 0), "Exit status 0");
    EXPECT_EQ(endedText(255, 0), "Exit status 255");
    EXPECT_EQ(endedText(-1, 9), "Ended by signal 9 (SIGKILL)");
}

}  // namespace
