#include "dos/cp1252.h"

#include <gtest/gtest.h>

namespace {

using namespace tz::dos;

TEST(Cp1252, Utf8ToTheSetAndBack) {
    struct Case {
        std::string utf8;
        std::string ansi;
    };
    const Case cases[] = {
        {"README.TXT", "README.TXT"},
        {"\xC3\x84RGER.TXT", "\xC4RGER.TXT"},  // ÄRGER.TXT
        {"\xE2\x82\xAC"
         "5",
         "\x80"
         "5"},                                     // €5
        {"\xC5\xA0\xC5\xBE", "\x8A\x9E"},          // Šž
        {"\xC3\xBF\xC5\xB8", "\xFF\x9F"},          // ÿŸ
        {"caf\xC3\xA9 \xC2\xB5", "caf\xE9 \xB5"},  // café µ
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8To1252(c.utf8), c.ansi) << c.utf8;
        EXPECT_EQ(cp1252ToUtf8(c.ansi), c.utf8) << c.utf8;
    }
}

TEST(Cp1252, CharactersWithoutPlaceAreRefused) {
    EXPECT_EQ(utf8To1252("\xE6\x97\xA5\xE6\x9C\xAC.txt"), std::nullopt);  // 日本.txt
    EXPECT_EQ(utf8To1252("\xC2\x81"), std::nullopt);                      // U+0081 has no place
    EXPECT_EQ(utf8To1252("\xF0\x9F\x98\x80"), std::nullopt);              // an emoji
    EXPECT_EQ(utf8To1252Lossy("\xE6\x97\xA5\xE6\x9C\xAC.txt"), "??.txt");
}

TEST(Cp1252, MalformedUtf8IsRefused) {
    for (const char* bad : {"\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xFF",
                            "a\x80"
                            "b",
                            "\xF4\x90\x80\x80"}) {
        EXPECT_EQ(utf8To1252(bad), std::nullopt) << testing::PrintToString(std::string(bad));
    }
    EXPECT_EQ(utf8To1252Lossy("a\xC3"), "a?");
}

TEST(Cp1252, UnassignedBytes) {
    for (char c : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'}) {
        EXPECT_EQ(codePointOf1252(c), std::nullopt);
        EXPECT_EQ(cp1252ToUtf8(std::string(1, c)), std::nullopt);
    }
    EXPECT_EQ(cp1252ToUtf8Lossy("a\x81"), "a\xEF\xBF\xBD");
}

TEST(Cp1252, EveryAssignedByteRoundTrips) {
    for (int b = 1; b < 256; ++b) {
        const char c = static_cast<char>(b);
        auto cp = codePointOf1252(c);
        if (!cp)
            continue;
        EXPECT_EQ(byteFor1252(*cp), c) << "byte " << b;
    }
}

TEST(Cp1252, CaseBlindEquality) {
    EXPECT_TRUE(equalsNoCase1252("\xE4rger.txt", "\xC4RGER.TXT"));
    // Upper-casing maps one byte to one byte, so the sharp s does not become "SS".
    EXPECT_FALSE(equalsNoCase1252("\xDF", "SS"));
    EXPECT_EQ(toUpper1252("my \xFF"), "MY \x9F");
}

}  // namespace
