// The LHARC command, built from the settings, the destination path and the archive name.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "guarded_cmd.h"
#include "tzllha.h"

namespace {

using tzfe::GuardedCmd;

struct LharcCase {
    config cfg;  // recur, selfx, files
    const char* dst;
    const char* name;
    const char* expected;
};

void PrintTo(const LharcCase& c, std::ostream* os) {
    *os << "recur " << c.cfg.lha_recur << " selfx " << c.cfg.lha_selfx << " files " << c.cfg.lha_files << " to \""
        << c.dst << "\" name \"" << c.name << "\"";
}

const LharcCase kCases[] = {
    {{0, 0, 100}, "D:\\ARC", "tmp", "lharc a D:\\ARC\\tmp "},
    {{1, 0, 101}, "D:\\ARC", "BACKUP", "lharc f /r D:\\ARC\\BACKUP "},
    {{0, 1, 102}, "D:\\", "tmp", "lharc u D:\\tmp "},
    {{1, 1, 103}, "D:\\ARC", "old.lzh", "lharc m /r D:\\ARC\\old.lzh "},
    {{0, 0, 0}, "D:\\ARC", "tmp", "lharc D:\\ARC\\tmp "},
    {{0, 0, 100}, "D:\\ARC", "", "lharc a D:\\ARC\\ "},           // empty archive name
    {{2, 0, 100}, "D:\\ARC", "tmp", "lharc a /r D:\\ARC\\tmp "},  // any non-zero recursion
    {{-1, 0, 100}, "D:\\ARC", "tmp", "lharc a /r D:\\ARC\\tmp "},
    {{0, 0, 104}, "D:\\ARC", "tmp", "lharc D:\\ARC\\tmp "},  // outside the radio group
    {{0, 0, 99}, "D:\\ARC", "tmp", "lharc D:\\ARC\\tmp "},
    {{0, 0, 110}, "D:\\ARC", "tmp", "lharc D:\\ARC\\tmp "},
    {{0, 0, 100}, "D:\\ARC\\", "tmp", "lharc a D:\\ARC\\tmp "},  // no second backslash
    {{0, 0, 100}, "D:\\ARC", "My Name.lzh", "lharc a D:\\ARC\\My Name.lzh "},
};

class LharcCmd : public ::testing::TestWithParam<LharcCase> {};

TEST_P(LharcCmd, BuildsTheCommandToTheByte) {
    const LharcCase& c = GetParam();
    char szCmd[BUFSIZE] = "garbage";
    EXPECT_EQ(BuildLharcCmd(szCmd, &c.cfg, c.dst, c.name), CMD_OK);
    EXPECT_EQ(std::string(szCmd), c.expected);
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, LharcCmd, ::testing::ValuesIn(kCases));

TEST(LharcCmdSelfExtracting, TakesNoPartInTheCommand) {
    for (SHORT nFiles : {100, 101, 102, 103, 0}) {
        for (SHORT nRecur : {0, 1}) {
            config off = {nRecur, 0, nFiles};
            config on = {nRecur, 1, nFiles};
            char szOff[BUFSIZE], szOn[BUFSIZE];
            ASSERT_EQ(BuildLharcCmd(szOff, &off, "D:\\ARC", "tmp"), CMD_OK);
            ASSERT_EQ(BuildLharcCmd(szOn, &on, "D:\\ARC", "tmp"), CMD_OK);
            EXPECT_STREQ(szOn, szOff) << "files " << nFiles << " recur " << nRecur;
        }
    }
}

// "lharc a /r " + destination + "\" + a 19-character name + " ": 32 + the destination.
TEST(LharcCmdLength, DestinationOfNinetyFiveCharactersFits) {
    const config cfg = {1, 0, 100};
    std::string dst = "D:\\" + std::string(92, 'D');
    GuardedCmd buf;
    ASSERT_EQ(BuildLharcCmd(buf.szCmd, &cfg, dst.c_str(), "ABCDEFGHIJKLMNOPQRS"), CMD_OK);
    EXPECT_EQ(std::strlen(buf.szCmd), 127u);
    EXPECT_EQ(std::string(buf.szCmd), "lharc a /r " + dst + "\\ABCDEFGHIJKLMNOPQRS ");
    EXPECT_TRUE(buf.GuardIntact());
}

TEST(LharcCmdLength, DestinationOfNinetySixCharactersIsRefused) {
    const config cfg = {1, 0, 100};
    std::string dst = "D:\\" + std::string(93, 'D');
    GuardedCmd buf;
    EXPECT_EQ(BuildLharcCmd(buf.szCmd, &cfg, dst.c_str(), "ABCDEFGHIJKLMNOPQRS"), CMD_TOOLONG);
    EXPECT_STREQ(buf.szCmd, "");
    EXPECT_TRUE(buf.GuardIntact());
}

TEST(LharcCmdLength, OnlyTheTrailingBlankMissingIsRefusedToo) {
    // 127 characters without the final blank: the blank itself would not fit.
    const config cfg = {1, 0, 100};
    std::string dst = "D:\\" + std::string(92, 'D');
    GuardedCmd buf;
    EXPECT_EQ(BuildLharcCmd(buf.szCmd, &cfg, dst.c_str(), "ABCDEFGHIJKLMNOPQRST"), CMD_TOOLONG);
    EXPECT_STREQ(buf.szCmd, "");
    EXPECT_TRUE(buf.GuardIntact());
}

TEST(LharcCmdDestination, EmptyDestinationIsRefused) {
    const config cfg = {0, 0, 100};
    char szCmd[BUFSIZE] = "garbage";
    EXPECT_EQ(BuildLharcCmd(szCmd, &cfg, "", "tmp"), CMD_NODEST);
    EXPECT_STREQ(szCmd, "");
}

}  // namespace
