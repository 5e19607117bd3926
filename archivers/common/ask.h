// Asks the user before something is overwritten: yes, no, all (yes to this and every later
// question) or none (no to this and every later one). The answer is a line read from standard
// input, its first word in either case: "y" or "yes", "n" or "no", "a" or "all", "none"; anything
// else is no. When the input is not a terminal, an answer must already be on its way: with none
// within a few seconds, or at the end of the input, the answer is no, and the question says so.
// Once the input has stayed silent or ended, later questions get no at once. The question, and
// an answer echoed from a pipe, are shown with their controls escaped (one line each).
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace tz::arc {

inline constexpr std::chrono::seconds kAnswerWait{5};

enum class Answer { Yes, No, All, None };

class Asker {
public:
    explicit Asker(int inputFd = 0, std::FILE* out = stdout, std::chrono::milliseconds wait = kAnswerWait);

    Answer ask(const std::string& question);

private:
    enum class Line { Read, End, Timeout };
    Line readLine(std::string& line);

    int input_;
    std::FILE* out_;
    std::chrono::milliseconds wait_;
    bool terminal_;
    bool gaveUp_ = false;  // the input ended or stayed silent
};

}  // namespace tz::arc
