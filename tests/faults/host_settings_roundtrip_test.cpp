// The host's settings file as it is saved: every entry it read comes back whole when the saved
// file is read again, whatever its command holds (found by the fuzz target host_settings).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "host/settings.h"
#include "platform/dos_temp_dir.h"

namespace {

struct Case {
    const char* line;     // an entry as a person may write it
    const char* command;  // the command it holds
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.line;
}

class SavedSettings : public ::testing::TestWithParam<Case> {};

TEST_P(SavedSettings, ReadAgainGivesTheSameCommand) {
    auto read = tz::host::HostSettings::parse(std::string(GetParam().line) + "\n");
    ASSERT_TRUE(read.problems.empty()) << read.problems[0].text();
    ASSERT_EQ(read.rows[0][0].command, GetParam().command);

    // Written anew, as when the entry changed.
    read.rows[0][0].key = 66;
    const std::string saved = read.format();
    auto again = tz::host::HostSettings::parse(saved);
    ASSERT_TRUE(again.problems.empty()) << again.problems[0].text() << "\n" << saved;
    EXPECT_EQ(again.rows[0][0].command, GetParam().command) << saved;
    EXPECT_EQ(again.rows[0][0].label, read.rows[0][0].label) << saved;
    EXPECT_EQ(again.rows[0][0].key, 66) << saved;
    EXPECT_EQ(again.format(), saved);
}

INSTANTIATE_TEST_SUITE_P(Commands, SavedSettings,
                         ::testing::Values(Case{R"(entry 0 0 1 65 0 "Zip" TZLPKZ)", "TZLPKZ"},
                                           Case{R"(entry 0 0 1 65 0 "Ed" edit notes.txt)", "edit notes.txt"},
                                           Case{R"(entry 0 0 1 65 0 "Hash" "#x" y)", "#x y"},
                                           Case{R"(entry 0 0 1 65 0 "Quote" "say\"hi")", "say\"hi"},
                                           Case{R"(entry 0 0 1 65 0 "Blanks" "a  b")", "a  b"},
                                           Case{R"(entry 0 0 1 65 0 "Lead" " a")", " a"},
                                           Case{R"(entry 0 0 1 65 0 "Slash" "c:\\dos\\x")", "c:\\dos\\x"}));

// Saved to a file and loaded from it, as the host does.
TEST(SavedSettingsFile, KeepsACommandThatStartsWithAHash) {
    std::string error;
    auto s = tz::host::HostSettings::parse("entry 1 2 1 116 4 \"Notes\" \"#notes\" now\n");
    ASSERT_TRUE(s.problems.empty());
    tz::test::TempDir dir;
    const auto file = dir.path() / "tazle.ini";
    ASSERT_TRUE(tz::host::saveSettings(file, s, &error)) << error;
    auto loaded = tz::host::loadSettings(file, &error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->rows[1][2].command, "#notes now");
    EXPECT_EQ(loaded->rows[1][2].key, 116);
    EXPECT_EQ(loaded->rows[1][2].flags, 4);
}

// An entry that holds only modifier flags is saved too (found by the fuzz target host_settings).
TEST(SavedSettingsFile, KeepsAnEntryThatHoldsOnlyItsFlags) {
    auto s = tz::host::HostSettings::parse("entry 2 5 0 0 6 \"\"\n");
    ASSERT_TRUE(s.problems.empty());
    s.rows[2][5].flags = 5;  // changed: written anew
    auto again = tz::host::HostSettings::parse(s.format());
    ASSERT_TRUE(again.problems.empty());
    ASSERT_EQ(again.rows.size(), 3u);
    EXPECT_EQ(again.rows[2][5].flags, 5);
}

// A number with a zero byte in it is no number: the line is not read as 0, and is kept.
TEST(SettingsFileNumbers, AZeroByteInsideANumberIsRefused) {
    std::string line = "entry 0 0 1 65 0 \"L\" X\n";
    line[10] = '\0';  // the in-use flag "1" becomes a zero byte
    auto s = tz::host::HostSettings::parse(line);
    ASSERT_EQ(s.problems.size(), 1u);
    EXPECT_EQ(s.problems[0].line, 1);
    EXPECT_TRUE(s.rows[0][0].blank());
    EXPECT_EQ(s.format(), line + "rows 1\n");
}

}  // namespace
