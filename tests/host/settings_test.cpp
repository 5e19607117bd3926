// The host's settings file as a person keeps it: what tazle cannot read, and what it does not
// own (comments, blank lines, a comment after an entry), comes back as it stands from a save.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/settings.h"
#include "platform/dos_temp_dir.h"

namespace {

namespace fs = std::filesystem;
using tz::host::HostSettings;

// Parses settings text into rows of entries and a list of problems, formats it again and compares
// the result to the byte. KeptLine puts each BadLine between two good entries, so that a refused
// line is seen neither to disturb its neighbours nor to get lost. The SettingsLines tests change,
// blank, repeat and add entries on strings alone. SettingsFile goes through the disk with
// loadSettings and saveSettings, where the file's mode, the error texts and leftover files count
// as well.
struct BadLine {
    const char* text;
    const char* why;
};

class KeptLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(KeptLine, IsNamedWithItsLineAndWrittenBackAsItStands) {
    // The bad line is the third of four. No valid "rows" line stands in the text, so the second
    // row exists only because entry 1 2 asks for it.
    const std::string text = std::string("# mine\nentry 0 0 1 116 0 \"Zip\" TZLPKZ\n") + GetParam().text +
                             "\nentry 1 2 1 65 4 \"Edit\" edit notes.txt\n";
    auto s = HostSettings::parse(text);
    ASSERT_EQ(s.problems.size(), 1u);
    EXPECT_EQ(s.problems[0].text(), std::string("line 3: ") + GetParam().why);
    EXPECT_EQ(s.rows[0][0].key, 116) << "the lines around it are read";
    EXPECT_EQ(s.rows[1][2].command, "edit notes.txt");

