#include "tzwin.h"

#include "kernel/ansi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(Strings, CopyAppendLength) {
    char buffer[32] = "junk";
    EXPECT_EQ(lstrcpy(buffer, "C:\\APPS"), buffer);
    EXPECT_STREQ(buffer, "C:\\APPS");
    EXPECT_EQ(lstrcat(buffer, "\\tzlpkz.cfg"), buffer);
    EXPECT_STREQ(buffer, "C:\\APPS\\tzlpkz.cfg");
    // "C:\APPS" has 7 characters and "\tzlpkz.cfg" has 11, which makes 18 without the terminator.
    EXPECT_EQ(lstrlen(buffer), 18);
    EXPECT_EQ(lstrlen(""), 0);
}

// A null argument makes copy and append return null and leave the target as it was. For length and
// comparison, null counts as an empty string.
TEST(Strings, NullPointersWriteNothing) {
    char buffer[8] = "abc";
    EXPECT_EQ(lstrcpy(nullptr, "x"), nullptr);
    EXPECT_EQ(lstrcpy(buffer, nullptr), nullptr);
    EXPECT_EQ(lstrcat(buffer, nullptr), nullptr);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(lstrlen(nullptr), 0);
    EXPECT_EQ(lstrcmpi(nullptr, ""), 0);
}

TEST(Strings, CompareWithoutCase) {
    EXPECT_EQ(lstrcmpi("ReadMe.TXT", "readme.txt"), 0);
    EXPECT_LT(lstrcmpi("abc", "ABD"), 0);
    EXPECT_GT(lstrcmpi("abd", "ABC"), 0);
    EXPECT_LT(lstrcmpi("ab", "ABC"), 0);
    EXPECT_EQ(lstrcmpi("\xE4rger", "\xC4RGER"), 0);  // äRGER / ÄRGER
    EXPECT_LT(lstrcmpi("_x", "a"), 0);               // marks before letters
}

struct FormatCase {
    const char* format;
    std::string expected;
};

// Each case passes exactly one int, so "%ld" and "%lu" are also tested with 32-bit values.
class FormatOneInt : public ::testing::TestWithParam<std::pair<FormatCase, int>> {};

TEST_P(FormatOneInt, Formats) {
    const auto& [c, value] = GetParam();
    char buffer[64];
    const int n = wsprintf(buffer, c.format, value);
    EXPECT_EQ(std::string(buffer), c.expected) << c.format;
    // The result counts the characters written, without the terminator.
    EXPECT_EQ(n, static_cast<int>(c.expected.size()));
}

// Width counts the sign: "%05d" of -42 gives "-0042", five characters with the zeros after the
// minus. The h forms keep the low 16 bits, so 65535 prints as -1 with "%hd", and -1 as 65535 with
// "%hu".
INSTANTIATE_TEST_SUITE_P(
    Forms, FormatOneInt,
    ::testing::Values(std::pair{FormatCase{"%d", "-42"}, -42}, std::pair{FormatCase{"%i", "42"}, 42},
                      std::pair{FormatCase{"%u", "65535"}, 65535}, std::pair{FormatCase{"%5d|", "   42|"}, 42},
                      std::pair{FormatCase{"%-5d|", "42   |"}, 42}, std::pair{FormatCase{"%05d", "-0042"}, -42},
                      std::pair{FormatCase{"%x", "ff"}, 255}, std::pair{FormatCase{"%X", "FF"}, 255},
                      std::pair{FormatCase{"%#x", "0x1a"}, 26}, std::pair{FormatCase{"%04X", "001A"}, 26},
                      std::pair{FormatCase{"%.3d", "007"}, 7}, std::pair{FormatCase{"%ld", "-2147483648"}, INT32_MIN},
                      std::pair{FormatCase{"%lu", "4294967295"}, -1}, std::pair{FormatCase{"%hd", "-1"}, 65535},
                      std::pair{FormatCase{"%hu", "65535"}, -1}, std::pair{FormatCase{"%c", "A"}, 'A'},
                      std::pair{FormatCase{"[%3c]", "[  A]"}, 'A'}, std::pair{FormatCase{"%d%%", "50%"}, 50}));

