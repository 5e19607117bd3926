// tazle on a terminal of the test's own: a pty whose other side the test plays, reading tazle's
// output into a libvterm screen and answering its queries as a terminal would. Playing a terminal
// that speaks the kitty keyboard protocol shows that real key releases are used; playing a
// monochrome one shows focus and marks as attributes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "drivers/terminal/program_console.h"
#include "recorder_log.h"
#include "support/module_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tz::term::Pty;
using tz::term::VtScreen;

// The waits return as soon as their condition holds, so a generous limit costs time only when a
// test fails.
constexpr auto kPatience = 20s;

class FakeTerminal {
public:
    // A constructor cannot return failure, so pty_ stays empty when the pty cannot be opened and
    // start reports it.
    FakeTerminal(int rows, int cols, bool kitty) : rows_(rows), cols_(cols), kitty_(kitty), screen_(rows, cols) {
        std::string error;
        auto pty = Pty::open(rows, cols, &error);
        if (pty)
            pty_.emplace(std::move(*pty));
    }
    ~FakeTerminal() {
        // pid_ is 0 before a start and after waitExit has reaped the child. Without this test,
        // kill with 0 would signal the test's own process group.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }

    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
        if (!pty_)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        for (int fd = 0; fd < 3; ++fd) posix_spawn_file_actions_adddup2(&actions, pty_->slave(), fd);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
        std::vector<char*> args, envp;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const int rc = ::posix_spawn(&pid_, args[0], &actions, &attr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        return rc == 0;
    }

    // Reads what tazle wrote and answers the queries in it.
    void pump() {
        char buffer[8192];
        // Ends at the first read that yields nothing or fails. The master side must therefore not
        // block, or a quiet tazle would hang the test here.
        for (;;) {
            const ssize_t n = ::read(pty_->master(), buffer, sizeof buffer);
            if (n <= 0)
                break;
            output_.append(buffer, static_cast<std::size_t>(n));
            screen_.write(std::string_view(buffer, static_cast<std::size_t>(n)));
        }
        // Runs after the output is drained, so a query that arrived in several reads is seen
        // whole.
        answerQueries();
    }

    void send(const std::string& bytes) {
        [[maybe_unused]] ssize_t n = ::write(pty_->master(), bytes.data(), bytes.size());
    }

    std::string text() const {
        std::string out;
        for (int r = 0; r < rows_; ++r) out += screen_.rowText(r) + "\n";
        return out;
    }
    const VtScreen& screen() const { return screen_; }
    const std::string& output() const { return output_; }
    int flags() const { return flags_; }
    pid_t pid() const { return pid_; }
    bool flagsPushed() const { return pushed_; }

    // The condition is tested right after each pump and at least once, so it sees the newest
    // screen.
    bool waitUntil(const std::function<bool()>& ready) {
        const auto until = std::chrono::steady_clock::now() + kPatience;
        do {
            pump();
            if (ready())
                return true;
            std::this_thread::sleep_for(20ms);
        } while (std::chrono::steady_clock::now() < until);
        return false;
    }
    // All the texts must stand on the same screen at once, not one after another.
    bool waitFor(const std::vector<std::string>& texts) {
        return waitUntil([&] {
            const std::string t = text();
            for (const auto& s : texts)
                if (t.find(s) == std::string::npos)
                    return false;
            return true;
        });
    }
    // Watches for `span` and fails if `text` shows up within it.
    bool staysAway(const std::string& text, std::chrono::milliseconds span) {
        const auto until = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < until) {
            pump();
            if (this->text().find(text) != std::string::npos)
                return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }
    std::optional<int> waitExit() {
        const auto until = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < until) {
            // Pumping goes on while waiting; otherwise tazle could block on a full pty and not get
            // to its exit.
            pump();
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                // The child is reaped, and its number may be reused, so the destructor must no
                // longer signal it.
                pid_ = 0;
                // Picks up what was written between the last pump and the exit, such as the
                // sequences that restore the terminal.
                pump();
                // Death by a signal is reported as shells do: SIGTERM, number 15, gives 143, which
                // cannot be mistaken for an exit status of 1.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }
    // The row of the screen that holds `text`.
    std::optional<int> rowOf(const std::string& text) const {
        for (int r = 0; r < rows_; ++r)
            if (screen_.rowText(r).find(text) != std::string::npos)
                return r;
        return std::nullopt;
    }
    // The column where `text` begins on row r (the row holds no characters wider than one cell).
    int colOf(int r, const std::string& text) const {
        std::string row;
        for (int c = 0; c < cols_; ++c) {
            char32_t ch = screen_.cell(r, c).ch;
            row += ch < 0x80 ? static_cast<char>(ch) : '?';
        }
        return static_cast<int>(row.find(text));
    }

private:
    // Queries as a terminal sees them: CSI ? u (kitty flags), CSI c (device attributes), and the
    // kitty flags pushed and popped.
    void answerQueries() {
        while (scanned_ < output_.size()) {
            const std::size_t esc = output_.find("\x1b[", scanned_);
            if (esc == std::string::npos) {
                scanned_ = output_.size();
                return;
            }
            std::size_t i = esc + 2;
            while (i < output_.size() && static_cast<unsigned char>(output_[i]) >= 0x20 &&
                   static_cast<unsigned char>(output_[i]) <= 0x3F)
                ++i;
            if (i >= output_.size()) {
                scanned_ = esc;  // the rest is still coming
                return;
            }
            const std::string params = output_.substr(esc + 2, i - esc - 2);
            const char final = output_[i];
            scanned_ = i + 1;
            if (final == 'c' && params.empty()) {
                send("\x1b[?62;22c");
            } else if (final == 'u' && kitty_) {
                if (params == "?")
                    send("\x1b[?" + std::to_string(flags_) + "u");
                else if (!params.empty() && params[0] == '>')
                    flags_ = std::stoi(params.substr(1)), pushed_ = true;
                else if (!params.empty() && params[0] == '<')
                    flags_ = 0, popped_ = true;
            }
        }
    }

    int rows_, cols_;
    bool kitty_;
    std::optional<Pty> pty_;
    VtScreen screen_;
    pid_t pid_ = 0;
    std::string output_;
    // How far answerQueries has got in output_; it keeps a query from being answered twice.
    std::size_t scanned_ = 0;
    int flags_ = 0;
    bool pushed_ = false;
    bool popped_ = false;
};

class TazleOnAFakeTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tzfake-XXXXXX";
        // When this fails, dir stays empty, and TearDown checks for that before it removes
        // anything.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directories(dir / "src");
        fs::create_directories(dir / "dst");
        fs::create_directories(dir / "bin");
        fs::create_directories(dir / "modules");
        for (const char* name : {"ALPHA.TXT", "BETA.TXT", "GAMMA.DOC"})
            std::ofstream(dir / "src" / name) << name << "\n";
        // The link lets tazle start "pkzip" by name and run the recorder, which logs the call
        // instead of packing files.
        fs::create_symlink(fs::path(TAZLE_BIN_DIR) / "tazle-recorder", dir / "bin" / "pkzip");
        tz::test::linkModules(TAZLE_MODULE_DIR, dir / "modules");
    }
    void TearDown() override {
        // Kills a tazle that is still running before the directory it works in is removed.
        terminal.reset();
        std::error_code ec;
        if (!dir.empty())
            fs::remove_all(dir, ec);
    }

