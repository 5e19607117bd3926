#include "host/options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_temp_dir.h"

namespace fs = std::filesystem;
using tz::host::parseCommandLine;

namespace {

// The words of one command line and the whole message expected, compared for equality.
struct RefusedCase {
    std::vector<std::string> args;
    std::string error;
};

TEST(HostOptions, EachBadWordIsRefusedWithItsOwnReason) {
    tz::test::TempDir dir;
    // Never created, so every path built on it fails the directory checks.
    const std::string missing = (dir.path() / "missing").string();
    // Reading goes from left to right, so -x is refused before the --help after it is reached. In
    // 1=/ the directory exists, so it is the drive name that is refused. For --settings the
    // message names the missing parent directory, not the file.
    const RefusedCase cases[] = {
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"-x", "--help"}, "unknown option -x"},
        {{"--drive"}, "--drive takes X=DIR"},
        {{"--drive", "XY"}, "--drive takes X=DIR"},
        {{"--drive", "1=/"}, "--drive takes X=DIR"},
        {{"--drive", "D=" + missing}, "--drive D=" + missing + ": no such directory"},
        {{"--script"}, "--script takes a file"},
        {{"--settings"}, "--settings takes a file"},
        {{"--settings", missing + "/tazle.ini"}, "--settings " + missing + "/tazle.ini: no such directory " + missing},
        {{"--modules"}, "--modules takes a directory"},
        {{"--modules", missing}, "--modules " + missing + ": no such directory"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parseCommandLine(c.args, &error)) << c.args.front();
        EXPECT_EQ(error, c.error) << c.args.front();
    }
}

// Both lines would be refused if reading went on: --frobnicate is unknown, and --drive has no
// value.
TEST(HostOptions, HelpEndsTheReadingWhereItStands) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help", "--frobnicate"}, std::vector<std::string>{"-h", "--drive"}}) {
        std::string error;
        auto line = parseCommandLine(args, &error);
        ASSERT_TRUE(line) << error;
        EXPECT_TRUE(line->help);
    }
    EXPECT_NE(tz::host::usageText().find("--check-memory"), std::string_view::npos);
}

TEST(HostOptions, ValuesAndDirectoriesAreKeptInOrder) {
    tz::test::TempDir dir;
    fs::create_directories(dir.path() / "d");
    const std::vector<std::string> args = {"--headless", "--check-memory",
                                           "--script",   "s.txt",
                                           "--drive",    "d=" + (dir.path() / "d").string(),
                                           "--settings", (dir.path() / "tazle.ini").string(),
                                           "--modules",  dir.path().string(),
                                           "-",          "C:\\WORK"};
    std::string error;
    auto line = parseCommandLine(args, &error);
    ASSERT_TRUE(line) << error;
    EXPECT_FALSE(line->help);
    EXPECT_TRUE(line->headless);
    EXPECT_TRUE(line->checkMemory);
    EXPECT_EQ(line->script, "s.txt");
    ASSERT_EQ(line->drives.size(), 1u);
    EXPECT_EQ(line->drives[0].first, 'D');
    EXPECT_EQ(line->drives[0].second, fs::weakly_canonical(dir.path() / "d"));
    EXPECT_EQ(line->settings, (dir.path() / "tazle.ini").string());
    EXPECT_EQ(line->moduleDir, dir.path());
    EXPECT_EQ(line->panels, (std::vector<std::string>{"-", "C:\\WORK"}));
}

TEST(HostOptions, GuiChoosesTheGraphicalDriver) {
    std::string error;
    auto line = parseCommandLine({"--gui", "C:\\WORK"}, &error);
    ASSERT_TRUE(line) << error;
    EXPECT_TRUE(line->gui);
    EXPECT_FALSE(line->headless);
    EXPECT_EQ(line->panels, (std::vector<std::string>{"C:\\WORK"}));
    auto plain = parseCommandLine({"C:\\WORK"}, &error);
    ASSERT_TRUE(plain) << error;
    EXPECT_FALSE(plain->gui);
    EXPECT_NE(tz::host::usageText().find("--gui"), std::string_view::npos);
}

}  // namespace