// A precision cuts a string, so "%.2s" of "efgh" is "ef". A null string prints as "(null)", a lone
// percent sign at the end vanishes, and an unknown letter stands for itself.
TEST(Strings, FormatsTextsAndMixtures) {
    char buffer[128];
    wsprintf(buffer, "Could NOT run file %s", "pkzip -a X.ZIP *.*");
    EXPECT_STREQ(buffer, "Could NOT run file pkzip -a X.ZIP *.*");
    wsprintf(buffer, "[%-6s][%6s][%.2s]", "ab", "cd", "efgh");
    EXPECT_STREQ(buffer, "[ab    ][    cd][ef]");
    wsprintf(buffer, "%s=%d,%u,%c", "k", -1, 7u, 'z');
    EXPECT_STREQ(buffer, "k=-1,7,z");
    wsprintf(buffer, "%s", static_cast<const char*>(nullptr));
    EXPECT_STREQ(buffer, "(null)");
    wsprintf(buffer, "end%");
    EXPECT_STREQ(buffer, "end");
    wsprintf(buffer, "%q");
    EXPECT_STREQ(buffer, "q");
}

// The full text has 19 + 200 characters, so each size here cuts it and the result is size - 1.
// Sizes 19 and 20 lie around the end of the literal part: 19 loses its last blank, 20 keeps it but
// has no room for an 'x'. Size 1 leaves just the terminator.
TEST(Strings, BoundedFormatNeverWritesPastSize) {
    const std::string longText(200, 'x');
    for (int size : {1, 2, 5, 19, 20, 128}) {
        // Eight bytes beyond the size act as guards and must still be '#' afterwards.
        std::vector<char> buffer(static_cast<std::size_t>(size) + 8, '#');
        const int n = wsnprintf(buffer.data(), size, "Could NOT run file %s", longText.c_str());
        const std::string full = "Could NOT run file " + longText;
        EXPECT_EQ(n, size - 1) << "size " << size;
        EXPECT_EQ(std::string(buffer.data()), full.substr(0, static_cast<std::size_t>(size - 1)));
        for (std::size_t i = static_cast<std::size_t>(size); i < buffer.size(); ++i) {
            EXPECT_EQ(buffer[i], '#') << "size " << size << " byte " << i;
        }
    }
}

TEST(Strings, BoundedFormatFitsExactly) {
    char buffer[6] = "#####";
    EXPECT_EQ(wsnprintf(buffer, 6, "%d", 12345), 5);
    EXPECT_STREQ(buffer, "12345");
    // With size 0 not even a terminator is written, so the old text stays; a null buffer also
    // gives 0.
    char untouched[4] = "abc";
    EXPECT_EQ(wsnprintf(untouched, 0, "%d", 1), 0);
    EXPECT_STREQ(untouched, "abc");
    EXPECT_EQ(wsnprintf(nullptr, 10, "%d", 1), 0);
}

// The padding comes before the digit, so the 15 places are all blanks and the 1 is never reached.
TEST(Strings, HugeWidthStaysInsideTheBound) {
    char buffer[16];
    EXPECT_EQ(wsnprintf(buffer, sizeof buffer, "%99999999d", 1), 15);
    EXPECT_EQ(std::string(buffer), std::string(15, ' '));
}

// wsprintf gets no size and stops at 1023 characters plus the terminator, 1024 bytes in all. The
// larger buffer lets the byte after that be examined.
TEST(Strings, TrustingFormatStopsAtTheOldLimit) {
    std::vector<char> buffer(4096, '#');
    const std::string longText(3000, 'y');
    EXPECT_EQ(wsprintf(buffer.data(), "%s", longText.c_str()), 1023);
    EXPECT_EQ(buffer[1023], '\0');
    EXPECT_EQ(buffer[1024], '#');
}

