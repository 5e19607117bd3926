// The script reader over lines a person may get wrong: each is refused with the line and a
// reason, and nothing in the reading misbehaves (run in the sanitizer build, where an overflow
// stops the test; found by the fuzz target script).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "drivers/headless/key_names.h"
#include "drivers/headless/script.h"

namespace {

struct BadLine {
    const char* text;
    const char* reason;  // a part of the message
};

class BadScript : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadScript, IsRefusedAtItsLine) {
    std::istringstream in(std::string("wait\n") + GetParam().text + "\nscreen\n");
    tz::ScriptError error;
    auto script = tz::parseScript(in, &error);
    ASSERT_FALSE(script);
    EXPECT_EQ(error.line, 2);
    EXPECT_NE(error.message.find(GetParam().reason), std::string::npos) << error.message;
}

INSTANTIATE_TEST_SUITE_P(Lines, BadScript,
                         ::testing::Values(BadLine{"key F55555555555555555555555555555", "unknown key"},
                                           BadLine{"press f99999999999", "unknown key"},
                                           BadLine{"key ctrl+F17", "unknown key"},
                                           BadLine{"click 99999999999999999999", "no control id"},
                                           BadLine{"set 140 \"open", "not closed"}));

TEST(KeyNames, FunctionKeysStayInTheirRange) {
    EXPECT_EQ(tz::virtualKeyOf("F1"), VK_F1);
    EXPECT_EQ(tz::virtualKeyOf("f16"), VK_F1 + 15);
    EXPECT_EQ(tz::virtualKeyOf("F016"), VK_F1 + 15);
    EXPECT_FALSE(tz::virtualKeyOf("F0"));
    EXPECT_FALSE(tz::virtualKeyOf("F17"));
    EXPECT_FALSE(tz::virtualKeyOf("F4294967312"));  // 2^32 + 16: no wrap-around to F16
}

}  // namespace
