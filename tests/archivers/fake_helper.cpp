// Stands for zip or unzip in the process tests: records how it was started and asks for a
// password on its terminal the way Info-ZIP does (prompt on stderr, echo off, one line).
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {

bool askPassword(const char* prompt, std::string& answer) {
    const int tty = ::open("/dev/tty", O_RDWR);
    if (tty < 0)
        return false;
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    termios t{};
    ::tcgetattr(tty, &t);
    termios quiet = t;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(tty, TCSAFLUSH, &quiet);  // as Info-ZIP does: earlier input is thrown away
    answer.clear();
    char c;
    while (::read(tty, &c, 1) == 1 && c != '\n') answer += c;
    ::tcsetattr(tty, TCSANOW, &t);
    std::fputc('\n', stderr);
    ::close(tty);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "record" && argc > 2) {
        std::FILE* out = std::fopen(argv[2], "w");
        for (int i = 0; i < argc; ++i) std::fprintf(out, "ARG=%s\n", argv[i]);
        for (char** e = environ; *e; ++e) std::fprintf(out, "ENV=%s\n", *e);
        std::string first, second;
        if (askPassword("Enter password: ", first) && askPassword("Verify password: ", second))
            std::fprintf(out, "PASSWORD=%s\nVERIFY=%s\n", first.c_str(), second.c_str());
        else
            std::fprintf(out, "NO TERMINAL\n");
        std::fclose(out);
        std::puts("recorded");
        return 0;
    }
    if (mode == "exit" && argc > 2) {
        std::puts("line one");
        std::fputs("line two\n", stderr);
        std::fputs("no newline at the end", stdout);
        return std::atoi(argv[2]);
    }
    if (mode == "cat") {
        char buf[4096];
        for (ssize_t n; (n = ::read(0, buf, sizeof buf)) > 0;)
            [[maybe_unused]] auto w = ::write(1, buf, static_cast<size_t>(n));
        return 0;
    }
    if (mode == "nag") {
        std::string answer;
        for (int i = 0; i < 100 && askPassword("password incorrect--reenter: ", answer); ++i) {
        }
        return 3;
    }
    return 99;
}
