#include "dos/dos_names.h"

#include <gtest/gtest.h>

namespace {

using namespace tz::dos;

TEST(DosNameRule, ValidAndInvalidNames) {
    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {
        {"README.TXT", true},
        {"readme.txt", true},
        {"A", true},
        {"ABCDEFGH.XYZ", true},
        {"PKZ204G.EXE", true},
        {"~$#!.(){", true},
        {"\xC4RGER.TXT", true},
        {"MYDOCU~1", true},
        {"ABCDEFGHI", false},
        {"A.ABCD", false},
        {"A.", false},
        {".A", false},
        {"", false},
        {".", false},
        {"..", false},
        {"A B", false},
        {"A.B.C", false},
        {"A+B", false},
        {"A,B", false},
        {"A;B", false},
        {"A=B", false},
        {"A[B]", false},
        {"A*", false},
        {"A?", false},
        {"A\"B", false},
        {"A<B>", false},
        {"A|B", false},
        {"A\\B", false},
        {"A/B", false},
        {"A:B", false},
        {"A\x01", false},
        {"A\x7F", false},
        {"A\xA0"
         "B",
         false},
        {"A\x81", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidDosName(c.name), c.valid) << testing::PrintToString(std::string(c.name));
}

}  // namespace

#include "dos/cp1252.h"
#include "dos/drive_table.h"

#include "dos_temp_dir.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

class DosAliases : public ::testing::Test {
protected:
    // Puts drive D: on the temporary directory, so "D:\\" in these tests is tmp.path(). C: keeps
    // its default, the host root.
    void SetUp() override { drives.map('D', tmp.path()); }

    // Host names are unique within a directory, so no entry overwrites another. The map sorts by
    // host name, so tests that care about the order of a listing use listDosDirectory itself.
    std::map<std::string, DosDirEntry> byHostName(const fs::path& dir) {
        std::map<std::string, DosDirEntry> out;
        for (auto& e : listDosDirectory(dir)) out[e.hostName] = e;
        return out;
    }

