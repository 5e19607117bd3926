// The PKUNZIP command, built from the settings, the paths, the archive name and the password.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "guarded_cmd.h"
#include "tzlpkuz.h"

namespace {

using tzfe::GuardedCmd;

struct UnzipCase {
    const char* what;
    config cfg;  // dirs, newer, overwrite, unscramble
    const char* src;
    const char* dst;
    const char* zip;
    const char* pass;
    const char* expected;
};

const UnzipCase kCases[] = {
    {"dirs and overwrite",
     {1, 0, 1, 0},
     "C:\\DOWNLOAD",
     "C:\\WORK",
     "FILES.ZIP",
     "",
     "pkunzip -d -o C:\\DOWNLOAD\\FILES.ZIP C:\\WORK"},
    {"no switch",
     {0, 0, 0, 0},
     "C:\\DOWNLOAD",
     "C:\\WORK",
     "FILES.ZIP",
     "",
     "pkunzip C:\\DOWNLOAD\\FILES.ZIP C:\\WORK"},
    {"drive roots", {0, 1, 0, 0}, "C:\\", "D:\\", "tmp", "", "pkunzip -n C:\\tmp D:\\"},
    {"password after the other switches",
     {1, 0, 1, 1},
     "C:\\DOWNLOAD",
     "C:\\WORK",
     "FILES.ZIP",
     "secret",
     "pkunzip -d -o -ssecret C:\\DOWNLOAD\\FILES.ZIP C:\\WORK"},
    {"unscramble without a password",
     {0, 0, 0, 1},
     "C:\\DL",
     "D:\\WORK",
     "A.ZIP",
     "",
     "pkunzip C:\\DL\\A.ZIP D:\\WORK"},
    {"password without unscramble",
     {0, 0, 0, 0},
     "C:\\DL",
     "D:\\WORK",
     "A.ZIP",
     "pw",
     "pkunzip C:\\DL\\A.ZIP D:\\WORK"},
    {"first run default", {0, 0, 0, 0}, "C:\\DL", "D:\\WORK", "tmp", "", "pkunzip C:\\DL\\tmp D:\\WORK"},
    {"destination kept as it is",
     {0, 0, 0, 0},
     "C:\\DL",
     "D:\\WORK\\",
     "A.ZIP",
     "",
     "pkunzip C:\\DL\\A.ZIP D:\\WORK\\"},
    {"any non-zero value is on", {2, -1, 7, 3}, "C:\\DL", "D:\\W", "X", "p", "pkunzip -d -n -o -sp C:\\DL\\X D:\\W"},
    {"typed name keeps its case",
     {0, 0, 0, 0},
     "C:\\DL",
     "D:\\W",
     "MixedCase.zip",
     "",
     "pkunzip C:\\DL\\MixedCase.zip D:\\W"},
    {"empty archive name", {0, 0, 0, 0}, "C:\\DL", "D:\\W", "", "", "pkunzip C:\\DL\\ D:\\W"},
};

void PrintTo(const UnzipCase& c, std::ostream* os) {
    *os << c.what;
}

class UnzipCmd : public ::testing::TestWithParam<UnzipCase> {};

TEST_P(UnzipCmd, BuildsTheCommandToTheByte) {
    const UnzipCase& c = GetParam();
    char szCmd[BUFSIZE] = "garbage";
    EXPECT_EQ(BuildUnzipCmd(szCmd, &c.cfg, c.src, c.dst, c.zip, c.pass), CMD_OK);
    EXPECT_EQ(std::string(szCmd), c.expected);
    EXPECT_NE(std::string(szCmd).back(), ' ');
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, UnzipCmd, ::testing::ValuesIn(kCases));

TEST(UnzipCmdLength, ExactlyOneHundredTwentySevenCharactersFit) {
    // "pkunzip " + source + "\" + "FILES.ZIP" + " " + "D:\W" = 26 + the source's tail
    const config cfg = {0, 0, 0, 0};
    std::string src = "C:\\" + std::string(101, 'S');
    GuardedCmd buf;
    ASSERT_EQ(BuildUnzipCmd(buf.szCmd, &cfg, src.c_str(), "D:\\W", "FILES.ZIP", ""), CMD_OK);
    EXPECT_EQ(std::strlen(buf.szCmd), 127u);
    EXPECT_EQ(std::string(buf.szCmd), "pkunzip " + src + "\\FILES.ZIP D:\\W");
    EXPECT_TRUE(buf.GuardIntact());
}

TEST(UnzipCmdLength, OneMoreIsRefusedAndNothingIsWrittenPast) {
    const config cfg = {0, 0, 0, 0};
    std::string src = "C:\\" + std::string(102, 'S');
    GuardedCmd buf;
    EXPECT_EQ(BuildUnzipCmd(buf.szCmd, &cfg, src.c_str(), "D:\\W", "FILES.ZIP", ""), CMD_TOOLONG);
    EXPECT_STREQ(buf.szCmd, "");
    EXPECT_TRUE(buf.GuardIntact());
}

TEST(UnzipCmdLength, LongestPiecesAreRefused) {
    // Two paths of 127 characters, a 19-character name and password and every switch.
    const config cfg = {1, 1, 1, 1};
    std::string src = "C:\\" + std::string(124, 'S');
    std::string dst = "D:\\" + std::string(124, 'D');
    GuardedCmd buf;
    EXPECT_EQ(BuildUnzipCmd(buf.szCmd, &cfg, src.c_str(), dst.c_str(), "ABCDEFGHIJKLMNOPQRS", "0123456789012345678"),
              CMD_TOOLONG);
    EXPECT_STREQ(buf.szCmd, "");
    EXPECT_TRUE(buf.GuardIntact());
}

TEST(UnzipCmdSource, EmptySourceIsRefused) {
    const config cfg = {1, 0, 0, 0};
    char szCmd[BUFSIZE] = "garbage";
    EXPECT_EQ(BuildUnzipCmd(szCmd, &cfg, "", "D:\\WORK", "FILES.ZIP", ""), CMD_NOSOURCE);
    EXPECT_STREQ(szCmd, "");
}

TEST(UnzipCmdPassword, FailureReportShowsThePasswordAsAsterisks) {
    const config cfg = {0, 0, 1, 1};
    char szCmd[BUFSIZE];
    ASSERT_EQ(BuildUnzipCmd(szCmd, &cfg, "C:\\DL", "D:\\W", "A.ZIP", "abcde"), CMD_OK);
    ASSERT_STREQ(szCmd, "pkunzip -o -sabcde C:\\DL\\A.ZIP D:\\W");
    char szMsg[MSGBUFSIZE];
    FormatRunFailure(szMsg, MSGBUFSIZE, szCmd, iCmdPassword, cbCmdPassword);
    EXPECT_STREQ(szMsg, "Could NOT run file pkunzip -o -s***** C:\\DL\\A.ZIP D:\\W");
    EXPECT_STREQ(szCmd, "pkunzip -o -sabcde C:\\DL\\A.ZIP D:\\W");  // the command itself is unchanged
}

TEST(UnzipCmdPassword, APasswordWithABlankIsRefusedOnlyWhenItWouldBeWritten) {
    const config on = {0, 0, 0, 1};
    for (const char* pass : {"two words", " lead", "trail "}) {
        char szCmd[BUFSIZE] = "garbage";
        EXPECT_EQ(BuildUnzipCmd(szCmd, &on, "C:\\DL", "D:\\W", "A.ZIP", pass), CMD_PASSBLANK) << '"' << pass << '"';
        EXPECT_STREQ(szCmd, "");
    }
    const config off = {0, 0, 0, 0};
    char szCmd[BUFSIZE];
    EXPECT_EQ(BuildUnzipCmd(szCmd, &off, "C:\\DL", "D:\\W", "A.ZIP", "two words"), CMD_OK);
    EXPECT_STREQ(szCmd, "pkunzip C:\\DL\\A.ZIP D:\\W");
}

TEST(UnzipCmdPassword, NoPasswordLeavesNothingToHide) {
    const config cfg = {0, 0, 0, 1};
    char szCmd[BUFSIZE];
    ASSERT_EQ(BuildUnzipCmd(szCmd, &cfg, "C:\\DL", "D:\\W", "A.ZIP", ""), CMD_OK);
    EXPECT_EQ(iCmdPassword, -1);
}

}  // namespace
