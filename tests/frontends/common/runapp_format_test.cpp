// The text of the failure report: the whole command, with the password shown as asterisks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame.h"

namespace {

TEST(RunFailureText, NamesTheWholeCommand) {
    char msg[MSGBUFSIZE];
    FormatRunFailure(msg, sizeof msg, "pkzip -a -k D:\\tmp ", -1, 0);
    EXPECT_STREQ(msg, "Could NOT run file pkzip -a -k D:\\tmp ");
}

TEST(RunFailureText, ShowsEachPasswordCharacterAsAnAsterisk) {
    char msg[MSGBUFSIZE];
    const char* cmd = "pkzip -a -k -sabcde D:\\tmp ";
    FormatRunFailure(msg, sizeof msg, cmd, 14, 5);
    EXPECT_STREQ(msg, "Could NOT run file pkzip -a -k -s***** D:\\tmp ");
    EXPECT_STREQ(cmd, "pkzip -a -k -sabcde D:\\tmp ");  // the command itself is not changed
}

TEST(RunFailureText, AFullCommandFitsWholeWithoutPassingTheBuffer) {
    // 19 characters of the message and a command of 127: more than a 128-byte buffer holds.
    std::string cmd = "pkzip " + std::string(121, 'c');
    ASSERT_EQ(cmd.size(), 127u);
    char msg[MSGBUFSIZE + 8];
    std::memset(msg, '#', sizeof msg);
    FormatRunFailure(msg, MSGBUFSIZE, cmd.c_str(), -1, 0);
    EXPECT_EQ(std::string(msg), "Could NOT run file " + cmd);
    EXPECT_EQ(std::strlen(msg), static_cast<std::size_t>(MSGBUFSIZE - 1));
    for (int i = MSGBUFSIZE; i < MSGBUFSIZE + 8; i++) EXPECT_EQ(msg[i], '#');
}

TEST(RunFailureText, ASmallerBufferIsCutAtItsEnd) {
    char msg[24 + 4];
    std::memset(msg, '#', sizeof msg);
    FormatRunFailure(msg, 24, "pkzip -sabc x", 8, 3);
    EXPECT_STREQ(msg, "Could NOT run file pkzi");
    EXPECT_EQ(msg[24], '#');
}

TEST(RunFailureText, APasswordAtTheVeryEndIsMasked) {
    char msg[MSGBUFSIZE];
    FormatRunFailure(msg, sizeof msg, "pkzip -sxy", 8, 2);
    EXPECT_STREQ(msg, "Could NOT run file pkzip -s**");
}

}  // namespace