    tz::test::TempDir tmp;
    DriveTable drives;
};

TEST(AliasBasis, FirstLettersAndLastExtension) {
    struct Case {
        const char* host;
        const char* base;
        const char* ext;
    };
    const Case cases[] = {
        {"My Documents", "MYDOCUME", ""},
        {"report.final.txt", "REPORTFI", "TXT"},
        {"a b", "AB", ""},
        {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "__", "TXT"},  // 日本.txt
        {".bashrc", "BASHRC", ""},
        {"archive.tar.gz", "ARCHIVET", "GZ"},
        {"a+b,c;d=e[f].html", "A_B_C_D_", "HTM"},
        {"\xC3\xA4rger final.doc", "\xC4RGERFIN", "DOC"},  // ärger final.doc
        {"...", "_", ""},
        {"x.\xE6\x97\xA5", "X", "_"},
        {"\xFF\xFE.txt", "__", "TXT"},  // not UTF-8
    };
    for (const auto& c : cases) {
        const AliasBasis basis = aliasBasis(c.host);
        EXPECT_EQ(basis.base, c.base) << c.host;
        EXPECT_EQ(basis.extension, c.ext) << c.host;
    }
}

TEST_F(DosAliases, LongAndForeignNamesGetValidUniqueAliasesThatResolveBack) {
    const std::map<std::string, std::string> expected = {
        {"My Documents", "MYDOCU~1"},
        {"report.final.txt", "REPORT~1.TXT"},
        {"a b", "AB~1"},
        {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "__~1.TXT"},
        {"README.TXT", "README.TXT"},
        {"readme.txt", "README~1.TXT"},        // differs from README.TXT only in case
        {"\xC3\x84RGER.TXT", "\xC4RGER.TXT"},  // ÄRGER.TXT in the old set
        {"lower.c", "lower.c"},
    };
    tmp.makeDir("My Documents");
    for (const auto& [host, dos] : expected) {
        if (host != "My Documents")
            tmp.makeFile(host, host);
    }
    auto listed = byHostName(tmp.path());
    ASSERT_EQ(listed.size(), expected.size());
    std::set<std::string> seen;
    for (const auto& [host, dos] : expected) {
        const DosDirEntry& e = listed.at(host);
        EXPECT_EQ(e.dosName, dos) << host;
        EXPECT_TRUE(isValidDosName(e.dosName)) << e.dosName;
        EXPECT_EQ(e.dosName.find(' '), std::string::npos);
        EXPECT_EQ(e.aliased, utf8To1252(host) != std::optional<std::string>(dos)) << host;
        EXPECT_TRUE(seen.insert(toUpper1252(e.dosName)).second) << "twice: " << e.dosName;
        // Listing, typed path and the path a program gets back agree.
        EXPECT_EQ(resolve(drives, "D:\\" + e.dosName), tmp.path() / host) << e.dosName;
        EXPECT_EQ(resolve(drives, "d:\\" + toUpper1252(e.dosName)), tmp.path() / host) << e.dosName;
        EXPECT_EQ(drives.toDosPath(tmp.path() / host), "D:\\" + dos) << host;
    }
    EXPECT_EQ(listed.at("My Documents").longName, "My Documents");
    EXPECT_EQ(listed.at("\xE6\x97\xA5\xE6\x9C\xAC.txt").longName, "??.txt");
    EXPECT_TRUE(listed.at("My Documents").isDirectory);
}

TEST_F(DosAliases, OnlyNamesThatAreNotDosNamesAreAliased) {
    for (const char* host : {"My Documents", "KEEP.ME", "keep2.me"}) tmp.makeFile(host);
    auto listed = byHostName(tmp.path());
    EXPECT_TRUE(listed.at("My Documents").aliased);
    EXPECT_FALSE(listed.at("KEEP.ME").aliased);
    EXPECT_FALSE(listed.at("keep2.me").aliased);
    EXPECT_EQ(listed.at("keep2.me").dosName, "keep2.me");  // a valid name keeps its case
}

TEST_F(DosAliases, NumbersSkipNamesAlreadyTakenAndGrowWithTheBasis) {
    tmp.makeFile("MYDOCU~1");  // a real file that looks like an alias keeps its name
    for (char c = 'a'; c <= 'k'; ++c) tmp.makeFile(std::string("My Documents ") + c);  // in byte order
    auto entries = listDosDirectory(tmp.path());
    std::set<std::string> names;
    for (const auto& e : entries) {
        EXPECT_TRUE(isValidDosName(e.dosName)) << e.dosName;
        names.insert(toUpper1252(e.dosName));
    }
    EXPECT_EQ(names.size(), 12u);
    auto listed = byHostName(tmp.path());
    EXPECT_EQ(listed.at("MYDOCU~1").dosName, "MYDOCU~1");
    EXPECT_EQ(listed.at("My Documents a").dosName, "MYDOCU~2");
    EXPECT_EQ(listed.at("My Documents h").dosName, "MYDOCU~9");
    EXPECT_EQ(listed.at("My Documents i").dosName, "MYDOC~10");
    EXPECT_EQ(listed.at("My Documents k").dosName, "MYDOC~12");
}

// The numbering rule written out plainly: valid names first, then each alias in listing order with
// the lowest number from 1 whose name no entry holds yet.
std::map<std::string, std::string> plainNumbering(const std::vector<std::string>& hostNames) {
    std::vector<std::string> sorted = hostNames;
    std::sort(sorted.begin(), sorted.end());
    std::set<std::string> taken;
    std::map<std::string, std::string> out;
    std::vector<std::string> aliased;
    for (const auto& host : sorted) {
        auto inSet = utf8To1252(host);
        if (inSet && isValidDosName(*inSet) && taken.insert(toUpper1252(*inSet)).second) {
            out[host] = *inSet;
        } else {
            aliased.push_back(host);
        }
    }
    for (const auto& host : aliased) {
        const AliasBasis basis = aliasBasis(host);
        for (int number = 1;; ++number) {
            const std::string tail = "~" + std::to_string(number);
            std::string name = basis.base.substr(0, kMaxBaseLength - tail.size()) + tail;
            if (!basis.extension.empty())
                name += "." + basis.extension;
            if (taken.insert(toUpper1252(name)).second) {
                out[host] = name;
                break;
            }
        }
    }
    return out;
}

// The format must take exactly one int. Its leading zeros make the byte order equal to the
// counting order, so the file with number i also comes at place i among its group.
std::vector<std::string> numbered(const char* format, int count) {
    std::vector<std::string> names;
    char name[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, format, i);
        names.push_back(name);
    }
    return names;
}

