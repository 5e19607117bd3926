#include "common/ask.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace tz::arc {
namespace {

using namespace std::chrono_literals;

class AskTest : public ::testing::Test {
protected:
    AskTest() {
        EXPECT_EQ(::pipe(fds_), 0);
        out_ = std::tmpfile();
    }
    ~AskTest() override {
        ::close(fds_[0]);
        if (fds_[1] >= 0)
            ::close(fds_[1]);
        std::fclose(out_);
    }
    void type(const std::string& text) {
        ASSERT_EQ(::write(fds_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void endInput() {
        ::close(fds_[1]);
        fds_[1] = -1;
    }
    std::string said() {
        std::fflush(out_);
        std::rewind(out_);
        std::string text;
        for (int c; (c = std::fgetc(out_)) != EOF;) text += static_cast<char>(c);
        return text;
    }

    int fds_[2] = {-1, -1};
    std::FILE* out_ = nullptr;
};

TEST_F(AskTest, AnswersFromThePipe) {
    struct Case {
        const char* typed;
        Answer answer;
    };
    const Case cases[] = {
        {"y", Answer::Yes},     {"YES", Answer::Yes},
        {"n", Answer::No},      {"  Yes please", Answer::Yes},
        {"maybe", Answer::No},  {"No", Answer::No},
        {"a", Answer::All},     {"ALL", Answer::All},
        {"none", Answer::None}, {" None of them", Answer::None},
        {"nonE", Answer::None}, {"", Answer::No},
    };
    for (const auto& c : cases) type(std::string(c.typed) + "\n");
    Asker asker(fds_[0], out_, 2s);
    for (const auto& c : cases) EXPECT_EQ(asker.ask(c.typed), c.answer) << '"' << c.typed << '"';
    EXPECT_NE(said().find("y (yes/no/all/none)? y\n"), std::string::npos) << said();
}

TEST_F(AskTest, EndOfInputIsNo) {
    type("y\n");
    endInput();
    Asker asker(fds_[0], out_, 2s);
    EXPECT_EQ(asker.ask("first"), Answer::Yes);
    EXPECT_EQ(asker.ask("second"), Answer::No);
    EXPECT_NE(said().find("no answer (end of input): taken as no"), std::string::npos) << said();
}

TEST_F(AskTest, ASilentInputIsNoAndIsNotWaitedForTwice) {
    Asker asker(fds_[0], out_, 300ms);
    EXPECT_EQ(asker.ask("first"), Answer::No);
    type("y\n");  // comes too late; the next question does not wait for input any more
    EXPECT_EQ(asker.ask("second"), Answer::No);
    EXPECT_NE(said().find("none came in time"), std::string::npos) << said();
    EXPECT_NE(said().find("none came before"), std::string::npos) << said();
}

// A question that names a file whose name holds controls stays one line of plain text, and so
// does an answer from the pipe that holds some.
TEST_F(AskTest, TheQuestionAndTheEchoedAnswerShowControlsEscaped) {
    type("n\x1b[2J\r\n");
    Asker asker(fds_[0], out_, 2s);
    EXPECT_EQ(asker.ask("  E:\\A.TXT (\"a\x1b[2J\nb\x07\") exists. Overwrite"), Answer::No);
    EXPECT_EQ(said(), "  E:\\A.TXT (\"a^[[2J^Jb^G\") exists. Overwrite (yes/no/all/none)? n^[[2J\n");
}

}  // namespace
}  // namespace tz::arc
