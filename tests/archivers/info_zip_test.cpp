#include "zip/info_zip.h"

#include <gtest/gtest.h>

namespace tz::arc::zip {
namespace {

ProcessResult ended(int code, std::vector<std::string> lines = {})
{
    ProcessResult r;
    r.exitCode = code;
    r.lines = std::move(lines);
    return r;
}

TEST(InfoZip, ZipResults)
{
    struct Case {
        ProcessResult result;
        ExitStatus status;
    };
    ProcessResult missing;
    missing.notFound = true;
    const std::vector<Case> cases = {
        {ended(0), ExitStatus::Ok},
        {ended(12), ExitStatus::NothingToDo},
        {ended(3), ExitStatus::DamagedArchive},
        {ended(14, {"zip I/O error: No space left on device"}), ExitStatus::DiskFull},
        {ended(10, {"zip I/O error: No space left on device"}), ExitStatus::DiskFull},
        {ended(14, {"zip I/O error: Input/output error"}), ExitStatus::FileError},
        {ended(18, {"zip warning: could not open for reading: a.txt"}), ExitStatus::FileError},
        {ended(16), ExitStatus::ToolFailed},
        {missing, ExitStatus::ToolFailed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zipOutcome(c.result).status, c.status) << c.result.exitCode;
}

TEST(InfoZip, LiteralPatternsMatchOnlyTheirName)
{
    EXPECT_EQ(literalPattern("plain/name.txt"), "plain/name.txt");
    EXPECT_EQ(literalPattern("a[1]*?.txt"), "a\\[1]\\*\\?.txt");
    EXPECT_EQ(literalPattern("back\\slash"), "back\\\\slash");
}

TEST(InfoZip, UnzipResults)
{
    struct Case {
        ProcessResult result;
        ExitStatus status;
    };
    ProcessResult prompting;
    prompting.tooManyPrompts = true;
    const std::vector<Case> cases = {
        {ended(0), ExitStatus::Ok},
        {ended(1, {"warning:  a.txt has a timestamp it cannot keep"}), ExitStatus::Ok},   // a warning only
        {ended(1, {"   skipping: a.txt   incorrect password"}), ExitStatus::BadPassword},
        {ended(82), ExitStatus::BadPassword},
        {ended(1, {"password incorrect--reenter: "}), ExitStatus::BadPassword},
        {prompting, ExitStatus::BadPassword},
        {ended(50), ExitStatus::DiskFull},
        // a name the file system cannot take is no full disk, whatever the status says
        {ended(50, {"error:  cannot create /t/nnnn", "        File name too long"}), ExitStatus::FileError},
        {ended(2, {"checkdir error:  /t/d exists but is not directory", "unable to process d/x."}), ExitStatus::FileError},
        {ended(2, {"write error (disk full?).  Continue? (y/n/^C) n"}), ExitStatus::DiskFull},
        {ended(2, {"  inflating: a.txt   bad CRC 5d2a1c3e  (should be 0e13a4f2)"}), ExitStatus::DamagedArchive},
        {ended(9), ExitStatus::DamagedArchive},
        {ended(51), ExitStatus::DamagedArchive},
        {ended(12, {"error: invalid zip file with overlapped components (possible zip bomb)"}), ExitStatus::DamagedArchive},
        {ended(5), ExitStatus::ToolFailed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unzipOutcome(c.result).status, c.status) << c.result.exitCode;
}

TEST(InfoZip, PromptLinesAreRecognised)
{
    EXPECT_TRUE(isPromptLine("Enter password: "));
    EXPECT_TRUE(isPromptLine("[/tmp/a.zip] a.txt password: "));
    EXPECT_TRUE(isPromptLine("password incorrect--reenter: "));
    EXPECT_FALSE(isPromptLine("  adding: password.txt (stored 0%)"));
}

}  // namespace
}  // namespace tz::arc::zip