// count names that differ only in the number of blanks between head and tail
std::vector<std::string> blanksBetween(const std::string& head, const std::string& tail, int count) {
    std::vector<std::string> names;
    // A blank sorts before a letter, so the name with the most blanks comes first. Of twelve names
    // between "ab" and "cd", the one with 12 blanks gets ABCD~1 and the one with a single blank
    // gets ABCD~12.
    for (int i = 1; i <= count; ++i) names.push_back(head + std::string(static_cast<std::size_t>(i), ' ') + tail);
    return names;
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

struct NumberingCase {
    const char* name;
    std::vector<std::string> hostNames;
    std::map<std::string, std::string> spots;  // a few entries and the DOS names they must get
};

std::ostream& operator<<(std::ostream& os, const NumberingCase& c) {
    return os << c.name;
}

const NumberingCase kNumberingCases[] = {
    {"ExistingAliasesAndGaps",
     joined({{"LONGNA~1", "longna~3", "LONGNA~4.TXT", "LONGN~10", "LONGN~12"}, numbered("long name %02d", 25)}),
     {{"long name 00", "LONGNA~2"},
      {"long name 01", "LONGNA~4"},
      {"long name 06", "LONGNA~9"},
      {"long name 07", "LONGN~11"},
      {"long name 08", "LONGN~13"},
      {"longna~3", "longna~3"}}},
    {"NamesDifferingInCase",
     {"README.TXT", "Readme.txt", "readme.TXT", "read me.txt", "READ ME.TXT", "\xC3\xA4rger datei.txt",
      "\xC3\x84rger datei.txt", "\xC3\x84RGER.TXT", "\xC3\xA4rger.txt"},
     {{"READ ME.TXT", "README~1.TXT"},
      {"README.TXT", "README.TXT"},
      {"Readme.txt", "README~2.TXT"},
      {"read me.txt", "README~3.TXT"},
      {"readme.TXT", "README~4.TXT"},
      {"\xC3\x84rger datei.txt", "\xC4RGERD~1.TXT"},
      {"\xC3\xA4rger datei.txt", "\xC4RGERD~2.TXT"},
      {"\xC3\xA4rger.txt", "\xC4RGER~1.TXT"}}},
    {"TwoBasesShareTheTwoDigitPrefix",
     joined({numbered("LONGNAME %02d", 15), numbered("LONGNBME %02d", 15)}),
     {{"LONGNAME 08", "LONGNA~9"},
      {"LONGNAME 09", "LONGN~10"},
      {"LONGNAME 14", "LONGN~15"},
      {"LONGNBME 00", "LONGNB~1"},
      {"LONGNBME 09", "LONGN~16"},
      {"LONGNBME 14", "LONGN~21"}}},
    {"ShortBasesAndExtensions",
     joined({blanksBetween("ab", "cd", 12),
             numbered("abcdef g%02d.text", 11),
             numbered("abcdef g%02d.tex", 11),
             {"ABCDEF~1.TEX", "abcde~10.tex"}}),
     {{"ab            cd", "ABCD~1"},
      {"ab   cd", "ABCD~10"},
      {"ab cd", "ABCD~12"},
      {"abcdef g00.tex", "ABCDEF~2.TEX"},
      {"abcdef g03.text", "ABCDEF~9.TEX"},
      {"abcdef g04.tex", "ABCDE~11.TEX"},
      {"abcdef g10.text", "ABCDE~24.TEX"}}},
    {"HundredsWidth",
     joined({numbered("Verylongname %03d", 120), {"VERYL~99", "VERY~100", "VERYLO~5", "VERY~102"}}),
     {{"Verylongname 003", "VERYLO~4"},
      {"Verylongname 004", "VERYLO~6"},
      {"Verylongname 096", "VERYL~98"},
      {"Verylongname 097", "VERY~101"},
      {"Verylongname 098", "VERY~103"},
      {"Verylongname 119", "VERY~124"}}},
    {"ThousandsWidth",
     numbered("thousands of names %04d", 1005),
     {{"thousands of names 0998", "THOU~999"},
      {"thousands of names 0999", "THO~1000"},
      {"thousands of names 1004", "THO~1005"}}},
};

class AliasNumbering : public ::testing::TestWithParam<NumberingCase> {};

TEST_P(AliasNumbering, GivesTheLowestFreeNumberOfEachBasis) {
    const NumberingCase& c = GetParam();
    tz::test::TempDir tmp;
    for (const auto& host : c.hostNames) tmp.makeFile(host);
    std::map<std::string, std::string> listed;
    for (const auto& e : listDosDirectory(tmp.path())) listed[e.hostName] = e.dosName;
    // Computed from the names alone, without the disk. The spots checked below are fixed text, so
    // they would still catch an error that the listing and this function had in common.
    const auto expected = plainNumbering(c.hostNames);
    ASSERT_EQ(listed.size(), c.hostNames.size());
    for (const auto& [host, dos] : expected) EXPECT_EQ(listed.at(host), dos) << host;
    for (const auto& [host, dos] : c.spots) EXPECT_EQ(listed.at(host), dos) << host;
}

INSTANTIATE_TEST_SUITE_P(Directories, AliasNumbering, ::testing::ValuesIn(kNumberingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DosAliases, NamesNotOnDiskAreNamedAsADirectoryHoldingThemWouldBe) {
    const std::vector<std::string> hosts{"Readme", "README", "My Documents", "MYDOCU~1", "sub", "c.d.e"};
    for (const auto& host : hosts) {
        if (host == "sub")
            fs::create_directory(tmp.path() / host);
        else
            tmp.makeFile(host);
    }
    std::vector<HostDirName> names;
    for (const auto& host : hosts) names.push_back({host, host == "sub"});
    names.push_back({"Readme", false});  // a name given twice counts once
    const auto named = nameDosEntries(names);
    const auto listed = listDosDirectory(tmp.path());
    ASSERT_EQ(named.size(), listed.size());
    for (std::size_t i = 0; i < named.size(); ++i) {
        EXPECT_EQ(named[i].hostName, listed[i].hostName);
        EXPECT_EQ(named[i].dosName, listed[i].dosName) << named[i].hostName;
        EXPECT_EQ(named[i].isDirectory, listed[i].isDirectory) << named[i].hostName;
    }
    const DosDirEntry* alias = findDosEntryIn(named, "readme~1");
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->hostName, "Readme");
    EXPECT_EQ(findDosEntryIn(named, "nothing"), nullptr);
}

TEST_F(DosAliases, NamesStayWhileTheDirectoryDoesNotChange) {
    for (const char* host : {"b long name", "a long name", "c.d.e", "Zz Top"}) tmp.makeFile(host);
    auto first = listDosDirectory(tmp.path());
    auto second = listDosDirectory(tmp.path());
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].hostName, second[i].hostName);
        EXPECT_EQ(first[i].dosName, second[i].dosName);
    }
    // Opening a file does not change its directory's list of names.
    tz::test::readFile(tmp.path() / "b long name");
    const auto before =
        std::find_if(first.begin(), first.end(), [](const auto& e) { return e.hostName == "b long name"; });
    ASSERT_NE(before, first.end());
    EXPECT_EQ(byHostName(tmp.path()).at("b long name").dosName, before->dosName);
}

