// Host names that DOS sees differently, through pkzip, pkunzip and lharc: "README" and "Readme"
// (seen as README and README~1) and a long name with blanks (AVERYL~1). Masks pick what the DOS
// view shows; the archive keeps the host names, read back by Info-ZIP and lhasa.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>

#include "archiver_fixture.h"
#include "dos/alias_pins.h"
#include "dos/dos_directory.h"
#include "test_support.h"

namespace tz::arc::test {
namespace {

namespace fs = std::filesystem;

using Names = std::vector<std::string>;

// Kept in byte order, where the capital E puts README before Readme. zipMembers() and lhaMembers()
// return sorted lists and vectors compare element by element, so an expected list in any other
// order would fail.
const Names kAll{"A very long name", "LETTER.TXT", "README", "Readme"};

class DosNames : public ArchiverTest {
protected:
    DosNames() {
        writeFile(src / "README", "upper\n");
        writeFile(src / "Readme", "mixed\n");
        writeFile(src / "A very long name", "long\n");
        writeFile(src / "LETTER.TXT", "Dear reader.\n");
    }

    // The members as `unzip -Z1` lists them, sorted.
    static Names zipMembers(const fs::path& archive) {
        const auto r = run({"/usr/bin/unzip", "-Z1", archive.string()});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return sortedLines(r.output);
    }