    bool start(bool kitty, const std::string& term, const std::string& settings = "") {
        if (!settings.empty())
            std::ofstream(dir / "tazle.ini") << settings;
        terminal.emplace(40, 100, kitty);
        return terminal->start(
            {std::string(TAZLE_BIN_DIR) + "/tazle", "--drive", "D=" + dir.string(), "--settings",
             (dir / "tazle.ini").string(), "--modules", (dir / "modules").string(), "D:\\SRC", "D:\\DST"},
            {"TERM=" + term, "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "HOME=" + dir.string(),
             "PATH=" + (dir / "bin").string() + ":/usr/bin:/bin", "RECORDER_LOG=" + (dir / "recorder.log").string(),
             "RECORDER_STDOUT=PKZIP stand-in output\n", "RECORDER_EXIT=3"});
    }

    // Reads the log anew on each call, so a test can compare before and after a key.
    std::vector<tz::test::RecorderRecord> records() const { return tz::test::readRecorderLog(dir / "recorder.log"); }

    fs::path dir;
    std::optional<FakeTerminal> terminal;
};

// Kitty's sequences for the keys the test presses.
const std::string kCtrlDown = "\x1b[57442;5u", kCtrlUp = "\x1b[57442;1:3u";
// The second number is 1 plus the modifier bits, so 5 is Ctrl (4) and 1 is none; ":3" marks a
// release. The last two differ only in whether Ctrl is still held when F7 comes up.
const std::string kCtrlF7Down = "\x1b[18;5~", kCtrlF7Up = "\x1b[18;5:3~", kF7Up = "\x1b[18;1:3~";
const std::string kEnterDown = "\x1b[13u", kEnterUp = "\x1b[13;1:3u";
const std::string kAltDown = "\x1b[57443;3u", kAltUp = "\x1b[57443;1:3u";
const std::string kAltQDown = "\x1b[113;3u", kAltQUp = "\x1b[113;3:3u";