TEST_F(DosAliases, PathThroughAnAliasedDirectory) {
    tmp.makeFile("My Documents/Old Letters/brief.txt", "text");
    EXPECT_EQ(resolve(drives, "D:\\MYDOCU~1\\OLDLET~1\\BRIEF.TXT"), tmp.path() / "My Documents/Old Letters/brief.txt");
    EXPECT_EQ(drives.toDosPath(tmp.path() / "My Documents/Old Letters/brief.txt"), "D:\\MYDOCU~1\\OLDLET~1\\brief.txt");
    auto fresh = resolvePath(drives, DosState{}, "D:\\MYDOCU~1\\NEW.TXT");  // a file to be made there
    ASSERT_TRUE(fresh.has_value());
    EXPECT_FALSE(fresh->exists);
    EXPECT_EQ(fresh->host, tmp.path() / "My Documents/NEW.TXT");
    EXPECT_EQ(fresh->dosPath, "D:\\MYDOCU~1\\NEW.TXT");
}

TEST_F(DosAliases, ChangeDirThroughAnAlias) {
    tmp.makeDir("My Files/Sub Dir");
    DosState state;
    // Drives count from A as 0, so 3 is D:, which SetUp mapped to the temporary directory.
    // currentDirs uses the same index.
    state.currentDrive = 3;
    ASSERT_EQ(changeDir(drives, state, "\\myfile~1"), DosError::None);
    // The directory is stored with its alias in capitals and not as typed. The relative step after
    // it is added to this stored path, which gives "\\MYFILE~1\\SUBDIR~1".
    EXPECT_EQ(state.currentDirs[3], "\\MYFILE~1");
    ASSERT_EQ(changeDir(drives, state, "SUBDIR~1"), DosError::None);
    EXPECT_EQ(state.currentDirs[3], "\\MYFILE~1\\SUBDIR~1");
    EXPECT_EQ(resolve(drives, state, "."), tmp.path() / "My Files/Sub Dir");
}

