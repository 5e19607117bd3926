// Member names that hold the bytes a terminal takes as controls (ESC sequences, BEL, CR,
// backspace, line breaks, DEL, C1 controls): both extracting programs show them escaped in every
// line they print, and write no such name to the disk.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>

#include "archiver_fixture.h"
#include "crafted_archive.h"
#include "test_support.h"

namespace tz::arc::test {
namespace {
namespace fs = std::filesystem;

// The bytes of `output` a terminal would take as controls, with where they stand; nothing
// when there are none. Line ends are the one control allowed; no name of these tests holds a
// character whose UTF-8 needs a byte from 0x80 to 0x9F, so any such byte is (part of) a C1
// control.
std::string rawControls(const std::string& output) {
    std::string found;
    for (std::size_t i = 0; i < output.size(); ++i) {
        const auto c = static_cast<unsigned char>(output[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F || (c >= 0x80 && c <= 0x9F)) {
            char text[32];
            std::snprintf(text, sizeof text, "0x%02X at %zu; ", c, i);
            found += text;
        }
    }
    return found;
}

struct ControlCase {
    const char* name;
    std::vector<CraftedMember> members;
    std::function<void(const fs::path& target)> prepare;
    std::string input;  // the answers
    int status;
    std::vector<std::string> shown;                     // each stands in one line of the output (escaped names)
    std::vector<std::string> after;                     // the files in the target after the run
    std::function<void(const fs::path& target)> check;  // more to look at after the run
};

void PrintTo(const ControlCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string kClear = "\x1b[2J\x1b[H";  // clears the screen, the cursor home

std::vector<ControlCase> controlCases() {
    return {
        // Each control is left out of the name on disk, as unzip leaves C0 controls and DEL out;
        // C1 controls in UTF-8 as well. A byte that is no UTF-8 stays (a letter of another
        // character set), and is shown escaped.
        {"NamesLoseTheirControlsOnDisk",
         {{"a" + kClear + "b.txt", "1"},
          {"bel\a.txt", "2"},
          {"cr\rx.txt", "3"},
          {"bs\b.txt", "4"},
          {"del\x7f.txt", "5"},
          {"nl\nx.txt", "6"},
          {"tab\tx.txt", "7"},
          {"c1\xc2\x9b.txt", "8"},
          {"d\x1bir/f.txt", "9"},
          {"s\x9b.txt", "10"}},
         {},
         "",
         0,
         {"(\"sM-^[.txt\")"},
         {"a[2J[Hb.txt", "bel.txt", "bs.txt", "c1.txt", "crx.txt", "del.txt", "dir/f.txt", "nlx.txt", "s\x9b.txt",
          "tabx.txt"},
         {}},
        // A member that is skipped is named as it is stored, escaped, on one line.
        {"ASkippedLinkIsNamedEscaped",
         {{"l" + kClear + "ink", "a.txt", true}, {"l\nfake line", "a.txt", true}, {"a.txt", "A"}},
         {},
         "",
         0,
         {"skipped symbolic link l^[[2J^[[Hink", "skipped symbolic link l^Jfake line"},
         {"a.txt"},
         {}},
        // The question names the file that the member would replace, and the last line names
        // the one kept; a file of the user's whose name holds the controls is not touched.
        {"TheQuestionAndTheLastLineNameTheFileWithoutControls",
         {{"a" + kClear + "b.txt", "from the archive"}},
         [](const fs::path& target) {
             writeFile(target / ("a" + kClear + "b.txt"), "mine, raw");
             writeFile(target / "a[2J[Hb.txt", "mine");
         },
         "n\n",
         9,
         {"(\"a[2J[Hb.txt\") exists. Overwrite (yes/no/all/none)? n", "not overwritten: E:\\"},
         {"a" + kClear + "b.txt", "a[2J[Hb.txt"},
         [](const fs::path& target) {
             EXPECT_EQ(readFile(target / ("a" + kClear + "b.txt")), "mine, raw");
             EXPECT_EQ(readFile(target / "a[2J[Hb.txt"), "mine");
         }},
        // A name made of nothing but controls keeps nothing to be written under.
        {"ANameOfControlsOnlyIsSkipped", {{"\a\x1b", "gone"}, {"a.txt", "A"}}, {}, "", 0, {}, {"a.txt"}, {}},
    };
}

class ControlNames : public ArchiverTest, public ::testing::WithParamInterface<std::tuple<ControlCase, Format>> {};

TEST_P(ControlNames, AreShownEscapedAndNeverWrittenToTheDisk) {
    const auto& [c, format] = GetParam();
    if (c.prepare)
        c.prepare(work);
    const bool zip = format == Format::Zip;
    const fs::path archive = dst / (zip ? "C.ZIP" : "C.LZH");
    const fs::path scratch = root / "scratch";
    fs::create_directories(scratch);
    writeCrafted(format, archive, c.members, scratch);
    fs::remove_all(scratch);

    const auto r = command(zip ? "pkunzip -d D:\\C.ZIP E:\\" : "lharc e /r D:\\C.LZH E:\\", c.input);

    EXPECT_EQ(r.exitCode, c.status) << r.output;
    EXPECT_EQ(rawControls(r.output), "") << r.output;
    for (const auto& text : c.shown) EXPECT_NE(r.output.find(text), std::string::npos) << text << "\n" << r.output;
    // No line is made by a name: each line starts as one of the program's own.
    std::size_t start = 0;
    for (std::size_t end; (end = r.output.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_NE(r.output.substr(start, end - start).rfind("fake line", 0), 0u) << r.output;
    EXPECT_EQ(listFiles(work), c.after) << r.output;
    if (c.check)
        c.check(work);
    EXPECT_TRUE(leftovers(work).empty());
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<ControlCase, Format>>& info) {
    return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == Format::Zip ? "_Zip" : "_Lha");
}

INSTANTIATE_TEST_SUITE_P(Archives, ControlNames,
                         ::testing::Combine(::testing::ValuesIn(controlCases()),
                                            ::testing::Values(Format::Zip, Format::Lha)),
                         caseName);

class ControlNameMessages : public ArchiverTest {};

// The messages of a failure name the member as it is stored, escaped.
TEST_F(ControlNameMessages, AFailureNamesTheMemberEscaped) {
    const fs::path scratch = root / "scratch";
    fs::create_directories(scratch);
    // LHA: a member whose data fails its check (stored as it is, so a flipped byte lands in it).
    const std::string data = "DATA" + makeRandom(3000, 11);
    writeCrafted(Format::Lha, dst / "D.LZH", {{"bad" + kClear + "\r\n.bin", data}}, scratch);
    std::string bytes = readFile(dst / "D.LZH");
    const auto at = bytes.find("DATA");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 1000] ^= 0x01;
    writeFile(dst / "D.LZH", bytes);
    // ZIP: a name too long for the disk.
    writeCrafted(Format::Zip, dst / "L.ZIP", {{"long" + kClear + std::string(300, 'n'), "N"}, {"a.txt", "A"}}, scratch);

    struct Case {
        std::string line;
        int status;
        std::string shown;
    } cases[] = {
        {"lharc e D:\\D.LZH E:\\", 6, "bad^[[2J^[[H^M^J.bin"},
        {"pkunzip D:\\L.ZIP E:\\", 7, "cannot extract long^[[2J^[[Hnnn"},
    };
    for (const auto& c : cases) {
        const auto r = command(c.line);
        EXPECT_EQ(r.exitCode, c.status) << c.line << "\n" << r.output;
        EXPECT_EQ(rawControls(r.output), "") << c.line << "\n" << r.output;
        EXPECT_NE(r.output.find(c.shown), std::string::npos) << c.line << "\n" << r.output;
        EXPECT_TRUE(listFiles(work).empty()) << c.line;
    }
}

// Masks pick a member by the name it gets on disk, which is the one the report shows.
TEST_F(ControlNameMessages, MasksPickTheNameWithoutItsControls) {
    const fs::path scratch = root / "scratch";
    fs::create_directories(scratch);
    const std::vector<CraftedMember> members{{"le\x1bt\ater.txt", "L"}, {"other.txt", "O"}};
    writeCrafted(Format::Zip, dst / "M.ZIP", members, scratch);
    writeCrafted(Format::Lha, dst / "M.LZH", members, scratch);
    for (const char* line : {"pkunzip D:\\M.ZIP E:\\ LETTER.TXT", "lharc e D:\\M.LZH E:\\ LETTER.TXT",
                             "pkunzip D:\\M.ZIP E:\\ LET*.*", "lharc e D:\\M.LZH E:\\ LET*.*"}) {
        fs::remove_all(work);
        fs::create_directories(work);
        const auto r = command(line);
        EXPECT_EQ(r.exitCode, 0) << line << "\n" << r.output;
        EXPECT_EQ(rawControls(r.output), "") << line << "\n" << r.output;
        EXPECT_EQ(listFiles(work), std::vector<std::string>{"letter.txt"}) << line << "\n" << r.output;
        EXPECT_NE(r.output.find("Extracting: E:\\letter.txt\n"), std::string::npos) << line << "\n" << r.output;
    }
}

// pkzip names such a file escaped; pkunzip, meeting it in a scrambled archive, finds it came out
// (under its name without the controls) and so takes the password for right.
TEST_F(ControlNameMessages, AScrambledMemberWithControlsComesOutWithItsPassword) {
    writeFile(src / ("se" + kClear + "cret.txt"), "x");
    writeFile(src / "plain.txt", "y");
    const auto zipped = command("pkzip -sPW D:\\S.ZIP");
    ASSERT_EQ(zipped.exitCode, 0) << zipped.output;
    EXPECT_EQ(rawControls(zipped.output), "") << zipped.output;
    EXPECT_NE(zipped.output.find("se^[[2J^[[Hcret.txt"), std::string::npos) << zipped.output;

    const auto r = command("pkunzip -sPW D:\\S.ZIP E:\\");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(rawControls(r.output), "") << r.output;
    ASSERT_EQ(listFiles(work), (std::vector<std::string>{"plain.txt", "se[2J[Hcret.txt"})) << r.output;
    EXPECT_EQ(readFile(work / "se[2J[Hcret.txt"), "x");
}

}  // namespace
}  // namespace tz::arc::test
