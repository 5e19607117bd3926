// Bounded building of texts and commands: nothing is cut and nothing is written past a buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame.h"

namespace {

// A buffer with guard bytes after its end, to show that nothing is written there.
struct Guarded {
    static constexpr int kGuard = 16;
    char bytes[BUFSIZE + kGuard];
    Guarded() { std::memset(bytes, '#', sizeof bytes); bytes[0] = 0; }
    LPSTR text() { return bytes; }
    bool guardIntact() const
    {
        for (int i = BUFSIZE; i < BUFSIZE + kGuard; i++)
            if (bytes[i] != '#')
                return false;
        return true;
    }
};

TEST(TextAppend, AppendsWhatFitsWhole)
{
    char buf[8] = "abc";
    EXPECT_TRUE(TextAppend(buf, sizeof buf, "defg"));   // 7 characters and the zero: exactly full
    EXPECT_STREQ(buf, "abcdefg");
    EXPECT_FALSE(TextAppend(buf, sizeof buf, "h"));
    EXPECT_STREQ(buf, "abcdefg");
    EXPECT_TRUE(TextAppend(buf, sizeof buf, ""));
}

TEST(TextAppend, RefusesAWholePieceThatWouldNotFit)
{
    char buf[8] = "abc";
    EXPECT_FALSE(TextAppend(buf, sizeof buf, "defgh"));
    EXPECT_STREQ(buf, "abc");   // left as it was, not cut
}

TEST(CmdAppend, FillsTo127CharactersAndNoFurther)
{
    Guarded cmd;
    CmdStart(cmd.text(), "pkzip ");
    std::string rest(BUFSIZE - 1 - 6, 'x');
    EXPECT_TRUE(CmdAppend(cmd.text(), rest.c_str()));
    EXPECT_FALSE(CmdOverflow());
    EXPECT_EQ(std::strlen(cmd.text()), 127u);
    EXPECT_FALSE(CmdAppend(cmd.text(), " "));
    EXPECT_TRUE(CmdOverflow());
    EXPECT_EQ(std::strlen(cmd.text()), 127u);
    EXPECT_TRUE(cmd.guardIntact());
}

TEST(CmdAppend, RemembersARefusalUntilTheNextStart)
{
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

TEST(CmdAppend, StartItselfIsBounded)
{
    Guarded cmd;
    CmdStart(cmd.text(), std::string(300, 'z').c_str());
    EXPECT_TRUE(CmdOverflow());
    EXPECT_STREQ(cmd.text(), "");
    EXPECT_TRUE(cmd.guardIntact());
}

TEST(CmdAppendPassword, RemembersWhereThePasswordStands)
{
    Guarded cmd;
    CmdStart(cmd.text(), "pkzip -a -s");
    EXPECT_EQ(iCmdPassword, -1);
    EXPECT_TRUE(CmdAppendPassword(cmd.text(), "abcde"));
    CmdAppend(cmd.text(), " D:\\tmp ");
    EXPECT_EQ(iCmdPassword, 11);
    EXPECT_EQ(cbCmdPassword, 5);
    EXPECT_STREQ(cmd.text() + iCmdPassword + cbCmdPassword, " D:\\tmp ");
    CmdStart(cmd.text(), "pkzip ");   // the next command has no password
    EXPECT_EQ(iCmdPassword, -1);
    EXPECT_EQ(cbCmdPassword, 0);
}

TEST(CmdAppendPassword, APasswordThatDoesNotFitIsNotRemembered)
{
    Guarded cmd;
    CmdStart(cmd.text(), std::string(120, 'p').c_str());
    EXPECT_FALSE(CmdAppendPassword(cmd.text(), "secret99"));
    EXPECT_EQ(iCmdPassword, -1);
    EXPECT_TRUE(CmdOverflow());
}

}  // namespace
