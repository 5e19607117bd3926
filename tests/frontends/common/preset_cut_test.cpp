// The archive name preset's cut of an item text: up to the first tab, at most 12 characters, then
// upper case in the platform's character set.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "preset.h"
#include "shown.h"

namespace {

using tzfe::Shown;

struct CutCase {
    const char* item;
    const char* expected;
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << "\"" << Shown(c.item) << "\"";
}

const CutCase kCases[] = {
    {"files.zip\t12345\t01-02-91", "FILES.ZIP"},
    {"A.ZIP\t", "A.ZIP"},
    {"DOCUMENTS123.ZIP", "DOCUMENTS123"},
    {"LONGARCHIVE1.LZH", "LONGARCHIVE1"},
    {"game.lzh\t2048\t12:00", "GAME.LZH"},
    {"short", "SHORT"},
    {"abcdefghijk\tx", "ABCDEFGHIJK"},    // a tab at position 11
    {"ABCDEFGHIJKL\tx", "ABCDEFGHIJKL"},  // a tab at position 12: the length cut comes first
    {"\tcolumns", ""},                    // a tab at position 0
    {"", ""},
    {"r\xe9sum\xe9.zip", "R\xc9SUM\xc9.ZIP"},  // accented letters in the old Windows character set
};

class PresetCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(PresetCut, CutsAtTheFirstTabOrTwelveCharactersAndUpperCases) {
    // A buffer of exactly the item's size: the cut may not touch a byte behind it.
    std::string item = GetParam().item;
    std::vector<char> buf(item.begin(), item.end());
    buf.push_back(0);
    CutArchiveName(buf.data());
    EXPECT_STREQ(buf.data(), GetParam().expected) << "item: " << item;
}

INSTANTIATE_TEST_SUITE_P(Items, PresetCut, ::testing::ValuesIn(kCases));

TEST(PresetCutLong, ItemOfOneHundredTwentySevenCharactersGivesItsFirstTwelve) {
    std::string item = "verylongname" + std::string(115, 'x');
    ASSERT_EQ(item.size(), 127u);
    std::vector<char> buf(item.begin(), item.end());
    buf.push_back(0);
    CutArchiveName(buf.data());
    EXPECT_STREQ(buf.data(), "VERYLONGNAME");
}

}  // namespace
