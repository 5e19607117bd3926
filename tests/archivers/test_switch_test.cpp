// pkunzip -t and lharc t: every member checked, nothing written anywhere, a damaged archive
// told as such.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_support.h"

namespace tz::arc::test {
namespace {

namespace fs = std::filesystem;

struct TestCase {
    const char* program;
    const char* archive;
    std::vector<std::string> make, test;
};

class ArchiveTest : public ::testing::TestWithParam<TestCase> {};

TEST_P(ArchiveTest, ASoundArchivePassesADamagedOneFailsAndNothingIsLeft) {
    const TestCase& c = GetParam();
    TempDir dir;
    fs::create_directories(dir / "tree" / "SUB");
    fs::create_directories(dir / "tmp");
    writeFile(dir / "tree" / "TEXT.TXT", makeText(20000, 1));
    writeFile(dir / "tree" / "SUB" / "DATA.BIN", makeRandom(50000, 2));
    RunOptions options;
    options.directory = dir / "tree";
    options.environment["TMPDIR"] = (dir / "tmp").string();
    ASSERT_EQ(runArchiver(c.program == std::string("pkunzip") ? "pkzip" : "lharc", c.make, options).exitCode, 0);
    const auto before = snapshotTree(dir.path());
    const auto sound = runArchiver(c.program, c.test, options);
    EXPECT_EQ(sound.exitCode, 0) << sound.output;
    EXPECT_NE(sound.output.find(std::string("No errors: every member of ") + c.archive + " is whole"),
              std::string::npos)
        << sound.output;
    EXPECT_EQ(snapshotTree(dir.path()), before);
    // One byte of the random member's data changed.
    std::string bytes = readFile(dir / "tree" / c.archive);
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5A);
    writeFile(dir / "tree" / c.archive, bytes);
    const auto damaged = runArchiver(c.program, c.test, options);
    EXPECT_EQ(damaged.exitCode, 6) << damaged.output;
    EXPECT_NE(damaged.output.find("damaged"), std::string::npos) << damaged.output;
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    EXPECT_EQ(listFiles(dir / "tree"), (std::vector<std::string>{"SUB/DATA.BIN", std::string(c.archive), "TEXT.TXT"}));
}

INSTANTIATE_TEST_SUITE_P(Programs, ArchiveTest,
                         ::testing::Values(TestCase{"pkunzip", "T.ZIP", {"-p", "-r", "T.ZIP"}, {"-t", "T.ZIP"}},
                                           TestCase{"lharc", "T.LZH", {"a", "/r", "T.LZH"}, {"t", "T.LZH"}}),
                         [](const auto& info) { return std::string(info.param.program); });

TEST(ArchiveTestSwitch, ATestTakesTheArchiveAlone) {
    TempDir dir;
    RunOptions options;
    options.directory = dir.path();
    EXPECT_EQ(runArchiver("pkunzip", {"-t", "T.ZIP", "OUT"}, options).exitCode, 2);
    EXPECT_EQ(runArchiver("lharc", {"t", "T.LZH", "*.TXT"}, options).exitCode, 2);
}

}  // namespace
}  // namespace tz::arc::test
