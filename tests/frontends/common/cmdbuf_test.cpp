// Bounded building of texts and commands: nothing is cut and nothing is written past a buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame.h"
#include "guarded_cmd.h"

namespace {

using Guarded = tzfe::GuardedCmd;

TEST(TextAppend, AppendsWhatFitsWhole) {
    char buf[8] = "abc";
    EXPECT_TRUE(TextAppend(buf, sizeof buf, "defg"));  // 7 characters and the zero: exactly full
    EXPECT_STREQ(buf, "abcdefg");
    EXPECT_FALSE(TextAppend(buf, sizeof buf, "h"));
    EXPECT_STREQ(buf, "abcdefg");
    EXPECT_TRUE(TextAppend(buf, sizeof buf, ""));
}

TEST(TextAppend, RefusesAWholePieceThatWouldNotFit) {
    char buf[8] = "abc";
    EXPECT_FALSE(TextAppend(buf, sizeof buf, "defgh"));
    EXPECT_STREQ(buf, "abc");  // left as it was, not cut
}

TEST(CmdAppend, FillsTo127CharactersAndNoFurther) {
    Guarded cmd;
    CmdStart(cmd.text(), "pkzip ");
    std::string rest(BUFSIZE - 1 - 6, 'x');
    EXPECT_TRUE(CmdAppend(cmd.text(), rest.c_str()));
    EXPECT_FALSE(CmdOverflow());
    EXPECT_EQ(std::strlen(cmd.text()), 127u);
    EXPECT_FALSE(CmdAppend(cmd.text(), " "));
    EXPECT_TRUE(CmdOverflow());
    EXPECT_EQ(std::strlen(cmd.text()), 127u);
    EXPECT_TRUE(cmd.GuardIntact());
}

TEST(CmdAppend, RemembersARefusalUntilTheNextStart) {
    Guarded cmd;
    CmdStart(cmd.text(), "lharc ");
    EXPECT_FALSE(CmdAppend(cmd.text(), std::string(200, 'y').c_str()));
    // A short piece after a refused one is refused too: no command with a hole in the middle.
    EXPECT_FALSE(CmdAppend(cmd.text(), "a "));
    EXPECT_STREQ(cmd.text(), "lharc ");
    EXPECT_TRUE(CmdOverflow());
    CmdStart(cmd.text(), "pkunzip ");
    EXPECT_FALSE(CmdOverflow());
    EXPECT_TRUE(CmdAppend(cmd.text(), "a "));
    EXPECT_STREQ(cmd.text(), "pkunzip a ");
}

TEST(CmdAppend, StartItselfIsBounded) {
    Guarded cmd;
    CmdStart(cmd.text(), std::string(300, 'z').c_str());
    EXPECT_TRUE(CmdOverflow());
    EXPECT_STREQ(cmd.text(), "");
    EXPECT_TRUE(cmd.GuardIntact());
}

TEST(CmdAppendPassword, RemembersWhereThePasswordStands) {
    Guarded cmd;
    CmdStart(cmd.text(), "pkzip -a -s");
    EXPECT_EQ(iCmdPassword, -1);
    EXPECT_TRUE(CmdAppendPassword(cmd.text(), "abcde"));
    CmdAppend(cmd.text(), " D:\\tmp ");
    EXPECT_EQ(iCmdPassword, 11);
    EXPECT_EQ(cbCmdPassword, 5);
    EXPECT_STREQ(cmd.text() + iCmdPassword + cbCmdPassword, " D:\\tmp ");
    CmdStart(cmd.text(), "pkzip ");  // the next command has no password
    EXPECT_EQ(iCmdPassword, -1);
    EXPECT_EQ(cbCmdPassword, 0);
}

TEST(CmdAppendPassword, APasswordThatDoesNotFitIsNotRemembered) {
    Guarded cmd;
    CmdStart(cmd.text(), std::string(120, 'p').c_str());
    EXPECT_FALSE(CmdAppendPassword(cmd.text(), "secret99"));
    EXPECT_EQ(iCmdPassword, -1);
    EXPECT_TRUE(CmdOverflow());
}

struct DirCase {
    const char* start;
    const char* dir;
    const char* expected;
};

class CmdAppendDirTable : public ::testing::TestWithParam<DirCase> {};

TEST_P(CmdAppendDirTable, AddsABackslashOnlyWhereNoneEndsTheDirectory) {
    Guarded cmd;
    CmdStart(cmd.text(), GetParam().start);
    EXPECT_TRUE(CmdAppendDir(cmd.text(), GetParam().dir));
    EXPECT_STREQ(cmd.text(), GetParam().expected) << "directory \"" << GetParam().dir << "\"";
    EXPECT_FALSE(CmdOverflow());
}

// The root "D:\" already ends in a backslash and gets no second one. An empty directory adds
// nothing, as a lone backslash would name the root instead.
INSTANTIATE_TEST_SUITE_P(Table, CmdAppendDirTable,
                         ::testing::Values(DirCase{"lharc a ", "D:\\ARC", "lharc a D:\\ARC\\"},
                                           DirCase{"lharc a ", "D:\\", "lharc a D:\\"},
                                           DirCase{"lharc a ", "D:\\ARC\\", "lharc a D:\\ARC\\"},
                                           DirCase{"lharc a ", "ARC", "lharc a ARC\\"},
                                           DirCase{"lharc a ", "", "lharc a "}));

TEST(CmdAppendDir, ABackslashThatWouldNotFitIsRefusedLikeAnyPiece) {
    Guarded cmd;
    std::string dir = "C:\\" + std::string(BUFSIZE - 1 - 6 - 3, 'd');  // fills the command to 127
    CmdStart(cmd.text(), "pkzip ");
    EXPECT_FALSE(CmdAppendDir(cmd.text(), dir.c_str()));
    EXPECT_TRUE(CmdOverflow());
    EXPECT_EQ(std::strlen(cmd.text()), 127u);
    EXPECT_TRUE(cmd.GuardIntact());
}

TEST(CmdAppendPasswordSwitch, WritesTheSwitchThePasswordAndABlankAndRemembersThePassword) {
    Guarded cmd;
    CmdStart(cmd.text(), "pkunzip -o ");
    EXPECT_TRUE(CmdAppendPasswordSwitch(cmd.text(), "abcde"));
    EXPECT_STREQ(cmd.text(), "pkunzip -o -sabcde ");
    EXPECT_EQ(iCmdPassword, 13);
    EXPECT_EQ(cbCmdPassword, 5);
}

TEST(CmdAppendPasswordSwitch, APasswordThatDoesNotFitLeavesNothingRemembered) {
    Guarded cmd;
    CmdStart(cmd.text(), std::string(122, 'p').c_str());
    EXPECT_FALSE(CmdAppendPasswordSwitch(cmd.text(), "secret"));
    EXPECT_EQ(iCmdPassword, -1);
    EXPECT_TRUE(CmdOverflow());
    EXPECT_TRUE(cmd.GuardIntact());
}

TEST(CmdFinish, GivesOkForACommandThatFitAndEmptiesOneThatDidNot) {
    Guarded cmd;
    CmdStart(cmd.text(), "lharc ");
    CmdAppend(cmd.text(), "a ");
    EXPECT_EQ(CmdFinish(cmd.text()), CMD_OK);
    EXPECT_STREQ(cmd.text(), "lharc a ");
    CmdAppend(cmd.text(), std::string(200, 'x').c_str());
    EXPECT_EQ(CmdFinish(cmd.text()), CMD_TOOLONG);
    EXPECT_STREQ(cmd.text(), "");
}

TEST(CmdRefuse, EmptiesTheCommandAndGivesTheRefusal) {
    char szCmd[BUFSIZE] = "pkunzip -d ";
    EXPECT_EQ(CmdRefuse(szCmd, CMD_NOSOURCE), CMD_NOSOURCE);
    EXPECT_STREQ(szCmd, "");
    std::strcpy(szCmd, "lharc a ");
    EXPECT_EQ(CmdRefuse(szCmd, CMD_NODEST), CMD_NODEST);
    EXPECT_STREQ(szCmd, "");
}

}  // namespace
