// The host's settings file as it is saved: every entry it read comes back whole when the saved
// file is read again, whatever its command holds (found by the fuzz target host_settings).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "host/settings.h"

namespace {

struct Case {
    const char* line;      // an entry as a person may write it
    const char* command;   // the command it holds
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.line;
}

class SavedSettings : public ::testing::TestWithParam<Case> {};

TEST_P(SavedSettings, ReadAgainGivesTheSameCommand)
{
    std::string error;
    auto read = tz::host::HostSettings::parse(std::string(GetParam().line) + "\n", &error);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(read->rows[0][0].command, GetParam().command);

    const std::string saved = read->format();
    auto again = tz::host::HostSettings::parse(saved, &error);
    ASSERT_TRUE(again) << error << "\n" << saved;
    EXPECT_EQ(again->rows[0][0].command, GetParam().command) << saved;
    EXPECT_EQ(again->rows[0][0].label, read->rows[0][0].label) << saved;
    EXPECT_EQ(again->format(), saved);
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
TEST(SavedSettingsFile, KeepsACommandThatStartsWithAHash)
{
    std::string error;
    auto s = tz::host::HostSettings::parse("entry 1 2 1 116 4 \"Notes\" \"#notes\" now\n", &error);
    ASSERT_TRUE(s) << error;
    auto file = std::filesystem::temp_directory_path() / ("tzfault-settings-" + std::to_string(::getpid()) + ".ini");
    ASSERT_TRUE(tz::host::saveSettings(file, *s, &error)) << error;
    auto loaded = tz::host::loadSettings(file, &error);
    std::filesystem::remove(file);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->rows[1][2].command, "#notes now");
    EXPECT_EQ(loaded->rows[1][2].key, 116);
    EXPECT_EQ(loaded->rows[1][2].flags, 4);
}

// An entry that holds only modifier flags is saved too (found by the fuzz target host_settings).
TEST(SavedSettingsFile, KeepsAnEntryThatHoldsOnlyItsFlags)
{
    std::string error;
    auto s = tz::host::HostSettings::parse("entry 2 5 0 0 6 \"\"\n", &error);
    ASSERT_TRUE(s) << error;
    auto again = tz::host::HostSettings::parse(s->format(), &error);
    ASSERT_TRUE(again) << error;
    ASSERT_EQ(again->rows.size(), 3u);
    EXPECT_EQ(again->rows[2][5].flags, 6);
}

// A number with a zero byte in it is no number: the line is refused, not read as 0.
TEST(SettingsFileNumbers, AZeroByteInsideANumberIsRefused)
{
    std::string error;
    std::string line = "entry 0 0 1 65 0 \"L\" X\n";
    line[10] = '\0';   // the in-use flag "1" becomes a zero byte
    EXPECT_FALSE(tz::host::HostSettings::parse(line, &error));
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
}

}  // namespace
