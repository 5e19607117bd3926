// The viewer's lines of a file (text numbered, anything else in hex), its search, and a member's
// bytes taken out of an archive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crafted_archive.h"
#include "host/viewer.h"
#include "test_support.h"

namespace {

using tz::arc::test::Format;
using Lines = std::vector<std::string>;

TEST(ViewerLines, TextIsNumberedWithItsTabsSpreadAndItsControlsEscapedAnythingElseIsHex) {
    struct Case {
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"one\n\ttwo\r\nthree", {"     1  one", "     2          two", "     3  three"}},
        {"ab\tc\n", {"     1  ab      c"}},
        {"a line that clears x\x1b[2Jy\n", {"     1  a line that clears x^[[2Jy"}},
        {std::string("PK\x03\x04\0\x01zz", 8) + "0123456789ABCDEFG",
         {"00000000  50 4B 03 04 00 01 7A 7A  30 31 32 33 34 35 36 37  |PK....zz01234567|",
          "00000010  38 39 41 42 43 44 45 46  47                       |89ABCDEFG|"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(tz::host::viewLines(c.bytes), c.lines) << c.bytes;
    EXPECT_TRUE(tz::host::looksLikeText("plain\ntext\f\n"));
    EXPECT_FALSE(tz::host::looksLikeText(std::string("a\0b", 3)));
    EXPECT_FALSE(tz::host::looksLikeText("\x01\x02\x03\x04\x05 mostly controls"));
}

TEST(ViewerSearch, FindsTheNextLineThatHoldsTheTextWithoutRegardToCaseAndWrapsRound) {
    const Lines lines = {"     1  alpha", "     2  Beta", "     3  gamma beta"};
    EXPECT_EQ(tz::host::findLine(lines, 0, "BETA"), 1u);
    EXPECT_EQ(tz::host::findLine(lines, 2, "beta"), 2u);
    EXPECT_EQ(tz::host::findLine(lines, 3, "alpha"), 0u);
    EXPECT_EQ(tz::host::findLine(lines, 0, "delta"), std::nullopt);
    EXPECT_EQ(tz::host::findLine(lines, 0, ""), std::nullopt);
}

class MemberContentsTest : public ::testing::TestWithParam<Format> {};

TEST_P(MemberContentsTest, AMemberComesOutWholeAndADamagedOneSaysWhy) {
    tz::arc::test::TempDir temp;
    const auto file = temp / "a.arc";
    const std::string big = tz::arc::test::makeRandom(100000, 7);
    tz::arc::test::writeCrafted(GetParam(), file, {{"DIR/TEXT.TXT", "some text\n"}, {"BIG.BIN", big}}, temp.path());
    const auto kind = GetParam() == Format::Zip ? tz::host::ArchiveKind::Zip : tz::host::ArchiveKind::Lha;
    std::string why;
    EXPECT_EQ(tz::host::memberContents(tz::host::ArchiveFolder(file, kind), "DIR/TEXT.TXT", why), "some text\n") << why;
    EXPECT_TRUE(tz::host::memberContents(tz::host::ArchiveFolder(file, kind), "BIG.BIN", why) == big) << why;
    EXPECT_EQ(tz::host::memberContents(tz::host::ArchiveFolder(file, kind), "NONE.TXT", why), std::nullopt);
    EXPECT_EQ(why, "it is not in the archive");
    // A byte of the big member's data changed: its check fails.
    std::string bytes = tz::arc::test::readFile(file);
    const auto at = bytes.find(big.substr(5000, 32));
    ASSERT_NE(at, std::string::npos);
    bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
    tz::arc::test::writeFile(file, bytes);
    why.clear();
    EXPECT_EQ(tz::host::memberContents(tz::host::ArchiveFolder(file, kind), "BIG.BIN", why), std::nullopt);
    EXPECT_NE(why, "");
}

INSTANTIATE_TEST_SUITE_P(Formats, MemberContentsTest, ::testing::Values(Format::Zip, Format::Lha));

TEST(MemberContents, AScrambledMemberIsLeftToF5) {
    tz::arc::test::TempDir temp;
    tz::arc::test::writeFile(temp / "SECRET.TXT", "hidden");
    tz::arc::test::RunOptions options;
    options.directory = temp.path();
    ASSERT_EQ(tz::arc::test::runArchiver("pkzip", {"-sPw1", "S.ZIP", "SECRET.TXT"}, options).exitCode, 0);
    std::string why;
    EXPECT_EQ(tz::host::memberContents(tz::host::ArchiveFolder(temp / "S.ZIP", tz::host::ArchiveKind::Zip),
                                       "SECRET.TXT", why),
              std::nullopt);
    EXPECT_EQ(why, "it is scrambled (F5 takes it out with the password)");
}

}  // namespace
