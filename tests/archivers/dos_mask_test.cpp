#include "common/dos_mask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tz::arc {
namespace {

TEST(DosMask, MatchesLikeDos) {
    struct Case {
        const char* mask;
        const char* name;
        bool matches;
    };
    const std::vector<Case> cases = {
        {"*.*", "LETTER.TXT", true},
        {"*.*", "README", true},  // no extension still matches *.*
        {"*.*", ".profile", true},
        {"*", "archive.tar.gz", true},
        {"*.TXT", "letter.txt", true},  // case-blind
        {"*.TXT", "letter.txt.bak", false},
        {"*.GZ", "archive.tar.gz", true},  // the extension follows the last dot
        {"*.TXT", "README", false},
        {"LETTER.TXT", "letter.TXT", true},
        {"LETTER.TXT", "LETTERS.TXT", false},
        {"LETTER", "LETTER.TXT", false},
        {"LET*", "LETTER.TXT", true},
        {"A?.TXT", "AB.TXT", true},
        {"A?.TXT", "A.TXT", true},  // a trailing ? may match nothing
        {"A?.TXT", "ABC.TXT", false},
        {"?B.TXT", "B.TXT", false},  // a leading ? needs a character
        {"A.*", "A", true},
        {"A.*", "AB", false},
        {"README.", "README", true},  // a final dot: no extension
        {"README.", "README.TXT", false},
        {"*.", "Makefile", true},
        {"*.", "main.c", false},
        {"M*E.C*", "MAKEFILE.CPP", true},
        {"\xC9T\xC9.TXT", "\xE9t\xE9.txt", true},  // accented letters of the old character set
        {"", "A", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchesDosMask(c.mask, c.name), c.matches) << "mask " << c.mask << " name " << c.name;
}

TEST(DosMask, WildcardsAreSeen) {
    EXPECT_TRUE(hasWildcards("*.TXT"));
    EXPECT_TRUE(hasWildcards("A?"));
    EXPECT_FALSE(hasWildcards("LETTER.TXT"));
}

}  // namespace
}  // namespace tz::arc
