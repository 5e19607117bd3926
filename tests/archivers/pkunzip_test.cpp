#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "archiver_fixture.h"
#include "test_support.h"

namespace tz::arc::test {
namespace {
namespace fs = std::filesystem;

class Pkunzip : public ArchiverTest {
protected:
    // FILES.ZIP on D:, made by Info-ZIP zip (an independent writer) from a small tree.
    void makeArchive(const std::string& password = "") {
        const auto tree = root / "tree";
        writeFile(tree / "readme.txt", "top level");
        writeFile(tree / "docs/guide.txt", makeText(100000, 3));
        writeFile(tree / "docs/deep/notes.doc", "deep notes");
        setModified(tree / "readme.txt", 1500000000);
        std::vector<std::string> argv{"/usr/bin/zip", "-q", "-r"};
        if (!password.empty()) {
            argv.push_back("-P");
            argv.push_back(password);
        }
        argv.insert(argv.end(), {(dst / "FILES.ZIP").string(), "readme.txt", "docs"});
        ASSERT_EQ(run(argv, {.directory = tree}).exitCode, 0);
    }
};

TEST_F(Pkunzip, WithDashDTheDirectoriesComeBack) {
    makeArchive();
    const auto r = command("pkunzip -d -o D:\\FILES.ZIP E:\\");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(listFiles(work), (std::vector<std::string>{"docs/deep/notes.doc", "docs/guide.txt", "readme.txt"}));
    EXPECT_EQ(readFile(work / "docs/guide.txt"), readFile(root / "tree/docs/guide.txt"));
    EXPECT_EQ(modifiedOf(work / "readme.txt"), 1500000000);
    EXPECT_TRUE(leftovers(work).empty());
}

TEST_F(Pkunzip, WithoutDashDEveryFileLandsInTheTarget) {
    makeArchive();
    const auto r = command("pkunzip D:\\FILES E:\\");  // ".ZIP" added
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(listFiles(work), (std::vector<std::string>{"guide.txt", "notes.doc", "readme.txt"}));
    EXPECT_EQ(readFile(work / "notes.doc"), "deep notes");
}

TEST_F(Pkunzip, MasksChooseMembers) {
    makeArchive();
    const auto r = command("pkunzip -d D:\\FILES.ZIP E:\\ *.TXT");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(listFiles(work), (std::vector<std::string>{"docs/guide.txt", "readme.txt"}));
}

TEST_F(Pkunzip, AsksBeforeItOverwrites) {
    makeArchive();
    struct Case {
        const char* line;
        std::string input;
        bool replaced;
        const char* said;
    };
    const std::vector<Case> cases = {
        {"pkunzip D:\\FILES.ZIP E:\\ README.TXT", "y\n", true, "Overwrite (yes/no/all/none)?"},
        {"pkunzip D:\\FILES.ZIP E:\\ README.TXT", "no\n", false, "not overwritten"},
        {"pkunzip D:\\FILES.ZIP E:\\ README.TXT", "", false, "taken as no"},
        {"pkunzip -o D:\\FILES.ZIP E:\\ README.TXT", "", true, "Extracting"},
    };
    for (const auto& c : cases) {
        writeFile(work / "readme.txt", "mine");
        const auto r = command(c.line, c.input);
        EXPECT_EQ(r.exitCode, c.replaced ? 0 : 9) << c.line << "\n" << r.output;  // 9: a file was kept
        EXPECT_EQ(readFile(work / "readme.txt"), c.replaced ? "top level" : "mine") << c.line << " [" << c.input << "]";
        EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
        if (std::string(c.line).find("-o") != std::string::npos) {
            EXPECT_EQ(r.output.find("Overwrite"), std::string::npos) << "-o must not ask";
        }
    }
}

TEST_F(Pkunzip, NewerOnlyKeepsNewerFiles) {
    makeArchive();
    writeFile(work / "readme.txt", "a newer copy");
    setModified(work / "readme.txt", 1600000000);
    writeFile(work / "guide.txt", "an older copy");
    setModified(work / "guide.txt", 1000000000);
    const auto r = command("pkunzip -n -o D:\\FILES.ZIP E:\\");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(readFile(work / "readme.txt"), "a newer copy");
    EXPECT_EQ(readFile(work / "guide.txt"), readFile(root / "tree/docs/guide.txt"));
    EXPECT_EQ(readFile(work / "notes.doc"), "deep notes");  // not there before: extracted
}

TEST_F(Pkunzip, ScrambledArchives) {
    makeArchive("PASS");
    auto r = command("pkunzip -d -o -sWRONG D:\\FILES.ZIP E:\\");
    EXPECT_EQ(r.exitCode, 4) << r.output;
    EXPECT_NE(r.output.find("wrong password"), std::string::npos) << r.output;
    EXPECT_TRUE(listFiles(work).empty());
    EXPECT_TRUE(leftovers(work).empty());

    r = command("pkunzip -d -o D:\\FILES.ZIP E:\\");
    EXPECT_EQ(r.exitCode, 4) << r.output;
    EXPECT_NE(r.output.find("give its password with -s"), std::string::npos) << r.output;

    r = command("pkunzip -d -o -sPASS D:\\FILES.ZIP E:\\");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(readFile(work / "docs/deep/notes.doc"), "deep notes");
    EXPECT_EQ(r.output.find("PASS"), std::string::npos) << r.output;
}

TEST_F(Pkunzip, FailuresEndWithTheirStatus) {
    writeFile(dst / "BROKEN.ZIP", "PK not really");
    struct Case {
        const char* line;
        int status;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"pkunzip -d D:\\MISSING.ZIP E:\\", 3, "not found"},
        {"pkunzip D:\\MISSING E:\\", 3, "D:\\MISSING.ZIP not found"},
        {"pkunzip -z D:\\BROKEN.ZIP E:\\", 2, "unknown switch -z"},
        {"pkunzip", 2, "no archive named"},
        {"pkunzip D:\\BROKEN.ZIP E:\\", 6, "not a readable ZIP"},
        {"pkunzip D:\\BROKEN.ZIP E:\\NOWHERE", 7, "target directory"},
    };
    for (const auto& c : cases) {
        const auto r = command(c.line);
        EXPECT_EQ(r.exitCode, c.status) << c.line << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.line << "\n" << r.output;
    }
    EXPECT_TRUE(listFiles(work).empty());
    EXPECT_TRUE(leftovers(work).empty());
}

// unzip reads an archive's name as a wildcard pattern: "[ab].zip" would open a.zip.
TEST_F(Pkunzip, AnArchiveNameIsTakenLiterally) {
    const auto tree = root / "tree";
    writeFile(tree / "right.txt", "from [ab].zip");
    writeFile(tree / "wrong.txt", "from a.zip");
    ASSERT_EQ(run({"/usr/bin/zip", "-q", (dst / "[ab].zip").string(), "right.txt"}, {.directory = tree}).exitCode, 0);
    ASSERT_EQ(run({"/usr/bin/zip", "-q", (dst / "a.zip").string(), "wrong.txt"}, {.directory = tree}).exitCode, 0);
    const auto r = command("pkunzip D:\\[AB].ZIP E:\\");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(listFiles(work), (std::vector<std::string>{"right.txt"}));
    EXPECT_TRUE(leftovers(work).empty());
}

// pkzip and pkunzip together: what one writes the other reads back unchanged.
TEST_F(Pkunzip, RoundTripWithPkzip) {
    writeFile(src / "one.txt", makeText(50000, 1));
    writeFile(src / "two.bin", makeRandom(20000, 2));
    writeFile(src / "sub/three.txt", "three");
    ASSERT_EQ(command("pkzip -p -r -ex -sKEY D:\\BOTH ").exitCode, 0);
    const auto r = command("pkunzip -d -sKEY D:\\BOTH.ZIP E:\\");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const char* name : {"one.txt", "two.bin", "sub/three.txt"})
        EXPECT_TRUE(readFile(work / name) == readFile(src / name)) << name;
}