TEST_F(TazleOnAFakeTerminal, OnAKittyTerminalAHotKeyFiresOnlyWhenItsKeyIsReleasedWithItsModifierHeld) {
    ASSERT_TRUE(start(true, "xterm-256color", "rows 1\nentry 0 4 1 118 4 \"Recorder\" pkzip -hot\n"));
    ASSERT_TRUE(terminal->waitFor({"ALPHA.TXT", "Ctl F7"})) << terminal->text();
    // tazle found the protocol and asked for event types and every key as an escape code.
    ASSERT_TRUE(terminal->waitUntil([&] { return terminal->flagsPushed(); }));
    EXPECT_EQ(terminal->flags() & 0b1011, 0b1011);

    // Ctrl let go before F7: F7's release comes without Ctrl, which is no hot key.
    terminal->send(kCtrlDown + kCtrlF7Down + kCtrlUp + kF7Up);
    EXPECT_TRUE(terminal->staysAway("Exit status", 700ms)) << terminal->text();
    EXPECT_TRUE(records().empty());

    // F7 let go while Ctrl is still held: the trap fires at the release.
    terminal->send(kCtrlDown + kCtrlF7Down);
    EXPECT_TRUE(terminal->staysAway("Exit status", 300ms)) << "fired at the press, not the release";
    terminal->send(kCtrlF7Up + kCtrlUp);
    ASSERT_TRUE(terminal->waitFor({"pkzip -hot", "Exit status 3", "PKZIP stand-in output"})) << terminal->text();
    ASSERT_EQ(records().size(), 1u);

    // Enter closes the program's window; Alt+Q quits, and the keyboard mode is given back.
    terminal->send(kEnterDown + kEnterUp);
    ASSERT_TRUE(terminal->waitUntil([&] { return terminal->text().find("Exit status") == std::string::npos; }))
        << terminal->text();
    terminal->send(kAltDown + kAltQDown + kAltQUp + kAltUp);
    auto status = terminal->waitExit();
    ASSERT_TRUE(status.has_value()) << terminal->text();
    EXPECT_EQ(*status, 0);
    EXPECT_NE(terminal->output().find("\x1b[<u"), std::string::npos);  // kitty's flags popped
    EXPECT_EQ(terminal->flags(), 0);
}

TEST_F(TazleOnAFakeTerminal, SigtermEndsTazleAndGivesTheTerminalBack) {
    ASSERT_TRUE(start(true, "xterm-256color"));
    ASSERT_TRUE(terminal->waitFor({"ALPHA.TXT"})) << terminal->text();
    ASSERT_TRUE(terminal->waitUntil([&] { return terminal->flagsPushed(); }));
    const std::size_t before = terminal->output().size();
    ASSERT_EQ(::kill(terminal->pid(), SIGTERM), 0);
    auto status = terminal->waitExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1);
    const std::string after = terminal->output().substr(before);
    EXPECT_NE(after.find("\x1b[<u"), std::string::npos);      // kitty's flags popped
    EXPECT_NE(after.find("\x1b[?1000l"), std::string::npos);  // mouse reports off
    EXPECT_NE(after.find("stopped by SIGTERM"), std::string::npos);
    EXPECT_EQ(terminal->flags(), 0);
}

TEST_F(TazleOnAFakeTerminal, WithoutTheProtocolEachReleaseFollowsItsPressAndModifiersComeFromTheSequence) {
    ASSERT_TRUE(start(false, "xterm-256color", "rows 1\nentry 0 4 1 118 4 \"Recorder\" pkzip -hot\n"));
    ASSERT_TRUE(terminal->waitFor({"ALPHA.TXT", "Ctl F7"})) << terminal->text();
    EXPECT_FALSE(terminal->flagsPushed());
    terminal->send("\x1b[18;5~");  // Ctrl+F7 as xterm sends it
    ASSERT_TRUE(terminal->waitFor({"pkzip -hot", "Exit status 3"})) << terminal->text();
    ASSERT_EQ(records().size(), 1u);
}

TEST_F(TazleOnAFakeTerminal, OnAMonochromeTerminalFocusAndMarksShowAsAttributes) {
    ASSERT_TRUE(start(false, "xterm-mono"));
    ASSERT_TRUE(terminal->waitFor({"ALPHA.TXT", "BETA.TXT"})) << terminal->text();
    // The caret starts on "..": Down to ALPHA, Space marks it, Down to BETA.
    terminal->send("\x1b[B ");
    ASSERT_TRUE(terminal->waitFor({"*ALPHA.TXT"})) << terminal->text();
    terminal->send("\x1b[B");
    ASSERT_TRUE(terminal->waitUntil([&] {
        auto beta = terminal->rowOf("BETA.TXT");
        return beta && terminal->screen().cell(*beta, terminal->colOf(*beta, "BETA")).reverse;
    })) << terminal->text();
    const int alpha = *terminal->rowOf("*ALPHA.TXT");
    const VtScreen::Cell marked = terminal->screen().cell(alpha, terminal->colOf(alpha, "ALPHA"));
    EXPECT_TRUE(marked.bold);      // marked
    EXPECT_FALSE(marked.reverse);  // but no longer the focused item
    const int gamma = *terminal->rowOf("GAMMA.DOC");
    const VtScreen::Cell plain = terminal->screen().cell(gamma, terminal->colOf(gamma, "GAMMA"));
    EXPECT_FALSE(plain.bold);
    EXPECT_FALSE(plain.reverse);
    const int title = *terminal->rowOf("Tazle");
    EXPECT_TRUE(terminal->screen().cell(title, terminal->colOf(title, "Tazle")).bold);  // the active caption
    // A monochrome terminal gets no colour at all: no SGR with a colour parameter.
    const std::regex colour("\x1b\\[([0-9]*;)*(3[0-9]|4[0-9]|9[0-7]|10[0-7])(;[0-9]*)*m");
    EXPECT_FALSE(std::regex_search(terminal->output(), colour));
}

}  // namespace