TEST_F(DosAliases, TypedLongNamesStillFindTheirFiles) {
    tmp.makeFile("My Documents/report.final.txt");
    EXPECT_EQ(resolve(drives, "D:\\My Documents\\report.final.txt"), tmp.path() / "My Documents/report.final.txt");
    // A long name is also found when its case differs from the one on disk, just as an alias is.
    EXPECT_EQ(resolve(drives, "D:\\my documents\\REPORT.FINAL.TXT"), tmp.path() / "My Documents/report.final.txt");
    // The DOS path given back holds the aliases, never a blank.
    auto r = resolvePath(drives, DosState{}, "D:\\My Documents\\report.final.txt");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->dosPath, "D:\\MYDOCU~1\\REPORT~1.TXT");
}

TEST_F(DosAliases, DosNameOfAFileNotYetThere) {
    tmp.makeFile("My Documents");
    EXPECT_EQ(dosNameOf(tmp.path(), "NEW.ZIP"), "NEW.ZIP");
    EXPECT_EQ(dosNameOf(tmp.path(), "new file.zip"), std::nullopt);  // no DOS name to give
    EXPECT_EQ(dosNameOf(tmp.path(), "MYDOCU~1"), std::nullopt);      // the alias of another file
}

std::string shown(const std::vector<DosDirEntry>& entries) {
    std::string out;
    for (const auto& e : entries) out += e.hostName + "=" + e.dosName + (e.aliased ? "" : "!") + " ";
    return out;
}

std::vector<HostDirName> files(std::initializer_list<const char*> hosts) {
    std::vector<HostDirName> out;
    for (const char* host : hosts) out.push_back({host, false});
    return out;
}

// Pins: each gives its host name its DOS name (or keeps it unused); the rest by the rule around.
TEST(PinnedNames, PinsComeFirstAndTheRestIsNamedAroundThem) {
    struct Case {
        const char* what;
        std::vector<AliasPin> pins;
        const char* expected;  // host=DOS, "!" after a DOS name that is the host's own
    };
    const auto hosts = files({"My Doc.zip", "My Documents.zip", "README.TXT", "readme.txt"});
    const Case cases[] = {
        {"no pins: the rule",
         {},
         "My Doc.zip=MYDOC~1.ZIP My Documents.zip=MYDOCU~1.ZIP README.TXT=README.TXT! readme.txt=README~1.TXT "},
        {"a pin there",
         {{"MYDOCU~7.ZIP", "My Documents.zip"}},
         "My Doc.zip=MYDOC~1.ZIP My Documents.zip=MYDOCU~7.ZIP README.TXT=README.TXT! readme.txt=README~1.TXT "},
        {"a pin of a name gone keeps its number unused",
         {{"MYDOCU~1.ZIP", "My Document.zip"}},
         "My Doc.zip=MYDOC~1.ZIP My Documents.zip=MYDOCU~2.ZIP README.TXT=README.TXT! readme.txt=README~1.TXT "},
        {"a pin over a name of its own",
         {{"README~1.TXT", "README.TXT"}},
         "My Doc.zip=MYDOC~1.ZIP My Documents.zip=MYDOCU~1.ZIP README.TXT=README~1.TXT readme.txt=readme.txt! "},
        {"the first pin of a host name and of a DOS name counts",
         {{"MYDOCU~3.ZIP", "My Documents.zip"}, {"MYDOCU~4.ZIP", "My Documents.zip"}, {"mydocu~3.zip", "My Doc.zip"}},
         "My Doc.zip=MYDOC~1.ZIP My Documents.zip=MYDOCU~3.ZIP README.TXT=README.TXT! readme.txt=README~1.TXT "},
        {"an invalid DOS name is no pin",
         {{"MY DOCU~1.ZIP", "My Doc.zip"}, {"", "README.TXT"}},
         "My Doc.zip=MYDOC~1.ZIP My Documents.zip=MYDOCU~1.ZIP README.TXT=README.TXT! readme.txt=README~1.TXT "},
    };
    for (const auto& c : cases) EXPECT_EQ(shown(nameDosEntries(hosts, c.pins)), c.expected) << c.what;
}

