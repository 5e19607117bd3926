#include "zip/info_zip.h"

#include <gtest/gtest.h>

namespace tz::arc::zip {
namespace {

ProcessResult ended(int code, std::vector<std::string> lines = {}) {
    ProcessResult r;
    r.exitCode = code;
    r.lines = std::move(lines);
    return r;
}

TEST(InfoZip, ZipResults) {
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
    for (const auto& c : cases) EXPECT_EQ(zipOutcome(c.result).status, c.status) << c.result.exitCode;
}

TEST(InfoZip, LiteralPatternsMatchOnlyTheirName) {
    EXPECT_EQ(literalPattern("plain/name.txt"), "plain/name.txt");
    EXPECT_EQ(literalPattern("a[1]*?.txt"), "a\\[1]\\*\\?.txt");
    EXPECT_EQ(literalPattern("back\\slash"), "back\\\\slash");
}

TEST(InfoZip, UnzipResults) {
    struct Case {
        ProcessResult result;
        ExitStatus status;
    };
    ProcessResult prompting;
    prompting.tooManyPrompts = true;
    const std::vector<Case> cases = {
        {ended(0), ExitStatus::Ok},
        {ended(1, {"warning:  a.txt has a timestamp it cannot keep"}), ExitStatus::Ok},  // a warning only
        {ended(1, {"   skipping: a.txt   incorrect password"}), ExitStatus::BadPassword},
        {ended(82), ExitStatus::BadPassword},
        {ended(1, {"password incorrect--reenter: "}), ExitStatus::BadPassword},
        {prompting, ExitStatus::BadPassword},
        {ended(50), ExitStatus::DiskFull},
        // a name the file system cannot take is no full disk, whatever the status says
        {ended(50, {"error:  cannot create /t/nnnn", "        File name too long"}), ExitStatus::FileError},
        {ended(2, {"checkdir error:  /t/d exists but is not directory", "unable to process d/x."}),
         ExitStatus::FileError},
        {ended(2, {"write error (disk full?).  Continue? (y/n/^C) n"}), ExitStatus::DiskFull},
        {ended(2, {"  inflating: a.txt   bad CRC 5d2a1c3e  (should be 0e13a4f2)"}), ExitStatus::DamagedArchive},
        {ended(9), ExitStatus::DamagedArchive},
        {ended(51), ExitStatus::DamagedArchive},
        {ended(12, {"error: invalid zip file with overlapped components (possible zip bomb)"}),
         ExitStatus::DamagedArchive},
        {ended(5), ExitStatus::ToolFailed},
    };
    for (const auto& c : cases) EXPECT_EQ(unzipOutcome(c.result).status, c.status) << c.result.exitCode;
}

// unzip's lines, as unzip 6.0 prints them, and what each says of which member.
TEST(InfoZip, UnzipLinesAreRead) {
    struct Case {
        const char* line;
        UnzipSays says;
        const char* name;
    };
    const std::vector<Case> cases = {
        {"  error:  invalid compressed data to inflate d/nums.txt", UnzipSays::BadData, "d/nums.txt"},
        {"big.bin                  bad CRC 5d2a1c3e  (should be 0e13a4f2)", UnzipSays::BadCrc, "big.bin"},
        {"  inflating: a.txt   bad CRC 5d2a1c3e  (should be 0e13a4f2)", UnzipSays::BadCrc, "a.txt"},
        {"big.bin:  write error (disk full?).  Continue? (y/n/^C) ", UnzipSays::DiskFull, "big.bin"},
        {"warning:  big.bin is probably truncated", UnzipSays::CutShort, "big.bin"},
        {"   skipping: a.txt                   incorrect password", UnzipSays::WrongPassword, "a.txt"},
        {"   skipping: b.txt                   `LZMA' method not supported", UnzipSays::Unsupported, "b.txt"},
        {"   skipping: b.txt                   unsupported compression method 99", UnzipSays::Unsupported, "b.txt"},
        {"file #3:  bad zipfile offset (local header sig):  1234", UnzipSays::Damaged, ""},
        {"error: invalid zip file with overlapped components (possible zip bomb)", UnzipSays::Overlap, ""},
        {"checkdir error:  d exists but is not directory", UnzipSays::NotADirectory, "d"},
        {"        File name too long", UnzipSays::NameTooLong, ""},
        {"warning [archive.zip]:  zipfile is empty", UnzipSays::Empty, ""},
        {"[archive.zip] a.txt password: ", UnzipSays::Nothing, ""},
        {"  inflating: a.txt", UnzipSays::Nothing, ""},
        {"warning:  stripped absolute path from /abs/x.txt", UnzipSays::Nothing, ""},
        {"", UnzipSays::Nothing, ""},
        {"something \x1b[2J new", UnzipSays::Other, ""},
    };
    for (const auto& c : cases) {
        const UnzipLine read = readUnzipLine(c.line);
        EXPECT_EQ(static_cast<int>(read.says), static_cast<int>(c.says)) << c.line;
        EXPECT_EQ(read.name, c.name) << c.line;
    }
}

// The messages are the stand-in's own: the member by the name it is shown under, never a line
// of unzip's or zip's (which may name the work directory).
TEST(InfoZip, MessagesHoldNoLineOfTheHelper) {
    const ShownName shown = [](std::string_view name) -> std::optional<std::string> {
        if (name == "big.bin")
            return std::string("E:\\OUT\\BIG.BIN");
        return std::nullopt;
    };
    struct Case {
        ProcessResult result;
        std::string message;
    };
    const std::vector<Case> unzipCases = {
        {ended(2, {"big.bin  bad CRC 5d2a1c3e  (should be 0e13a4f2)"}),
         "the archive is damaged: E:\\OUT\\BIG.BIN fails its CRC check"},
        {ended(2, {"  error:  invalid compressed data to inflate big.bin"}),
         "the archive is damaged: E:\\OUT\\BIG.BIN cannot be decoded"},
        {ended(2, {"  error:  invalid compressed data to inflate other.bin"}),
         "the archive is damaged: a member cannot be decoded"},
        {ended(50,
               {"big.bin:  write error (disk full?).  Continue? (y/n/^C) ", "warning:  big.bin is probably truncated"}),
         "the disk is full while extracting E:\\OUT\\BIG.BIN"},
        {ended(2, {"error:  cannot create /tmp/work/x", "        Permission denied"}),
         "the archive is damaged: unzip cannot read it"},
        {ended(5, {"unzip: some new complaint about /tmp/work"}), "unzip failed (status 5)"},
    };
    for (const auto& c : unzipCases) EXPECT_EQ(unzipOutcome(c.result, shown).message, c.message);
    EXPECT_EQ(unzipOutcome(ended(81), shown, "E:\\B.TXT").message, "unsupported compression or scrambling: E:\\B.TXT");

    EXPECT_EQ(zipOutcome(ended(14, {"zip I/O error: No space left on device", "zip error: Output file write failure"}),
                         "D:\\NEW.ZIP")
                  .message,
              "the disk is full while writing D:\\NEW.ZIP");
    const ShownName file = [](std::string_view name) -> std::optional<std::string> {
        return name == "a.txt" ? std::optional<std::string>("A.TXT") : std::nullopt;
    };
    EXPECT_EQ(zipOutcome(ended(18, {"zip warning: could not open for reading: a.txt"}), "D:\\NEW.ZIP", file).message,
              "cannot read A.TXT");
    EXPECT_EQ(zipOutcome(ended(3, {"zip error: Zip file structure invalid (/tmp/x/old.zip)"}), "D:\\OLD.ZIP").message,
              "the archive is damaged: zip cannot read D:\\OLD.ZIP");
    EXPECT_FALSE(isOtherZipLine("  adding: a.txt (deflated 50%)"));
    EXPECT_FALSE(isOtherZipLine("zip I/O error: No space left on device"));
    EXPECT_TRUE(isOtherZipLine("zip warning: name not matched: x"));
}

TEST(InfoZip, PromptLinesAreRecognised) {
    EXPECT_TRUE(isPromptLine("Enter password: "));
    EXPECT_TRUE(isPromptLine("[/tmp/a.zip] a.txt password: "));
    EXPECT_TRUE(isPromptLine("password incorrect--reenter: "));
    EXPECT_FALSE(isPromptLine("  adding: password.txt (stored 0%)"));
}

}  // namespace
}  // namespace tz::arc::zip