    // The members as `lha l` lists them (the last column, under the last rule), sorted.
    static Names lhaMembers(const fs::path& archive) {
        const auto r = run({"/usr/bin/lha", "l", archive.string()});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        std::istringstream in(r.output);
        std::string line;
        std::size_t column = std::string::npos;
        int rules = 0;
        Names names;
        while (std::getline(in, line)) {
            if (line.rfind("----", 0) == 0) {
                column = line.rfind(' ') + 1;
                ++rules;
                continue;
            }
            if (rules == 1 && line.size() > column)
                names.push_back(line.substr(column));
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static Names sortedLines(const std::string& text) {
        std::istringstream in(text);
        Names lines;
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // A fresh target directory E:\NAME.
    fs::path target(const std::string& name) {
        fs::create_directories(work / name);
        return work / name;
    }

    void expectContents(const fs::path& dir, const Names& names) {
        EXPECT_EQ(listFiles(dir), names);
        for (const auto& name : names) EXPECT_EQ(readFile(dir / name), readFile(src / name)) << name;
    }
};

struct AddCase {
    const char* what;
    std::string masks;  // the command's tail after the archive (exclusions go before it)
    // Ends with a blank when not empty, because it is joined directly to the archive's name:
    // "-xREADME " gives "pkzip -a -k -xREADME D:\T".
    std::string excludes;
    Names stored;
};

void PrintTo(const AddCase& c, std::ostream* os) {
    *os << c.what;
}

// The last case copies kAll, which must stay defined above: objects in one file are initialized in
// order of definition. The first field ends up in a test's name, so it must be unique in its table
// and hold no blanks or punctuation.
const std::vector<AddCase> kAddCases = {
    {"TheDosNameReadme", "README", "", {"README"}},
    {"TheSameNameTypedInLowerCase", "readme", "", {"README"}},
    {"TheAliasOfReadme", "README~1", "", {"Readme"}},
    {"AWildcardOverBoth", "READ*", "", {"README", "Readme"}},
    {"TheAliasOfTheLongName", "AVERYL~1", "", {"A very long name"}},
    {"EverythingWithoutAMask", "", "", kAll},
};

// LHARC has no exclusion masks.
const std::vector<AddCase> kExcludeCases = {
    {"ExcludingReadme", "", "-xREADME ", {"A very long name", "LETTER.TXT", "Readme"}},
    {"ExcludingTheAlias", "", "-xREADME~1 ", {"A very long name", "LETTER.TXT", "README"}},
};

class DosNamesAdd : public DosNames, public ::testing::WithParamInterface<AddCase> {
protected:
    void expectPkzipStores(const AddCase& c) {
        const auto r = command("pkzip -a -k " + c.excludes + "D:\\T " + c.masks + " ");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(zipMembers(dst / "T.ZIP"), c.stored);
        const auto out = target("OUT");
        const auto x = run({"/usr/bin/unzip", "-q", (dst / "T.ZIP").string(), "-d", out.string()});
        ASSERT_EQ(x.exitCode, 0) << x.output;
        expectContents(out, c.stored);
    }
};

// A separate suite for the exclusion cases: it inherits the helper and GetParam(), but the tests
// defined on DosNamesAdd, LHARC's among them, don't run with its parameters.
class DosNamesExclude : public DosNamesAdd {};

TEST_P(DosNamesAdd, PkzipStoresWhatTheMaskPicksUnderItsHostName) {
    expectPkzipStores(GetParam());
}

TEST_P(DosNamesExclude, PkzipLeavesOutWhatTheMaskPicks) {
    expectPkzipStores(GetParam());
}

TEST_P(DosNamesAdd, LharcStoresWhatTheMaskPicksUnderItsHostName) {
    const auto& c = GetParam();
    const auto r = command("lharc a D:\\T " + c.masks + " ");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(lhaMembers(dst / "T.LZH"), c.stored);
    const auto out = target("OUT");
    const auto x = run({"/usr/bin/lha", "xq", (dst / "T.LZH").string()}, {.directory = out});
    ASSERT_EQ(x.exitCode, 0) << x.output;
    expectContents(out, c.stored);
}

INSTANTIATE_TEST_SUITE_P(Masks, DosNamesAdd, ::testing::ValuesIn(kAddCases),
                         [](const auto& info) { return std::string(info.param.what); });
INSTANTIATE_TEST_SUITE_P(Masks, DosNamesExclude, ::testing::ValuesIn(kExcludeCases),
                         [](const auto& info) { return std::string(info.param.what); });

struct ExtractCase {
    const char* what;
    std::string masks;
    Names extracted;
};

void PrintTo(const ExtractCase& c, std::ostream* os) {
    *os << c.what;
}

// Each case starts from an archive of all four files. The members carry host names, so a mask has
// to be matched against DOS names worked out at extraction: README~1 picks Readme, while README
// picks only README.
const std::vector<ExtractCase> kExtractCases = {
    {"Everything", "", kAll},
    {"TheDosNameReadme", "README", {"README"}},
    {"TheAliasOfReadme", "README~1", {"Readme"}},
    {"AWildcardOverBoth", "READ*", {"README", "Readme"}},
    {"TheAliasOfTheLongName", "AVERYL~1", {"A very long name"}},
    {"TwoMasks", "LETTER.TXT README~1", {"LETTER.TXT", "Readme"}},
};

class DosNamesExtract : public DosNames, public ::testing::WithParamInterface<ExtractCase> {};

TEST_P(DosNamesExtract, PkunzipPicksMembersByTheDosNamesTheyGet) {
    ASSERT_EQ(command("pkzip -a -k D:\\ALL ").exitCode, 0);
    const auto out = target("OUT");
    const auto r = command("pkunzip D:\\ALL E:\\OUT " + GetParam().masks);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    expectContents(out, GetParam().extracted);
}

TEST_P(DosNamesExtract, LharcPicksMembersByTheDosNamesTheyGet) {
    ASSERT_EQ(command("lharc a D:\\ALL ").exitCode, 0);
    const auto out = target("OUT");
    const auto r = command("lharc e D:\\ALL E:\\OUT\\ " + GetParam().masks);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    expectContents(out, GetParam().extracted);
}

INSTANTIATE_TEST_SUITE_P(Masks, DosNamesExtract, ::testing::ValuesIn(kExtractCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(DosNames, LharcUpdatesEachOfTwoNamesThatDifferInCase) {
    ASSERT_EQ(command("lharc a D:\\ALL ").exitCode, 0);
    writeFile(src / "Readme", "mixed, changed\n");
    setModified(src / "Readme", modifiedOf(src / "README") + 60);
    const auto r = command("lharc u D:\\ALL ");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(lhaMembers(dst / "ALL.LZH"), kAll);  // replaced in place, nothing added twice
    const auto out = target("OUT");
    ASSERT_EQ(run({"/usr/bin/lha", "xq", (dst / "ALL.LZH").string()}, {.directory = out}).exitCode, 0);
    expectContents(out, kAll);
}

TEST_F(DosNames, AnUpperCaseMemberIsReplacedByItsFileInAnotherCase) {
    ASSERT_EQ(command("lharc a D:\\OLD LETTER.TXT").exitCode, 0);
    fs::rename(src / "LETTER.TXT", src / "letter.txt");
    const auto r = command("lharc a D:\\OLD LETTER.TXT");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(lhaMembers(dst / "OLD.LZH"), Names{"letter.txt"});
}

// Each file by its DOS path first, its host name after it where they differ; no host path.
class DosNamesOutput : public DosNames {
protected:
    void expectShown(const RunResult& r, const std::vector<std::string>& lines) {
        for (const auto& line : lines)
            EXPECT_NE(r.output.find(line), std::string::npos) << "missing: " << line << "\n" << r.output;
        EXPECT_EQ(r.output.find(root.path().string()), std::string::npos) << r.output;
    }
};

TEST_F(DosNamesOutput, PkzipAndPkunzip) {
    const auto add = command("pkzip -a -k D:\\ALL ");
    ASSERT_EQ(add.exitCode, 0) << add.output;
    expectShown(add, {"adding: README (", "adding: README~1 (\"Readme\") (",
                      "adding: AVERYL~1 (\"A very long name\") (", "adding: LETTER.TXT ("});
    target("OUT");
    const auto extract = command("pkunzip D:\\ALL E:\\OUT");
    ASSERT_EQ(extract.exitCode, 0) << extract.output;
    expectShown(extract, {"Extracting: E:\\OUT\\README\n", "Extracting: E:\\OUT\\README~1 (\"Readme\")\n",
                          "Extracting: E:\\OUT\\AVERYL~1 (\"A very long name\")\n"});
}

TEST_F(DosNamesOutput, Lharc) {
    const auto add = command("lharc a D:\\ALL ");
    ASSERT_EQ(add.exitCode, 0) << add.output;
    expectShown(
        add, {"Adding: README  (", "Adding: README~1 (\"Readme\")  (", "Adding: AVERYL~1 (\"A very long name\")  ("});
    target("OUT");
    const auto extract = command("lharc e D:\\ALL E:\\OUT\\");
    ASSERT_EQ(extract.exitCode, 0) << extract.output;
    expectShown(extract, {"Extracting: E:\\OUT\\README~1 (\"Readme\")\n",
                          "Extracting: E:\\OUT\\AVERYL~1 (\"A very long name\")\n"});
}

// Three files already in the target (LETTER.TXT, README, Readme), one new (A very long name);
// the answers yes, no, all and none, and no answer at all.
struct OverwriteCase {
    const char* what;
    // What the command reads as answers, one line for each question; empty means the input ends at
    // once.
    std::string input;
    Names replaced;
    std::size_t questions;
    int status;
    std::string summary;
};

void PrintTo(const OverwriteCase& c, std::ostream* os) {
    *os << c.what;
}

const std::vector<OverwriteCase> kOverwriteCases = {
    {"All", "all\n", {"LETTER.TXT", "README", "Readme"}, 1, 0, "Done: 4 file(s) extracted, 0 skipped.\n"},
    {"None",
     "none\n",
     {},
     1,
     9,
     "Done: 1 file(s) extracted, 3 skipped; not overwritten: E:\\OUT\\LETTER.TXT, E:\\OUT\\README, "
     "E:\\OUT\\README~1 (\"Readme\").\n"},
    {"YesThenNone",
     "y\nnone\n",
     {"LETTER.TXT"},
     2,
     9,
     "Done: 2 file(s) extracted, 2 skipped; not overwritten: E:\\OUT\\README, E:\\OUT\\README~1 (\"Readme\").\n"},
    {"NoThenAll",
     "n\nALL\n",
     {"README", "Readme"},
     2,
     9,
     "Done: 3 file(s) extracted, 1 skipped; not overwritten: E:\\OUT\\LETTER.TXT.\n"},
    {"NoAnswer",
     "",
     {},
     3,
     9,
     "Done: 1 file(s) extracted, 3 skipped; not overwritten: E:\\OUT\\LETTER.TXT, E:\\OUT\\README, "
     "E:\\OUT\\README~1 (\"Readme\").\n"},
};

class DosNamesOverwrite : public DosNames, public ::testing::WithParamInterface<OverwriteCase> {
protected:
    void SetUp() override {
        out = target("OUT");
        for (const char* name : {"LETTER.TXT", "README", "Readme"}) writeFile(out / name, "mine\n");
    }

    void expectAnswered(const RunResult& r) {
        const auto& c = GetParam();
        EXPECT_EQ(r.exitCode, c.status) << r.output;
        std::size_t questions = 0;
        for (std::size_t at = r.output.find("exists. Overwrite (yes/no/all/none)?"); at != std::string::npos;
             at = r.output.find("exists. Overwrite", at + 1))
            ++questions;
        EXPECT_EQ(questions, c.questions) << r.output;
        if (c.questions == 3) {  // the file asked about by its DOS name and its host name
            EXPECT_NE(r.output.find("E:\\OUT\\README~1 (\"Readme\") exists."), std::string::npos) << r.output;
        }
        EXPECT_NE(r.output.find(c.summary), std::string::npos) << r.output;
        if (c.status != 0) {
            EXPECT_NE(r.output.find("exit status 9 (some files were not overwritten)"), std::string::npos) << r.output;
        }
        if (c.input.empty()) {
            EXPECT_NE(r.output.find("taken as no"), std::string::npos) << r.output;
        }
        EXPECT_EQ(readFile(out / "A very long name"), "long\n");
        for (const char* name : {"LETTER.TXT", "README", "Readme"}) {
            const bool replaced = std::find(c.replaced.begin(), c.replaced.end(), name) != c.replaced.end();
            EXPECT_EQ(readFile(out / name), replaced ? readFile(src / name) : "mine\n") << name;
        }
        EXPECT_TRUE(leftovers(out).empty());
    }

    fs::path out;
};

TEST_P(DosNamesOverwrite, Pkunzip) {
    ASSERT_EQ(command("pkzip -a -k D:\\ALL ").exitCode, 0);
    expectAnswered(command("pkunzip D:\\ALL E:\\OUT", GetParam().input));
}

TEST_P(DosNamesOverwrite, Lharc) {
    ASSERT_EQ(command("lharc a D:\\ALL ").exitCode, 0);
    expectAnswered(command("lharc e D:\\ALL E:\\OUT\\", GetParam().input));
}

INSTANTIATE_TEST_SUITE_P(Answers, DosNamesOverwrite, ::testing::ValuesIn(kOverwriteCases),
                         [](const auto& info) { return std::string(info.param.what); });

// An alias that the runtime shows stays its file's in the stand-in it starts: "My Documents.zip"
// is shown as MYDOCU~1.ZIP, then "My Document.zip" (which sorts first) is saved beside it. A
// fresh listing names the newcomer MYDOCU~1.ZIP; the pins that the runtime's DOS view gives the
// stand-in keep the alias the user saw.
class KeptAliases : public ArchiverTest {
protected:
    KeptAliases() {
        writeFile(root / "a/documents.txt", "the documents\n");
        writeFile(root / "b/document.txt", "the other one\n");
        zipInto(dst / "My Documents.zip", root / "a", "documents.txt");
        // As the panel shows it, kept by this process's DOS view.
        EXPECT_EQ(tz::dos::dosNameOf(dst, "My Documents.zip"), "MYDOCU~1.ZIP");
        zipInto(dst / "My Document.zip", root / "b", "document.txt");
        EXPECT_EQ(tz::dos::dosNameOf(dst, "My Document.zip"), "MYDOCU~2.ZIP");
    }

    static void zipInto(const fs::path& archive, const fs::path& dir, const std::string& member) {
        ASSERT_EQ(run({"/usr/bin/zip", "-q", archive.string(), member}, {.directory = dir}).exitCode, 0);
    }

    // The pins of the test's D: drive among those this process's DOS view gives.
    std::string pins() const {
        auto dirs = tz::dos::keptAliasPins();
        std::erase_if(dirs, [this](const tz::dos::PinnedDirectory& d) { return d.path != dst.string(); });
        return dirs.empty() ? std::string() : tz::dos::formatAliasPins(dirs);
    }
};

TEST_F(KeptAliases, PkunzipExtractsTheArchiveTheUserSaw) {
    const std::string given = pins();
    ASSERT_NE(given.find("P MYDOCU~1.ZIP My%20Documents.zip\n"), std::string::npos) << given;
    const fs::path file = root / "aliases";
    writeFile(file, given);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    const fs::path open = root / "open aliases";
    writeFile(open, given);
    fs::permissions(open, fs::perms::others_read, fs::perm_options::add);
    std::string otherInode = given;
    otherInode.replace(otherInode.find(' ', otherInode.find("\nD ") + 3) + 1, 1, "x");  // a malformed inode
    struct Case {
        const char* what;
        std::map<std::string, std::optional<std::string>> environment;
        const char* extracted;
    };
    const Case cases[] = {
        {"the pins in the environment", {{"TAZLE_ALIASES", given}}, "documents.txt"},
        {"the pins in a private file", {{"TAZLE_ALIASES_FILE", file.string()}}, "documents.txt"},
        {"no pins: a fresh listing", {}, "document.txt"},
        {"a file that others can read is not taken", {{"TAZLE_ALIASES_FILE", open.string()}}, "document.txt"},
        {"a malformed directory line is left out", {{"TAZLE_ALIASES", otherInode}}, "document.txt"},
        {"pins of another directory at the path",
         {{"TAZLE_ALIASES", "tazle-aliases 1\nD 1 2 " + dst.string() + "\nP MYDOCU~1.ZIP My%20Documents.zip\n"}},
         "document.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(work);
        fs::create_directories(work);
        const std::string line = "pkunzip -o D:\\MYDOCU~1.ZIP E:\\";
        RunOptions options = commandOptions(line);
        for (const auto& [name, value] : c.environment) options.environment[name] = value;
        const auto r = run(commandArgv(line), options);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(listFiles(work), Names{c.extracted});
    }
    // The newcomer by its own alias, with the pins.
    fs::remove_all(work);
    fs::create_directories(work);
    RunOptions options = commandOptions("pkunzip -o D:\\MYDOCU~2.ZIP E:\\");
    options.environment["TAZLE_ALIASES"] = given;
    const auto r = run(commandArgv("pkunzip -o D:\\MYDOCU~2.ZIP E:\\"), options);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(listFiles(work), Names{"document.txt"});
}

TEST_F(KeptAliases, ARemovedArchivesAliasNamesNoOther) {
    // The archive shown goes, and another takes its place in the byte order: the alias names
    // nothing, in this process and in the stand-in.
    fs::remove(dst / "My Documents.zip");
    EXPECT_FALSE(tz::dos::findDosEntry(dst, "MYDOCU~1.ZIP").has_value());
    const std::string given = pins();
    ASSERT_NE(given.find("P MYDOCU~1.ZIP My%20Documents.zip\n"), std::string::npos) << given;
    const std::string line = "pkunzip -o D:\\MYDOCU~1.ZIP E:\\";
    RunOptions options = commandOptions(line);
    options.environment["TAZLE_ALIASES"] = given;
    const auto r = run(commandArgv(line), options);
    EXPECT_NE(r.exitCode, 0) << r.output;
    EXPECT_TRUE(listFiles(work).empty());
}

}  // namespace
}  // namespace tz::arc::test