    // One changed key makes format() write that entry anew, right below the bad line that has to
    // stay. The row count the text lacked appears before the first entry, as "rows 2".
    s.rows[1][2].key = 66;
    const std::string saved = s.format();
    EXPECT_EQ(saved, "# mine\nrows 2\nentry 0 0 1 116 0 \"Zip\" TZLPKZ\n" + std::string(GetParam().text) +
                         "\nentry 1 2 1 66 4 \"Edit\" edit notes.txt\n");
    EXPECT_EQ(HostSettings::parse(saved).problems.size(), 1u) << "still kept, still named";
}

INSTANTIATE_TEST_SUITE_P(
    Lines, KeptLine,
    ::testing::Values(BadLine{"hotkeys everywhere", "unknown line \"hotkeys\""},
                      BadLine{"entry 0 12 1 65 0 \"x\" Y", "an entry is ROW ENTRY INUSE KEY FLAGS \"LABEL\" COMMAND"},
                      BadLine{"entry 0 1 1 256 0 \"x\" Y", "an entry is ROW ENTRY INUSE KEY FLAGS \"LABEL\" COMMAND"},
                      BadLine{"entry 0 1 1 65 0", "an entry is ROW ENTRY INUSE KEY FLAGS \"LABEL\" COMMAND"},
                      BadLine{"rows 0", "rows must be 1 to 100"}, BadLine{"rows 101", "rows must be 1 to 100"},
                      BadLine{"rows 2 3", "rows must be 1 to 100"},
                      BadLine{"entry 0 1 1 65 0 \"open", "a quoted word is not closed"},
                      BadLine{"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
                              "unknown line \"xxxxxxxxxxxxxxxxxxxxxxxx...\""}));

TEST(SettingsLines, AFileReadAndSavedUnchangedIsTheSameFile) {
    const std::string text =
        "# my hot keys\n\nrows 3\n"
        "entry 0 0 1 116 0 \"Zip\" TZLPKZ   # F5, as ever\n"
        "  entry   2 11 0 0 0 \"\"\n"
        "entry 1 1 1 117 4 \"Tool\" \"#tool\" now\n";
    EXPECT_EQ(HostSettings::parse(text).format(), text);
}

TEST(SettingsLines, AChangedEntryIsWrittenInItsPlaceAndANewOneAtTheEnd) {
    auto s = HostSettings::parse("rows 2\nentry 0 0 1 116 0 \"Zip\" TZLPKZ  # F5\n# end\n");
    // Rebuilding the line from its fields drops its "# F5" and the double blank before it, while
    // "# end" stays. The new entry 1 7 has no line yet, so it goes below that comment.
    s.rows[0][0].flags = 4;
    s.rows[1][7] = {true, 118, 0, "New", "lharc x"};
    EXPECT_EQ(s.format(), "rows 2\nentry 0 0 1 116 4 \"Zip\" TZLPKZ\n# end\nentry 1 7 1 118 0 \"New\" lharc x\n");
    s.rows[1][7] = {};
    s.rows[0][0] = {};
    EXPECT_EQ(s.format(), "rows 2\n# end\n") << "an entry made blank has nothing to keep";
}

TEST(SettingsLines, TheLaterOfTwoLinesForOneEntryWinsAndTheEarlierIsKept) {
    const std::string text = "entry 0 3 1 65 0 \"Old\" x\nentry 0 3 1 66 0 \"New\" y\n";
    auto s = HostSettings::parse(text);
    EXPECT_TRUE(s.problems.empty());
    EXPECT_EQ(s.rows[0][3].label, "New");
    // The added row count goes before the line that counts, not before the older one it overrides.
    EXPECT_EQ(s.format(), "entry 0 3 1 65 0 \"Old\" x\nrows 1\nentry 0 3 1 66 0 \"New\" y\n");
    s.rows[0][3].key = 67;
    // The new key has to land in the later line: in the earlier one it would lose to the 66 below
    // it on the next read.
    auto again = HostSettings::parse(s.format());
    EXPECT_EQ(again.rows[0][3].key, 67);
    EXPECT_EQ(again.rows[0][3].label, "New");
}

TEST(SettingsLines, ARowCountBelowAnEntryReadBeforeItLosesNothing) {
    auto s = HostSettings::parse("entry 7 2 1 65 0 \"Far\" x\nrows 4\n");
    // Row 7 needs eight rows, so the "rows 4" read after it does not shrink the table; the save
    // puts "rows 8" in its place.
    ASSERT_EQ(s.rows.size(), 8u);
    EXPECT_EQ(s.rows[7][2].label, "Far");
    EXPECT_EQ(s.format(), "entry 7 2 1 65 0 \"Far\" x\nrows 8\n");
}

class SettingsFile : public ::testing::Test {
protected:
    // Declared first because members are initialised in order: dir is taken from temp, and file
    // from dir.
    tz::test::TempDir temp;
    const fs::path dir = temp.path();
    const fs::path file = dir / "tazle.ini";
};

TEST_F(SettingsFile, ASaveReplacesTheFileWholeKeepsItsModeAndLeavesNothingBeside) {
    std::ofstream(file) << "# mine\nbad line\nentry 0 0 1 116 0 \"Zip\" TZLPKZ\n";
    // Owner read and write only: a replacement created with the usual default mode would often be
    // readable by others, and the check at the end would catch it.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    std::string error;
    auto s = tz::host::loadSettings(file, &error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->problems.size(), 1u);
    EXPECT_EQ(tz::host::problemSummary(*s, file), "tazle.ini line 2 kept as it stands: unknown line \"bad\"");
    s->rows[0][0].key = 117;
    ASSERT_TRUE(tz::host::saveSettings(file, *s, &error)) << error;

    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "# mine\nbad line\nrows 1\nentry 0 0 1 117 0 \"Zip\" TZLPKZ\n");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary file left";
}

TEST_F(SettingsFile, ASaveThatCannotReplaceTheFileLeavesItAndSaysWhy) {
    fs::create_directories(file / "inside");  // a directory where the file belongs
    std::string error;
    EXPECT_FALSE(tz::host::saveSettings(file, HostSettings::defaults(), &error));
    EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(file / "inside"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary file left";
}

TEST_F(SettingsFile, AFileThatCannotBeReadAtAllIsRefusedWithItsReason) {
    std::string error;
    auto missing = tz::host::loadSettings(file, &error);
    ASSERT_TRUE(missing) << "a missing file: the defaults";
    EXPECT_EQ(missing->rows.size(), 4u);

    // One byte over the limit. The text is a single long comment, so nothing but its size can be
    // the reason for the refusal.
    std::ofstream(file) << std::string(tz::host::kMaxSettingsBytes + 1, '#');
    EXPECT_FALSE(tz::host::loadSettings(file, &error));
    EXPECT_EQ(error, "cannot read the settings " + file.string() + ": it is larger than 1 MiB");
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here: the
    // loader has to look at the file's type first or the test hangs.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(tz::host::loadSettings(dir / "fifo", &error));
    EXPECT_NE(error.find("it is not a regular file"), std::string::npos) << error;
}

}  // namespace
