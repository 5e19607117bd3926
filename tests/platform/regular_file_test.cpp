// Reading a named file: only a plain file within its bound is read; everything else is refused at
// once with its reason (a FIFO without a writer must not block, a device must not be read).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "dos_temp_dir.h"
#include "kernel/regular_file.h"

namespace tz {
namespace {

constexpr std::size_t kBound = 16;

TEST(ReadRegularFile, ReadsAPlainFileUpToItsBound) {
    test::TempDir dir;
    const std::pair<const char*, std::string> files[] = {{"empty", ""}, {"full", std::string(kBound, 'x')}};
    for (const auto& [name, text] : files) {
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
        {dir.path() / "big", "it is larger than 16 bytes", false},
        {dir.path() / "sub", "it is a directory", false},
        {dir.path() / "fifo", "it is not a regular file", false},
        {"/dev/zero", "it is not a regular file", false},
        {dir.path() / "none", "No such file or directory", true},
    };
    for (const Case& c : cases) {
        FileReadError error;
        EXPECT_FALSE(readRegularFile(c.file, kBound, &error)) << c.file;
        EXPECT_EQ(error.reason, c.reason) << c.file;
        EXPECT_EQ(error.missing, c.missing) << c.file;
    }
}

}  // namespace
}  // namespace tz
