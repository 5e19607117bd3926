#include "dos/alias_pins.h"

#include <gtest/gtest.h>

namespace {

using namespace tz::dos;

std::string shown(const std::vector<PinnedDirectory>& dirs) {
    std::string out;
    for (const auto& dir : dirs) {
        out += "[" + dir.path + " " + std::to_string(dir.device) + ":" + std::to_string(dir.inode) + "]";
        for (const auto& pin : dir.pins) out += " " + pin.dosName + "=" + pin.hostName;
        out += "\n";
    }
    return out;
}

TEST(AliasPins, WrittenAndReadBack) {
    const std::vector<PinnedDirectory> dirs = {
        {"/home/me/work", 2049, 131, {{"MYDOCU~1.ZIP", "My Documents.zip"}, {"100%~1.TXT", "100% sure.txt"}}},
        {"/tmp/odd\nname dir",
         1,
         18446744073709551615u,
         {{"LINE~1", "line\nbreak\t\x7F%"}, {"\xC4RGER~1", "\xC3\x84rger x"}}},
        {"/", 5, 2, {}},
    };
    const std::string text = formatAliasPins(dirs);
    EXPECT_EQ(text.rfind("tazle-aliases 1\nD 2049 131 /home/me/work\nP MYDOCU~1.ZIP My%20Documents.zip\n", 0), 0u)
        << text;
    EXPECT_NE(text.find("D 1 18446744073709551615 /tmp/odd%0Aname%20dir\n"), std::string::npos) << text;
    EXPECT_NE(text.find("P LINE~1 line%0Abreak%09%7F%25\n"), std::string::npos) << text;
    EXPECT_EQ(shown(parseAliasPins(text)), shown(dirs));
}

// Outside input: what does not hold to the rules is left out, line by line.
TEST(AliasPins, WhatDoesNotHoldIsLeftOut) {
    struct Case {
        const char* what;
        std::string text;
        std::string expected;
    };
    const std::string head = "tazle-aliases 1\n";
    const Case cases[] = {
        {"no first line", "D 1 2 /x\nP X~1 y\n", ""},
        {"another version", "tazle-aliases 2\nD 1 2 /x\nP X~1 y\n", ""},
        {"empty", "", ""},
        {"a pin before any directory", head + "P X~1 y\nD 1 2 /x\n", "[/x 1:2]\n"},
        {"a relative directory", head + "D 1 2 x\nP X~1 y\n", ""},
        {"a directory not normal", head + "D 1 2 /a/../x\nP X~1 y\nD 1 2 /a/\nP X~1 y\n", ""},
        {"a directory given again", head + "D 1 2 /x\nP X~1 y\nD 1 3 /x\nP X~2 z\n", "[/x 1:2] X~1=y\n"},
        {"a malformed directory leaves its pins out", head + "D 1 2 /x\nD 1 /y\nP X~1 y\n", "[/x 1:2]\n"},
        {"numbers", head + "D -1 2 /x\nD 1 2x /y\nD 1 18446744073709551616 /z\nD 1 2 /ok\n", "[/ok 1:2]\n"},
        {"host names that are no single name",
         head + "D 1 2 /x\nP A~1 ..\nP A~2 .\nP A~3 a/b\nP A~4 \nP A~5 %2F\nP A~6 a%00b\nP A~7 ok\n",
         "[/x 1:2] A~7=ok\n"},
        {"a host name too long",
         head + "D 1 2 /x\nP A~1 " + std::string(256, 'a') + "\nP A~2 " + std::string(255, 'a') + "\n",
         "[/x 1:2] A~2=" + std::string(255, 'a') + "\n"},
        {"bad escapes and raw blanks", head + "D 1 2 /x\nP A~1 a%2\nP A~2 a%zzb\nP A~3 a b\nP A~4 a\tb\nP A~5 a%20b\n",
         "[/x 1:2] A~5=a b\n"},
        {"invalid DOS names", head + "D 1 2 /x\nP LONGNAME~1 a\nP A.B.C b\nP  c\nP A~1.TEXT d\nP OK~1 e\n",
         "[/x 1:2] OK~1=e\n"},
        {"a host name or a DOS name twice", head + "D 1 2 /x\nP A~1 a\nP A~2 a\nP a~1 b\nP A~3 b\n",
         "[/x 1:2] A~1=a A~3=b\n"},
        {"unknown lines and a missing last line break", head + "X what\nD 1 2 /x\n\nP A~1 a\r\nP A~2 b",
         "[/x 1:2] A~2=b\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(shown(parseAliasPins(c.text)), c.expected) << c.what;
}

TEST(AliasPins, ReadingStopsAtItsBounds) {
    std::string text = "tazle-aliases 1\nD 1 2 /x\n";
    text += "P A~1 " + std::string(kMaxAliasPinsLine, 'a') + "\n";  // a line too long
    for (std::size_t i = 0; i < kMaxAliasPins + 10; ++i)
        text += "P A~" + std::to_string(i + 1) + " n" + std::to_string(i) + "\n";
    const auto dirs = parseAliasPins(text);
    ASSERT_EQ(dirs.size(), 1u);
    EXPECT_EQ(dirs[0].pins.size(), kMaxAliasPins);
    EXPECT_EQ(dirs[0].pins.front().hostName, "n0");
}

}  // namespace
