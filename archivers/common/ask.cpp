#include "common/ask.h"

#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "common/stop_signals.h"
#include "common/terminal_text.h"

namespace tz::arc {

Asker::Asker(int inputFd, std::FILE* out, std::chrono::milliseconds wait)
    : input_(inputFd), out_(out), wait_(wait), terminal_(::isatty(inputFd) == 1) {}

Asker::Line Asker::readLine(std::string& line) {
    line.clear();
    const auto deadline = std::chrono::steady_clock::now() + wait_;
    for (;;) {
        // A terminal waits for its user as long as it takes; a stop signal ends either wait.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd fds[2] = {{input_, POLLIN, 0}, {stopSignalFd(), POLLIN, 0}};
        const int ready = ::poll(fds, 2, terminal_ ? -1 : static_cast<int>(std::max<long long>(left.count(), 0)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (fds[1].revents & POLLIN)
            throwIfStopped();
        if (ready == 0)
            return Line::Timeout;
        if (ready > 0 && fds[0].revents == 0)
            continue;
        char c = 0;
        const ssize_t n = ::read(input_, &c, 1);  // one byte at a time: nothing read past the line
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return line.empty() ? Line::End : Line::Read;
        if (c == '\n')
            return Line::Read;
        if (c != '\r')
            line += c;
    }
}

Answer Asker::ask(const std::string& question) {
    std::fprintf(out_, "%s (yes/no/all/none)? ", escapeControls(question).c_str());
    std::fflush(out_);
    std::string answer;
    const bool before = gaveUp_;
    const Line got = gaveUp_ ? Line::End : readLine(answer);
    if (got != Line::Read) {
        gaveUp_ = true;
        std::fprintf(out_, "no\n  no answer (%s): taken as no\n",
                     before                 ? "none came before"
                     : got == Line::Timeout ? "none came in time"
                                            : "end of input");
        std::fflush(out_);
        return Answer::No;
    }
    if (!terminal_)
        std::fprintf(out_, "%s\n", escapeControls(answer).c_str());
    std::fflush(out_);
    std::size_t start = 0;
    while (start < answer.size() && answer[start] == ' ') ++start;
    std::string word;
    for (std::size_t i = start; i < answer.size() && answer[i] != ' '; ++i)
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(answer[i])));
    if (word == "y" || word == "yes")
        return Answer::Yes;
    if (word == "a" || word == "all")
        return Answer::All;
    if (word == "none")
        return Answer::None;
    return Answer::No;
}

}  // namespace tz::arc