struct CaseCase {
    unsigned char lower;
    unsigned char upper;
};

class AnsiCase : public ::testing::TestWithParam<CaseCase> {};

// The text starts in lower case, is raised and then lowered again, so each pair is tested in both
// directions.
TEST_P(AnsiCase, UpperAndLowerArePartners) {
    const auto [lower, upper] = GetParam();
    char text[2] = {static_cast<char>(lower), 0};
    AnsiUpper(text);
    EXPECT_EQ(static_cast<unsigned char>(text[0]), upper);
    AnsiLower(text);
    EXPECT_EQ(static_cast<unsigned char>(text[0]), lower);
}

// The distance between partners is not constant: 0x20 for 0xE4 and 0xC4, 0x10 for 0x9A and 0x8A,
// and 0x60 for 0xFF and 0x9F. One fixed offset cannot serve them all.
INSTANTIATE_TEST_SUITE_P(Pairs, AnsiCase,
                         ::testing::Values(CaseCase{'a', 'A'}, CaseCase{'z', 'Z'}, CaseCase{0xE4, 0xC4},
                                           CaseCase{0xE0, 0xC0}, CaseCase{0xFE, 0xDE}, CaseCase{0xFF, 0x9F},
                                           CaseCase{0x9A, 0x8A}, CaseCase{0x9C, 0x8C}, CaseCase{0x9E, 0x8E}));

TEST(Strings, CharactersWithoutPartnerStay) {
    // ß, µ, ÷, ×, digits and marks
    for (unsigned char c :
         {0xDFu, 0xB5u, 0xF7u, 0xD7u, static_cast<unsigned>('1'), static_cast<unsigned>('_'), 0x83u, 0xAAu}) {
        char text[2] = {static_cast<char>(c), 0};
        AnsiUpper(text);
        EXPECT_EQ(static_cast<unsigned char>(text[0]), c);
        AnsiLower(text);
        EXPECT_EQ(static_cast<unsigned char>(text[0]), c);
    }
}

TEST(Strings, UpperCasesTextInPlaceAndReturnsIt) {
    char text[] = "c:\\apps\\\xE4rger.txt";
    EXPECT_EQ(AnsiUpper(text), text);
    EXPECT_STREQ(text, "C:\\APPS\\\xC4RGER.TXT");
    EXPECT_EQ(AnsiLower(text), text);
    EXPECT_STREQ(text, "c:\\apps\\\xE4rger.txt");
}

// A character may be passed as the pointer's own value, and the result comes back the same way,
// not as an address to read.
TEST(Strings, SingleCharacterInPlaceOfPointer) {
    auto asChar = [](LPSTR p) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p)); };
    EXPECT_EQ(asChar(AnsiUpper(reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>('q')))), static_cast<unsigned>('Q'));
    EXPECT_EQ(asChar(AnsiLower(reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>(0xC4)))), 0xE4u);
    EXPECT_EQ(AnsiUpper(nullptr), nullptr);
}

TEST(Ansi, CompareAndPrefixForListBoxes) {
    EXPECT_EQ(tz::compareNoCase("Alpha", "alpha"), 0);
    EXPECT_LT(tz::compareNoCase("alpha", "Beta"), 0);
    EXPECT_GT(tz::compareNoCase("\xC4rger", "Zebra"), 0);  // bytes above the letters sort after
    EXPECT_TRUE(tz::startsWithNoCase("README.TXT", "read"));
    EXPECT_TRUE(tz::startsWithNoCase("x", ""));
    EXPECT_FALSE(tz::startsWithNoCase("re", "read"));
    EXPECT_TRUE(tz::equalsNoCase("\x9A", "\x8A"));  // š / Š
}

}  // namespace
