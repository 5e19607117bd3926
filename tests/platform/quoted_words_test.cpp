/*
 * Runs tz::splitQuotedWords over two tables, one of lines that split into expected words and one
 * of lines that are refused. The result tests false on a refusal, and the reason arrives through
 * the string pointer, which the tests compare word for word.
 */
#include "tzwords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

struct SplitCase {
    const char* line;
    // An empty list means the line was accepted and held no words, which differs from a refusal.
    Words words;
};

TEST(QuotedWords, LinesSplitAtBlanksWithQuotedWordsWhole) {
    const SplitCase cases[] = {
        {"", {}},
        {"   \t\r", {}},
        {"# only a comment", {}},
        {"entry 0 1", {"entry", "0", "1"}},
        {"a\tb  c\r", {"a", "b", "c"}},
        {"set 130 \"two words\"", {"set", "130", "two words"}},
        {"\"\" x", {"", "x"}},
        {"\"a \\\"b\\\" \\\\ c\"", {"a \"b\" \\ c"}},
        {"\"back\\slash\"", {"back\\slash"}},
        {"word # the rest", {"word"}},
        {"\"#kept\" # not kept", {"#kept"}},
        {"a#b", {"a#b"}},
    };
    for (const auto& c : cases) {
        std::string error;
        auto words = tz::splitQuotedWords(c.line, &error);
        ASSERT_TRUE(words) << c.line << ": " << error;
        EXPECT_EQ(*words, c.words) << c.line;
    }
}

TEST(QuotedWords, AnOpenOrMisplacedQuoteIsRefusedWithItsReason) {
    const std::pair<const char*, const char*> cases[] = {
        {"type \"open", "a quoted word is not closed"},
        {"\"closed\"then", "a quoted word runs into other text"},
        {"in\"side", "a quote inside a word"},
    };
    for (const auto& [line, reason] : cases) {
        std::string error;
        EXPECT_FALSE(tz::splitQuotedWords(line, &error)) << line;
        EXPECT_EQ(error, reason) << line;
    }
}

}  // namespace
