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
    AskTest()
    {
        EXPECT_EQ(::pipe(fds_), 0);
        out_ = std::tmpfile();
    }
    ~AskTest() override
    {
        ::close(fds_[0]);
        if (fds_[1] >= 0)
            ::close(fds_[1]);
        std::fclose(out_);
    }
    void type(const std::string& text) { ASSERT_EQ(::write(fds_[1], text.data(), text.size()), static_cast<ssize_t>(text.size())); }
    void endInput()
    {
        ::close(fds_[1]);
        fds_[1] = -1;
    }
    std::string said()
    {
        std::fflush(out_);
        std::rewind(out_);
        std::string text;
        for (int c; (c = std::fgetc(out_)) != EOF;)
            text += static_cast<char>(c);
        return text;
    }

    int fds_[2] = {-1, -1};
    std::FILE* out_ = nullptr;
};

TEST_F(AskTest, AnswersFromThePipe)
{
    type("y\nYES\nn\n  Yes please\nmaybe\n");
    Asker asker(fds_[0], out_, 2s);
    EXPECT_TRUE(asker.confirm("A"));
    EXPECT_TRUE(asker.confirm("B"));
    EXPECT_FALSE(asker.confirm("C"));
    EXPECT_TRUE(asker.confirm("D"));
    EXPECT_FALSE(asker.confirm("E"));
    EXPECT_NE(said().find("A (y/n)? y\n"), std::string::npos) << said();
}

TEST_F(AskTest, EndOfInputIsNo)
{
    type("y\n");
    endInput();
    Asker asker(fds_[0], out_, 2s);
    EXPECT_TRUE(asker.confirm("first"));
    EXPECT_FALSE(asker.confirm("second"));
    EXPECT_NE(said().find("no answer (end of input): taken as no"), std::string::npos) << said();
}

TEST_F(AskTest, ASilentInputIsNoAndIsNotWaitedForTwice)
{
    Asker asker(fds_[0], out_, 300ms);
    EXPECT_FALSE(asker.confirm("first"));
    type("y\n");  // comes too late; the next question does not wait for input any more
    EXPECT_FALSE(asker.confirm("second"));
    EXPECT_NE(said().find("none came in time"), std::string::npos) << said();
    EXPECT_NE(said().find("none came before"), std::string::npos) << said();
}

}  // namespace
}  // namespace tz::arc
