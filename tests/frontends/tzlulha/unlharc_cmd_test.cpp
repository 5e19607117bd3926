// The LHARC extract command, built from the settings, the paths and the archive name.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "guarded_cmd.h"
#include "tzlulha.h"

namespace {

using tzfe::GuardedCmd;

struct UnlharcCase {
    config cfg;  // dirs
    const char* src;
    const char* dst;
    const char* name;
    const char* expected;
};

void PrintTo(const UnlharcCase& c, std::ostream* os) {
    *os << "dirs " << c.cfg.ulh_dirs << " from \"" << c.src << "\" to \"" << c.dst << "\" name \"" << c.name << "\"";
}

const UnlharcCase kCases[] = {
    {{0}, "C:\\DL", "D:\\WORK", "GAME.LZH", "lharc e -x -p C:\\DL\\GAME.LZH D:\\WORK\\"},
    {{1}, "C:\\DL", "D:\\WORK", "GAME.LZH", "lharc e /r -x -p C:\\DL\\GAME.LZH D:\\WORK\\"},
    {{0}, "C:\\", "D:\\WORK", "TOOLS.LZH", "lharc e -x -p C:\\TOOLS.LZH D:\\WORK\\"},
    {{0}, "C:\\DL", "D:\\WORK", "tmp", "lharc e -x -p C:\\DL\\tmp D:\\WORK\\"},
    {{0}, "C:\\DL", "D:\\", "GAME.LZH", "lharc e -x -p C:\\DL\\GAME.LZH D:\\\\"},  // root: two backslashes
    {{0}, "C:\\DL", "D:\\WORK\\", "GAME.LZH", "lharc e -x -p C:\\DL\\GAME.LZH D:\\WORK\\\\"},
    {{2}, "C:\\DL", "D:\\WORK", "GAME.LZH", "lharc e /r -x -p C:\\DL\\GAME.LZH D:\\WORK\\"},
    {{-1}, "C:\\DL", "D:\\WORK", "GAME.LZH", "lharc e /r -x -p C:\\DL\\GAME.LZH D:\\WORK\\"},
    {{0}, "C:\\DL", "D:\\WORK", "", "lharc e -x -p C:\\DL\\ D:\\WORK\\"},
    {{0}, "C:\\DL", "D:\\WORK", "Game.Lzh", "lharc e -x -p C:\\DL\\Game.Lzh D:\\WORK\\"},
};

class UnlharcCmd : public ::testing::TestWithParam<UnlharcCase> {};

TEST_P(UnlharcCmd, BuildsTheCommandToTheByte) {
    const UnlharcCase& c = GetParam();
    char szCmd[BUFSIZE] = "garbage";
    EXPECT_EQ(BuildUnlharcCmd(szCmd, &c.cfg, c.src, c.dst, c.name), CMD_OK);
    EXPECT_EQ(std::string(szCmd), c.expected);
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, UnlharcCmd, ::testing::ValuesIn(kCases));

// "lharc e /r -x -p " + source + "\" + a 19-character name + " " + destination + "\":
// 39 + both paths.
TEST(UnlharcCmdLength, PathsOfEightyEightCharactersTogetherFit) {
    const config cfg = {1};
    std::string src = "C:\\" + std::string(41, 'S');  // 44
    std::string dst = "D:\\" + std::string(41, 'D');  // 44
    GuardedCmd buf;
    ASSERT_EQ(BuildUnlharcCmd(buf.szCmd, &cfg, src.c_str(), dst.c_str(), "ABCDEFGHIJKLMNOPQRS"), CMD_OK);
    EXPECT_EQ(std::strlen(buf.szCmd), 127u);
    EXPECT_EQ(std::string(buf.szCmd), "lharc e /r -x -p " + src + "\\ABCDEFGHIJKLMNOPQRS " + dst + "\\");
    EXPECT_TRUE(buf.GuardIntact());
}

TEST(UnlharcCmdLength, EightyNineCharactersAreRefused) {
    const config cfg = {1};
    std::string src = "C:\\" + std::string(41, 'S');
    std::string dst = "D:\\" + std::string(42, 'D');
    GuardedCmd buf;
    EXPECT_EQ(BuildUnlharcCmd(buf.szCmd, &cfg, src.c_str(), dst.c_str(), "ABCDEFGHIJKLMNOPQRS"), CMD_TOOLONG);
    EXPECT_STREQ(buf.szCmd, "");
    EXPECT_TRUE(buf.GuardIntact());
}

TEST(UnlharcCmdLength, LongestPathsAreRefused) {
    const config cfg = {1};
    std::string src = "C:\\" + std::string(124, 'S');
    std::string dst = "D:\\" + std::string(124, 'D');
    GuardedCmd buf;
    EXPECT_EQ(BuildUnlharcCmd(buf.szCmd, &cfg, src.c_str(), dst.c_str(), "GAME.LZH"), CMD_TOOLONG);
    EXPECT_STREQ(buf.szCmd, "");
    EXPECT_TRUE(buf.GuardIntact());
}

TEST(UnlharcCmdSource, EmptySourceIsRefused) {
    const config cfg = {0};
    char szCmd[BUFSIZE] = "garbage";
    EXPECT_EQ(BuildUnlharcCmd(szCmd, &cfg, "", "D:\\WORK", "GAME.LZH"), CMD_NOSOURCE);
    EXPECT_STREQ(szCmd, "");
}

}  // namespace