// Archives made member by member with python3's zipfile, extracted with an unzip on PATH that
// notes each run: a plain archive pkunzip reads itself, anything unusual goes to unzip, and
// both end as they always have.
struct ZipMember {
    std::string name;
    std::string data;
    std::string method = "deflated";  // stored, deflated, bzip2, lzma
    // For a link, `data` holds the path it points to: the row {"l", "a.txt", "stored", true} is a
    // link l to a.txt.
    bool link = false;
};

// One row of the table: the archive to build, the command to run on it and the state expected
// afterwards.
struct PathCase {
    const char* label;
    std::vector<ZipMember> members;
    const char* line;
    // False means pkunzip must read the archive without starting unzip.
    bool unzipRuns;
    int exitCode;
    std::string shown;                                       // in the output
    // The complete content of the target, in the order listFiles gives, including the mine.txt
    // that the test puts there first.
    std::vector<std::pair<std::string, std::string>> files;  // the target afterwards
    // Changes the finished archive's bytes before the run; an empty function leaves the archive as
    // written.
    std::function<void(std::string&)> damage;
};

const std::string kRepeated = makeText(50000, 7);

// Flips a byte of the data of member `name`, which follow its name in its local header.
std::function<void(std::string&)> flipPast(const std::string& name) {
    return [name](std::string& bytes) {
        const auto at = bytes.find(name);
        ASSERT_NE(at, std::string::npos);
        bytes[at + name.size() + 40] = static_cast<char>(bytes[at + name.size() + 40] ^ 0x55);
    };
}

