// Reading a named file: only a plain file within its bound is read; everything else is refused at
// once with its reason (a FIFO without a writer must not block, a device must not be read).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "dos_temp_dir.h"
#include "tzfile.h"

namespace tz {
namespace {

// The refusal text expected below spells this number out as "16 bytes", so the two must change
// together.
constexpr std::size_t kBound = 16;

TEST(ReadRegularFile, ReadsAPlainFileUpToItsBound) {
    test::TempDir dir;
    // The sizes 0 and 16 are the two ends of the accepted range: an empty file is read as empty
    // text, and the bound itself is still allowed.
    const std::pair<const char*, std::string> files[] = {{"empty", ""}, {"full", std::string(kBound, 'x')}};
    for (const auto& [name, text] : files) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read.
        std::ofstream(dir.path() / name) << text;
        FileReadError error;
        auto read = readRegularFile(dir.path() / name, kBound, &error);
        ASSERT_TRUE(read) << name << ": " << error.reason;
        EXPECT_EQ(*read, text) << name;
    }
}

TEST(ReadRegularFile, RefusesWhatIsNotAPlainFileOfBoundedSize) {
    test::TempDir dir;
    std::ofstream(dir.path() / "big") << std::string(kBound + 1, 'x');
    dir.makeDir("sub");
    ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    struct Case {
        std::filesystem::path file;
        const char* reason;
        bool missing;
    };
    const Case cases[] = {
        {dir.path() / "big", "it is larger than 16 bytes", false}, {dir.path() / "sub", "it is a directory", false},
        {dir.path() / "fifo", "it is not a regular file", false},  {"/dev/zero", "it is not a regular file", false},
        {dir.path() / "none", "No such file or directory", true},
    };
    for (const Case& c : cases) {
        FileReadError error;
        EXPECT_FALSE(readRegularFile(c.file, kBound, &error)) << c.file;
        EXPECT_EQ(error.reason, c.reason) << c.file;
        EXPECT_EQ(error.missing, c.missing) << c.file;
    }
}

TEST(ReplaceFile, TheNewTextReplacesTheFileWhichKeepsItsPermissions) {
    test::TempDir dir;
    const auto file = dir.makeFile("settings.ini", "old text");
    // Owner-only access usually differs from what a newly created file gets, so a replacement that
    // took default permissions would show up below.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::string error;
    ASSERT_TRUE(replaceFile(file, "new text\n", &error)) << error;
    EXPECT_EQ(test::readFile(file), "new text\n");
    EXPECT_EQ(std::filesystem::status(file).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1)
        << "no temporary file left";
}

TEST(ReplaceFile, AFileThatCannotBeReplacedIsLeftAndTheReasonGiven) {
    test::TempDir dir;
    std::string error;
    EXPECT_FALSE(replaceFile(dir.path() / "missing" / "settings.ini", "text", &error));
    EXPECT_EQ(error.rfind("cannot write beside " + (dir.path() / "missing" / "settings.ini").string() + ": ", 0), 0u)
        << error;
    const auto inside = dir.makeDir("settings.ini/inside");  // a directory where the file belongs
    EXPECT_FALSE(replaceFile(dir.path() / "settings.ini", "text", &error));
    EXPECT_EQ(error.rfind("cannot replace " + (dir.path() / "settings.ini").string() + ": ", 0), 0u) << error;
    EXPECT_TRUE(std::filesystem::is_directory(inside));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1)
        << "no temporary file left";
}

// A settings file kept as a symbolic link, to a file elsewhere: the save writes the file the
// links lead to, beside it, and every link stays as it was.
TEST(ReplaceFile, ALinkStaysALinkAndTheFileItLeadsToGetsTheText) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link, what it holds, made in order
        std::string real;                                        // the file written, below the root
        bool realThere;
    };
    const Case cases[] = {
        {"Relative", {{"settings.ini", "settings-real.ini"}}, "settings-real.ini", true},
        {"Elsewhere", {{"settings.ini", "@/elsewhere/kept.ini"}}, "elsewhere/kept.ini", true},
        {"IntoASubdirectory", {{"settings.ini", "elsewhere/kept.ini"}}, "elsewhere/kept.ini", true},
        {"AChain",
         {{"settings.ini", "middle.ini"}, {"middle.ini", "@/elsewhere/kept.ini"}},
         "elsewhere/kept.ini",
         true},
        {"ToAFileNotYetMade", {{"settings.ini", "elsewhere/new.ini"}}, "elsewhere/new.ini", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        dir.makeDir("elsewhere");
        if (c.realThere) {
            const auto real = dir.makeFile(c.real, "old text");
            fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        }
        for (const auto& [link, target] : c.links) {
            const std::string to = target[0] == '@' ? (dir.path() / target.substr(2)).string() : target;
            fs::create_symlink(to, dir.path() / link);
        }
        std::string error;
        ASSERT_TRUE(replaceFile(dir.path() / "settings.ini", "new text\n", &error)) << error;
        EXPECT_EQ(test::readFile(dir.path() / c.real), "new text\n");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / c.real)));
        for (const auto& [link, target] : c.links) {
            ASSERT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / link))) << link;
            const std::string to = target[0] == '@' ? (dir.path() / target.substr(2)).string() : target;
            EXPECT_EQ(fs::read_symlink(dir.path() / link).string(), to);
        }
        if (c.realThere) {
            EXPECT_EQ(fs::status(dir.path() / c.real).permissions(),
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        }
        // No temporary file left, here or there.
        std::size_t files = 0;
        for (const auto& e : fs::recursive_directory_iterator(dir.path())) files += e.is_directory() ? 0 : 1;
        EXPECT_EQ(files, c.links.size() + 1);
    }
}

TEST(ReplaceFile, ALinkThatLeadsInACircleIsLeftAndTheReasonGiven) {
    test::TempDir dir;
    std::filesystem::create_symlink("b.ini", dir.path() / "a.ini");
    std::filesystem::create_symlink("a.ini", dir.path() / "b.ini");
    std::string error;
    EXPECT_FALSE(replaceFile(dir.path() / "a.ini", "text", &error));
    EXPECT_EQ(error, "cannot replace " + (dir.path() / "a.ini").string() + ": " + std::strerror(ELOOP));
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(dir.path() / "a.ini")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 2)
        << "no temporary file left";
}

}  // namespace
}  // namespace tz