// A kept listing as its directory changes: the names there keep theirs.
TEST(KeptNames, NamesAddedTakeFreeNumbersAndNoneMoves) {
    struct Step {
        std::vector<KeptDosNames::Change> changes;  // in byte order
        const char* expected;
    };
    struct Case {
        const char* what;
        std::vector<HostDirName> start;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a name that sorts first",
         files({"Long Name b", "Long Name c"}),
         {{{{"Long Name a", false}}, "Long Name a=LONGNA~3 Long Name b=LONGNA~1 Long Name c=LONGNA~2 "}}},
        {"a name gone, its number kept, then back",
         files({"Long Name a", "Long Name b"}),
         {{{{"Long Name a", std::nullopt}}, "Long Name b=LONGNA~2 "},
          {{{"Long Name 0", false}}, "Long Name 0=LONGNA~3 Long Name b=LONGNA~2 "},
          {{{"Long Name a", false}}, "Long Name 0=LONGNA~3 Long Name a=LONGNA~1 Long Name b=LONGNA~2 "}}},
        {"a name of the same case-blind name as one there",
         files({"readme.txt"}),
         {{{{"README.TXT", false}}, "README.TXT=README~1.TXT readme.txt=readme.txt! "}}},
        {"a name of its own that a name gone had as its alias",
         files({"My Documents", "x"}),
         {{{{"My Documents", std::nullopt}}, "x=x! "},
          {{{"MYDOCU~1", false}}, "MYDOCU~1=MYDOCU~1! x=x! "},
          {{{"My Documents", false}}, "MYDOCU~1=MYDOCU~1! My Documents=MYDOCU~2 x=x! "}}},
        {"a name of its own gone is free for a name of the same",
         files({"README.TXT", "readme.txt"}),
         {{{{"README.TXT", std::nullopt}}, "readme.txt=README~1.TXT "},
          {{{"Readme.txt", false}}, "Readme.txt=Readme.txt! readme.txt=README~1.TXT "}}},
        {"a file made a directory keeps its name",
         files({"My Documents"}),
         {{{{"My Documents", true}}, "My Documents=MYDOCU~1 "}}},
        {"names added at once: own names first, then numbers in byte order",
         files({"Long Name m"}),
         {{{{"LONGNA~2", false}, {"Long Name a", false}, {"Long Name z", false}},
           "LONGNA~2=LONGNA~2! Long Name a=LONGNA~3 Long Name m=LONGNA~1 Long Name z=LONGNA~4 "}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto entries = nameDosEntries(c.start);
        KeptDosNames kept(entries, {});
        for (const auto& step : c.steps) {
            entries = kept.apply(entries, step.changes);
            EXPECT_EQ(shown(entries), step.expected);
        }
    }
}

// The pins that make a fresh listing of the same names give a kept listing: none where the rule
// gives it, else enough that it comes out exactly.
TEST(KeptNames, PinsToKeepGiveTheKeptNamesExactly) {
    struct Case {
        const char* what;
        std::vector<HostDirName> start;
        std::vector<KeptDosNames::Change> changes;
        std::size_t pins;  // how many are needed
    };
    std::vector<HostDirName> many;
    for (int i = 1; i <= 50; ++i) many.push_back({"Long Name " + std::to_string(100 + i), false});
    const Case cases[] = {
        {"no change", files({"Long Name a", "Long Name b"}), {}, 0},
        {"a name added last", files({"Long Name a"}), {{"Long Name b", false}}, 0},
        {"a name that sorts first", files({"Long Name b", "Long Name c"}), {{"Long Name a", false}}, 3},
        {"a name gone: its alias kept moves no other",
         files({"Long Name a", "Long Name b"}),
         {{"Long Name a", std::nullopt}},
         1},
        {"a name sorting first beside many", many, {{"Long Name 000", false}}, 51},
        {"case-blind names", files({"readme.txt"}), {{"README.TXT", false}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto entries = nameDosEntries(c.start);
        KeptDosNames kept(entries, {});
        entries = kept.apply(entries, c.changes);
        const auto pins = pinsToKeep(entries, kept.kept());
        EXPECT_EQ(pins.size(), c.pins);
        std::vector<HostDirName> names;
        for (const auto& e : entries) names.push_back({e.hostName, e.isDirectory});
        EXPECT_EQ(shown(nameDosEntries(names, pins)), shown(entries));
        // A kept listing started from those pins keeps the names gone unused as well.
        KeptDosNames again(nameDosEntries(names, pins), pins);
        EXPECT_EQ(again.keptCount(), kept.keptCount());
    }
}

}  // namespace
