// lharc's report in the window tazle shows a program in: the program writes to a pty, libvterm
// keeps the screen. Names whose controls would clear the screen, move the cursor or go back to
// the start of a line leave every line of the report where it was written.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "archiver_fixture.h"
#include "crafted_archive.h"
#include "drivers/terminal/program_console.h"
#include "test_support.h"

namespace tz::arc::test {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ProgramWindow : public ArchiverTest {
protected:
    // Runs the command line with the pty of `console` as its terminal, and shows all it wrote;
    // its exit status.
    int runIn(tz::term::ProgramConsole& console, const std::string& line, int slave) {
        const auto argv = commandArgv(line);
        const auto options = commandOptions(line);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setsid();
            for (int fd = 0; fd <= 2; ++fd) ::dup2(slave, fd);
            if (::chdir(options.directory.c_str()) != 0)
                ::_exit(126);
            for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value->c_str(), 1);
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        int status = 0;
        const auto limit = std::chrono::steady_clock::now() + 20s;
        while (::waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < limit) {
            console.pump();
            std::this_thread::sleep_for(5ms);
        }
        // What is still on its way through the pty.
        for (int quiet = 0; quiet < 20; ++quiet) {
            if (console.pump())
                quiet = 0;
            std::this_thread::sleep_for(5ms);
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(ProgramWindow, AReportNamingControlLadenMembersStaysAsItWasWritten) {
    fs::create_directories(root / "scratch");
    writeCrafted(Format::Lha, dst / "W.LZH",
                 {{"a.txt", "A"},
                  {"clear\x1b[2J\x1b[H", "a.txt", true},
                  {"back\rOVER", "a.txt", true},
                  {"up\x1b[1A\x1b[2Kgone", "a.txt", true},
                  {"b\x1b[2J.txt", "B"}},
                 root / "scratch");
    std::string error;
    auto pty = tz::term::Pty::open(12, 100, &error);
    ASSERT_TRUE(pty) << error;
    const int slave = pty->slave();
    tz::term::ProgramConsole console("lharc e D:\\W.LZH E:\\", std::move(*pty), 12, 100);

    EXPECT_EQ(runIn(console, "lharc e D:\\W.LZH E:\\", slave), 0);

    const auto& screen = console.screen();
    std::vector<std::string> rows;
    for (int r = 0; r < screen.rows(); ++r) rows.push_back(screen.rowText(r));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    const std::vector<std::string> expected{
        "Extracting from D:\\W.LZH to E:\\",
        "lharc: warning: skipped symbolic link clear^[[2J^[[H",
        "lharc: warning: skipped symbolic link back^MOVER",
        "lharc: warning: skipped symbolic link up^[[1A^[[2Kgone",
        "  Extracting: E:\\a.txt",
        "  Extracting: E:\\B_2J~1.TXT (\"b[2J.txt\")",
        "Done: 2 file(s) extracted, 0 skipped.",
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(screen.cursorRow(), static_cast<int>(expected.size()));
    EXPECT_EQ(screen.cursorCol(), 0);
    EXPECT_EQ(listFiles(work), (std::vector<std::string>{"a.txt", "b[2J.txt"}));
}

}  // namespace
}  // namespace tz::arc::test
