#include "dos/dos_names.h"

#include <gtest/gtest.h>

namespace {

using namespace tz::dos;

TEST(DosNameRule, ValidAndInvalidNames) {
    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {
        {"README.TXT", true},    {"readme.txt", true},   {"A", true},           {"ABCDEFGH.XYZ", true},
        {"PKZ204G.EXE", true},   {"~$#!.(){", true},     {"\xC4RGER.TXT", true}, {"MYDOCU~1", true},
        {"ABCDEFGHI", false},    {"A.ABCD", false},      {"A.", false},         {".A", false},
        {"", false},             {".", false},           {"..", false},         {"A B", false},
        {"A.B.C", false},        {"A+B", false},         {"A,B", false},        {"A;B", false},
        {"A=B", false},          {"A[B]", false},        {"A*", false},         {"A?", false},
        {"A\"B", false},         {"A<B>", false},        {"A|B", false},        {"A\\B", false},
        {"A/B", false},          {"A:B", false},         {"A\x01", false},      {"A\x7F", false},
        {"A\xA0" "B", false},    {"A\x81", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isValidDosName(c.name), c.valid) << testing::PrintToString(std::string(c.name));
}

}  // namespace
