// A large member shows how far it has come, in one line updated in place, when standard output is
// a terminal (as in the window of a program); in a log or a pipe nothing extra is printed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <string>
#include <vector>

#include "archiver_fixture.h"
#include "test_support.h"

extern char** environ;

namespace tz::arc::test {
namespace {

// Runs the program with a pseudo-terminal as its standard input and output; gives all it wrote.
RunResult runOnTerminal(const std::vector<std::string>& argv, const RunOptions& options) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return {};
    const std::string slaveName = ::ptsname(master);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (options.environment.count(entry.substr(0, entry.find('='))) == 0)
            env.push_back(entry);
    }
    for (const auto& [name, value] : options.environment)
        if (value)
            env.push_back(name + "=" + *value);
    std::vector<char*> envp, args;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = argv;
    for (auto& w : words) args.push_back(w.data());
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        const int slave = ::open(slaveName.c_str(), O_RDWR);
        if (slave < 0 || ::chdir(options.directory.c_str()) != 0)
            ::_exit(126);
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::dup2(slave, 2);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    RunResult result;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n > 0)
            result.output.append(buf, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;  // EIO once the program and its terminal are gone
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class Progress : public ArchiverTest {
protected:
    void SetUp() override {
        writeFile(src / "big.bin", makeRandom(6 << 20, 5));  // more than 4 MiB
        writeFile(src / "small.txt", "small");
        ASSERT_EQ(command("pkzip -a D:\\BIG big.bin small.txt").exitCode, 0);
        ASSERT_EQ(command("lharc a D:\\BIG big.bin small.txt").exitCode, 0);
    }
};

TEST_F(Progress, ALargeMemberShowsItsPercentageOnATerminalOnly) {
    struct Case {
        const char* line;
        const char* progress;
    };
    const std::vector<Case> cases = {
        {"pkunzip -o D:\\BIG.ZIP E:\\", "\r  Inflating: E:\\big.bin  "},
        {"lharc e D:\\BIG.LZH E:\\", "\r  Extracting: E:\\big.bin  "},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(work);
        std::filesystem::create_directories(work);
        const auto shown = runOnTerminal(commandArgv(c.line), commandOptions(c.line));
        EXPECT_EQ(shown.exitCode, 0) << c.line << "\n" << shown.output;
        const auto at = shown.output.find(c.progress);
        ASSERT_NE(at, std::string::npos) << c.line << "\n" << shown.output;
        EXPECT_NE(shown.output.find("%", at), std::string::npos) << shown.output;
        EXPECT_EQ(shown.output.find("small.txt  "), std::string::npos) << "a small file has no progress";
        // The line is blanked before the report goes on over it.
        EXPECT_NE(shown.output.find("  Extracting: E:\\big.bin\r\n"), std::string::npos) << shown.output;
        EXPECT_EQ(readFile(work / "big.bin"), readFile(src / "big.bin"));

        std::filesystem::remove_all(work);
        std::filesystem::create_directories(work);
        const auto logged = command(c.line);
        EXPECT_EQ(logged.exitCode, 0) << logged.output;
        EXPECT_EQ(logged.output.find('\r'), std::string::npos) << logged.output;
        EXPECT_EQ(logged.output.find('%'), std::string::npos) << logged.output;
    }
}

// lharc a: the file being read tells how far it has come; pkzip, whose zip reports nothing while
// it works, shows none.
TEST_F(Progress, LharcShowsItWhileItAddsALargeFile) {
    const std::string line = "lharc a D:\\NEW big.bin small.txt";
    const auto shown = runOnTerminal(commandArgv(line), commandOptions(line));
    EXPECT_EQ(shown.exitCode, 0) << shown.output;
    const std::string progress = "\r  Adding: big.bin  ";
    const auto at = shown.output.find(progress);
    ASSERT_NE(at, std::string::npos) << shown.output;
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(shown.output[at + progress.size()]))) << shown.output;
    EXPECT_NE(shown.output.find("  Adding: big.bin  (-lh0- 100%)\r\n"), std::string::npos) << shown.output;
    EXPECT_EQ(shown.output.find("Adding: small.txt  "), shown.output.find("Adding: small.txt  (")) << shown.output;

    const auto logged = command("lharc a D:\\NEW2 big.bin");
    EXPECT_EQ(logged.exitCode, 0) << logged.output;
    EXPECT_EQ(logged.output.find('\r'), std::string::npos) << logged.output;
}

// On the unzip path (a scrambled archive) the size of the file unzip writes tells how far it has
// come; an unzip that stops halfway through it for a second shows the line.
TEST_F(Progress, TheUnzipPathShowsItToo) {
    ASSERT_EQ(command("pkzip -a -sKEY D:\\SCR big.bin small.txt").exitCode, 0);
    const auto helpers = root / "helpers";
    writeFile(helpers / "unzip",
              "#!/bin/sh\nhead -c 3145728 /dev/zero > big.bin\nsleep 1\nexec /usr/bin/unzip \"$@\"\n");
    std::filesystem::permissions(helpers / "unzip", std::filesystem::perms::owner_all);
    const std::string line = "pkunzip -sKEY D:\\SCR.ZIP E:\\";
    RunOptions options = commandOptions(line);
    const char* path = std::getenv("PATH");
    options.environment["PATH"] = helpers.string() + ":" + (path ? path : "/usr/bin:/bin");
    const auto shown = runOnTerminal(commandArgv(line), options);
    EXPECT_EQ(shown.exitCode, 0) << shown.output;
    EXPECT_NE(shown.output.find("\r  Inflating: E:\\big.bin  50%"), std::string::npos) << shown.output;
    EXPECT_EQ(readFile(work / "big.bin"), readFile(src / "big.bin"));

    std::filesystem::remove(work / "big.bin");
    std::filesystem::remove(work / "small.txt");
    const auto logged = run(commandArgv(line), options);
    EXPECT_EQ(logged.exitCode, 0) << logged.output;
    EXPECT_EQ(logged.output.find('%'), std::string::npos) << logged.output;
}

// A name with controls (written without them) brings none into the line; only our own carriage
// return is raw.
TEST_F(Progress, TheNameInTheLineIsEscaped) {
    const std::string name = "big\x1b[2Jname.bin";
    writeFile(src / name, makeRandom(5 << 20, 6));
    ASSERT_EQ(command("lharc a D:\\ODD BIG*.BIN").exitCode, 0);
    const std::string line = "lharc e D:\\ODD.LZH E:\\";
    const auto shown = runOnTerminal(commandArgv(line), commandOptions(line));
    EXPECT_EQ(shown.exitCode, 0) << shown.output;
    EXPECT_EQ(shown.output.find('\x1b'), std::string::npos) << shown.output;
    EXPECT_NE(shown.output.find("\r  Extracting: E:\\"), std::string::npos) << shown.output;
    EXPECT_NE(shown.output.find("(\"big[2Jname.bin\")  "), std::string::npos) << shown.output;
}

}  // namespace
}  // namespace tz::arc::test
