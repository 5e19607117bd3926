// While a stand-in runs, its process listing shows no password: not in its arguments, not in
// the environment that carried the command line.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>

#include "archiver_fixture.h"
#include "test_support.h"

namespace tz::arc::test {
namespace {

std::string procFile(pid_t pid, const char* name) {
    std::string text = readFile("/proc/" + std::to_string(pid) + "/" + name);
    for (auto& c : text)
        if (c == '\0')
            c = ' ';
    return text;
}

class PasswordVisibility : public ArchiverTest {};

TEST_F(PasswordVisibility, NeitherArgumentsNorEnvironmentShowIt) {
    writeFile(src / "a.txt", "secret stuff");
    ASSERT_EQ(command("pkzip -a -sHIDDEN99 D:\\LOCKED ").exitCode, 0);
    writeFile(work / "a.txt", "already here");  // pkunzip will stop and ask

    const std::string line = "pkunzip -sHIDDEN99 D:\\LOCKED.ZIP E:\\";
    int in[2], out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    const std::string program = binDir() + "/pkunzip";
    const std::string cmdVar = "TAZLE_COMMAND_LINE=" + line;
    const std::string drivesVar = "TAZLE_DRIVES=" + drives();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(in[1]);
        ::close(out[0]);
        if (::chdir(src.c_str()) != 0)
            ::_exit(126);
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("-sHIDDEN99"),
                        const_cast<char*>("D:\\LOCKED.ZIP"), const_cast<char*>("E:\\"), nullptr};
        char* envp[] = {const_cast<char*>(cmdVar.c_str()), const_cast<char*>(drivesVar.c_str()),
                        const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
        ::execve(program.c_str(), argv, envp);
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);

    // Wait for the question; the program is now running with everything it was given.
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (output.find("Overwrite") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 200) > 0) {
            char buf[512];
            const ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n <= 0)
                break;
            output.append(buf, static_cast<std::size_t>(n));
        }
    }
    ASSERT_NE(output.find("Overwrite"), std::string::npos) << output;
    const std::string cmdline = procFile(pid, "cmdline");
    const std::string environ = procFile(pid, "environ");
    [[maybe_unused]] auto w = ::write(in[1], "n\n", 2);
    ::close(in[1]);
    char buf[512];
    while (::read(out[0], buf, sizeof buf) > 0) {
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);

    EXPECT_EQ(cmdline.find("HIDDEN99"), std::string::npos) << cmdline;
    EXPECT_NE(cmdline.find("-s********"), std::string::npos) << cmdline;
    EXPECT_EQ(environ.find("HIDDEN99"), std::string::npos) << environ;
    EXPECT_EQ(output.find("HIDDEN99"), std::string::npos) << output;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);  // the answer kept the file
}

}  // namespace
}  // namespace tz::arc::test