std::vector<PathCase> pathCases() {
    const std::vector<std::pair<std::string, std::string>> existing{{"mine.txt", "mine"}};
    return {
        {"PlainDeflatedAndStored",
         {{"a.txt", kRepeated}, {"d/b.txt", "stored here", "stored"}, {"d/", "", "stored"}},
         "pkunzip -d -o D:\\P.ZIP E:\\",
         false,
         0,
         "Extracting",
         {{"a.txt", kRepeated}, {"d/b.txt", "stored here"}, {"mine.txt", "mine"}},
         {}},
        {"PlainWithAMask",
         {{"a.txt", "A"}, {"b.doc", "B"}},
         "pkunzip D:\\P.ZIP E:\\ *.TXT",
         false,
         0,
         "Extracting",
         {{"a.txt", "A"}, {"mine.txt", "mine"}},
         {}},
        {"Empty", {}, "pkunzip D:\\P.ZIP E:\\", true, 1, "the archive holds no files", existing, {}},
        {"Bzip2",
         {{"a.txt", "A"}, {"b.txt", kRepeated, "bzip2"}},
         "pkunzip D:\\P.ZIP E:\\",
         true,
         0,
         "Extracting",
         {{"a.txt", "A"}, {"b.txt", kRepeated}, {"mine.txt", "mine"}},
         {}},
        {"Lzma",
         {{"a.txt", "A"}, {"b.txt", kRepeated, "lzma"}},
         "pkunzip D:\\P.ZIP E:\\",
         true,
         6,
         "unsupported compression",
         existing,
         {}},
        {"ALink",
         {{"a.txt", "A"}, {"l", "a.txt", "stored", true}},
         "pkunzip D:\\P.ZIP E:\\",
         true,
         0,
         "skipped symbolic link",
         {{"a.txt", "A"}, {"mine.txt", "mine"}},
         {}},
        {"ABackslashName",
         {{"a.txt", "A"}, {"d\\b.txt", "B"}},
         "pkunzip -d D:\\P.ZIP E:\\",
         true,
         0,
         "Extracting",
         {{"a.txt", "A"}, {"d\\b.txt", "B"}, {"mine.txt", "mine"}},
         {}},
        {"ANameBeyondAscii",
         {{"a.txt", "A"}, {"caf\xc3\xa9.txt", "C"}},
         "pkunzip D:\\P.ZIP E:\\",
         true,
         0,
         "Extracting",
         {{"a.txt", "A"}, {"caf\xc3\xa9.txt", "C"}, {"mine.txt", "mine"}},
         {}},
        {"DeflatedDataDamaged",
         {{"a.txt", "A"}, {"big.txt", kRepeated}, {"c.txt", "C"}},
         "pkunzip D:\\P.ZIP E:\\",
         true,
         6,
         "damaged",
         existing,
         flipPast("big.txt")},
        {"StoredDataDamaged",
         {{"a.txt", "A"}, {"big.txt", kRepeated, "stored"}, {"c.txt", "C"}},
         "pkunzip D:\\P.ZIP E:\\",
         true,
         6,
         "damaged",
         existing,
         flipPast("big.txt")},
    };
}

class PkunzipPaths : public ArchiverTest, public ::testing::WithParamInterface<PathCase> {
protected:
    void writeArchive(const fs::path& archive, const std::vector<ZipMember>& members) {
        std::vector<PythonZipMember> zipped;
        for (const auto& m : members) zipped.push_back({m.name, m.data, m.method, m.link});
        const auto r = writePythonZip(archive, zipped, root.path());
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
};

// The unzip that pkunzip finds first on PATH: notes the run, then does the work.
constexpr char kNotingUnzip[] = R"(#!/bin/sh
echo ran >> "$TAZLE_TEST_UNZIP_RUNS"
exec /usr/bin/unzip "$@"
)";

TEST_P(PkunzipPaths, EachArchiveTakesItsPathAndEndsAsBefore) {
    const auto& c = GetParam();
    const fs::path archive = dst / "P.ZIP";
    writeArchive(archive, c.members);
    if (c.damage) {
        std::string bytes = readFile(archive);
        c.damage(bytes);
        writeFile(archive, bytes);
    }
    writeFile(work / "mine.txt", "mine");
    const fs::path helpers = root / "helpers", runs = root / "unzip-runs";
    writeFile(helpers / "unzip", kNotingUnzip);
    fs::permissions(helpers / "unzip", fs::perms::owner_all);

    RunOptions options = commandOptions(c.line);
    const char* path = std::getenv("PATH");
    options.environment["PATH"] = helpers.string() + ":" + (path ? path : "/usr/bin:/bin");
    options.environment["TAZLE_TEST_UNZIP_RUNS"] = runs.string();
    const auto r = run(commandArgv(c.line), options);

    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    EXPECT_NE(r.output.find(c.shown), std::string::npos) << r.output;
    EXPECT_EQ(fs::exists(runs), c.unzipRuns) << r.output;
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& name : listFiles(work)) files.emplace_back(name, readFile(work / name));
    EXPECT_EQ(files, c.files);
    EXPECT_TRUE(leftovers(work).empty());
}

// The label becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Archives, PkunzipPaths, ::testing::ValuesIn(pathCases()),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tz::arc::test
