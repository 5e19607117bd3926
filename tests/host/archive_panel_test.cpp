// tazle with an archive open in a panel, run headless from a script: Enter and "..", F5 out of
// it through the stand-ins, a damaged archive, and the caret's file as the front-ends' selection.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "crafted_archive.h"
#include "support/child_process.h"
#include "support/module_dir.h"
#include "test_support.h"
#include "tools/recorder_log.h"

namespace {

namespace fs = std::filesystem;
using tz::arc::test::readFile;
using tz::arc::test::writeFile;

class ArchivePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        modules = dir / "modules";
        tz::test::linkModules(TAZLE_MODULE_DIR, modules);
        for (const char* d : {"src", "dst", "tree/DATA/SUB", "bin"}) fs::create_directories(dir / d);
        writeFile(dir / "tree" / "README.TXT", "read me\n");
        writeFile(dir / "tree" / "NOTES.TXT", "some notes\n");
        writeFile(dir / "tree" / "A long name.txt", "long\n");
        writeFile(dir / "tree" / "DATA" / "LEVEL1.DAT", std::string(3000, 'q'));
        writeFile(dir / "tree" / "DATA" / "SUB" / "DEEP.TXT", "deep\n");
        tz::arc::test::RunOptions options;
        options.directory = dir / "tree";
        ASSERT_EQ(tz::arc::test::runArchiver("pkzip", {"-p", "-r", "GAME.ZIP"}, options).exitCode, 0);
        ASSERT_EQ(tz::arc::test::runArchiver("lharc", {"a", "/r", "GAME.LZH"}, options).exitCode, 0);
        fs::rename(dir / "tree" / "GAME.ZIP", dir / "src" / "GAME.ZIP");
        fs::rename(dir / "tree" / "GAME.LZH", dir / "src" / "GAME.LZH");
    }

    // The screens the script printed, each as one text.
    struct Run {
        int status = -1;
        std::string out;
        std::vector<std::string> screens;
    };
    Run script(const std::string& text, const std::vector<std::string>& env = {}) {
        writeFile(dir / "script.txt", text);
        const auto r =
            tz::test::runProgram({std::string(TAZLE_BIN_DIR) + "/tazle", "--check-memory", "--headless", "--script",
                                  (dir / "script.txt").string(), "--drive", "D=" + dir.string(), "--settings",
                                  (dir / "tazle.ini").string(), "--modules", modules.string(), "D:\\SRC", "D:\\DST"},
                                 env);
        Run run{r.status, r.out, {}};
        std::istringstream in(r.out);
        bool inside = false;
        for (std::string line; std::getline(in, line);) {
            if (line == "--- screen") {
                run.screens.emplace_back();
                inside = true;
            } else if (line == "---") {
                inside = false;
            } else if (inside) {
                run.screens.back() += line + "\n";
            }
        }
        return run;
    }
    static std::string rowWith(const std::string& screen, const std::string& text) {
        std::istringstream in(screen);
        for (std::string line; std::getline(in, line);)
            if (line.find(text) != std::string::npos)
                return line;
        return {};
    }

    tz::arc::test::TempDir temp;
    fs::path dir = temp.path();
    fs::path modules;
};

TEST_F(ArchivePanelTest, EnterOpensAZipOrAnLzhAsAFolderAndDotDotLeavesWithTheCaretOnIt) {
    // The LZH under another extension: it is known by its content.
    fs::rename(dir / "src" / "GAME.LZH", dir / "src" / "GAME.DAT");
    for (const std::string name : {"GAME.ZIP", "GAME.DAT"}) {
        SCOPED_TRACE(name);
        const auto r = script("focus 301\npick 301 \"" + name +
                              "\"\nkey Enter\nscreen\npick 301 \"DATA\"\nkey Enter\nscreen\n"
                              "pick 301 \"..\"\nkey Enter\nscreen\nkey Home\nkey Enter\nscreen\n");
        ASSERT_EQ(r.status, 0) << r.out;
        ASSERT_EQ(r.screens.size(), 4u) << r.out;
        const std::string& top = r.screens[0];
        EXPECT_NE(top.find("|D:\\SRC\\" + name + " "), std::string::npos) << top;
        EXPECT_NE(rowWith(top, "DATA ").find("<DIR>"), std::string::npos) << top;
        EXPECT_NE(rowWith(top, "README.TXT").find(" 8 "), std::string::npos) << top;
        EXPECT_NE(rowWith(top, "ALONGN~1.TXT").find(" 5 "), std::string::npos) << top;
        const std::string& data = r.screens[1];
        EXPECT_NE(data.find("|D:\\SRC\\" + name + "\\DATA "), std::string::npos) << data;
        EXPECT_NE(rowWith(data, "SUB ").find("<DIR>"), std::string::npos) << data;
        EXPECT_NE(rowWith(data, "LEVEL1.DAT").find(" 3000 "), std::string::npos) << data;
        EXPECT_EQ(data.find("README.TXT"), std::string::npos) << data;
        // Up to the archive's top, the caret on the folder left; then out, on the archive.
        EXPECT_NE(r.screens[2].find("|D:\\SRC\\" + name + " "), std::string::npos) << r.screens[2];
        EXPECT_NE(rowWith(r.screens[2], "Row 1 of").find("DATA"), std::string::npos) << r.screens[2];
        const std::string& out = r.screens[3];
        EXPECT_NE(out.find("|D:\\SRC "), std::string::npos) << out;
        EXPECT_NE(rowWith(out, "Row 1 of").find(name), std::string::npos) << out;
    }
}

TEST_F(ArchivePanelTest, F5CopiesMarkedMembersAndAFolderIntoTheOtherPanelThroughTheStandIns) {
    for (const std::string name : {"GAME.ZIP", "GAME.LZH"}) {
        SCOPED_TRACE(name);
        fs::remove_all(dir / "dst");
        fs::create_directories(dir / "dst");
        const std::string open = "focus 301\npick 301 \"" + name + "\"\nkey Enter\n";
        const auto r = script(open + "pick 301 \"README\"\npick 301 \"ALONGN\"\nkey F5\nwait\n");
        ASSERT_EQ(r.status, 0) << r.out;
        const auto folder = script(open + "pick 301 \"DATA\"\nkey Enter\npick 301 \"SUB\"\nkey F5\nwait\n");
        ASSERT_EQ(folder.status, 0) << folder.out;
        EXPECT_EQ(readFile(dir / "dst" / "README.TXT"), "read me\n");
        EXPECT_EQ(readFile(dir / "dst" / "A long name.txt"), "long\n");
        EXPECT_FALSE(fs::exists(dir / "dst" / "NOTES.TXT"));
        // A folder comes out with the archive's directories above it, and only it.
        EXPECT_EQ(readFile(dir / "dst" / "DATA" / "SUB" / "DEEP.TXT"), "deep\n");
        EXPECT_FALSE(fs::exists(dir / "dst" / "DATA" / "LEVEL1.DAT"));
        EXPECT_EQ(tz::arc::test::listFiles(dir / "dst"),
                  (std::vector<std::string>{"A long name.txt", "DATA/SUB/DEEP.TXT", "README.TXT"}));
    }
}

TEST_F(ArchivePanelTest, F5IntoAPanelThatShowsAnArchiveCopiesNothingAndSaysWhy) {
    fs::copy_file(dir / "src" / "GAME.LZH", dir / "dst" / "GAME.LZH");
    const auto r = script(
        "focus 311\npick 311 \"GAME.LZH\"\nkey Enter\nfocus 301\npick 301 \"GAME.ZIP\"\nkey Enter\n"
        "pick 301 \"README\"\nkey F5\nwait\nresize 140 32\nscreen\n");
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(r.screens.size(), 1u);
    EXPECT_NE(r.screens[0].find("Not copied: the other panel shows an archive"), std::string::npos) << r.screens[0];
    EXPECT_EQ(tz::arc::test::listFiles(dir / "dst"), (std::vector<std::string>{"GAME.LZH"}));
}

// F6 to F8 in an archive, and a copy from a directory into a panel that shows one, touch no file:
// a member's name must not lead them to the file of that name in the archive's directory.
TEST_F(ArchivePanelTest, TheFileKeysInAnArchiveOrIntoOneTouchNothing) {
    writeFile(dir / "src" / "README.TXT", "the user's own\n");
    const std::string open = "focus 301\npick 301 \"GAME.ZIP\"\nkey Enter\npick 301 \"README\"\n";
    for (const char* key : {"F6", "F7", "F8"}) {
        SCOPED_TRACE(key);
        const auto r = script(open + "key " + key + "\nkey Enter\nkey Enter\nwait\nresize 140 32\nscreen\n");
        ASSERT_EQ(r.status, 0) << r.out;
        ASSERT_EQ(r.screens.size(), 1u) << r.out;
        EXPECT_NE(r.screens[0].find("Only F5 takes members out of an archive"), std::string::npos) << r.screens[0];
    }
    fs::copy_file(dir / "src" / "GAME.ZIP", dir / "dst" / "GAME.ZIP");
    const auto into = script(
        "focus 311\npick 311 \"GAME.ZIP\"\nkey Enter\nfocus 301\npick 301 \"README.TXT\"\n"
        "key F6\nkey Enter\nwait\nresize 140 32\nscreen\n");
    ASSERT_EQ(into.status, 0) << into.out;
    ASSERT_EQ(into.screens.size(), 1u) << into.out;
    EXPECT_NE(into.screens[0].find("Not copied: the other panel shows an archive"), std::string::npos)
        << into.screens[0];
    EXPECT_EQ(readFile(dir / "src" / "README.TXT"), "the user's own\n");
    EXPECT_EQ(tz::arc::test::listFiles(dir / "src"), (std::vector<std::string>{"GAME.LZH", "GAME.ZIP", "README.TXT"}));
    EXPECT_EQ(tz::arc::test::listFiles(dir / "dst"), (std::vector<std::string>{"GAME.ZIP"}));
}

TEST_F(ArchivePanelTest, F3ViewsATextMemberNumberedABinaryOneInHexAndFindsAText) {
    writeFile(dir / "src" / "PLAIN.BIN", std::string("\x7f"
                                                     "ELF\x02\x01\0\0",
                                                     8));
    const auto r = script(
        "focus 301\npick 301 \"GAME.LZH\"\nkey Enter\npick 301 \"NOTES\"\nkey F3\nscreen\nkey Esc\n"
        "pick 301 \"DATA\"\nkey Enter\npick 301 \"LEVEL1\"\nkey F3\nscreen\ntype \"/\"\ntype \"ZZZ\"\nkey Enter\n"
        "screen\nkey F3\nscreen\nkey Home\nkey Enter\nkey Home\nkey Enter\npick 301 \"PLAIN\"\nkey F3\nscreen\nkey "
        "Esc\n");
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(r.screens.size(), 5u) << r.out;
    EXPECT_NE(r.screens[0].find("|>     1  some notes"), std::string::npos) << r.screens[0];
    EXPECT_NE(r.screens[0].find("D:\\SRC\\GAME.LZH\\NOTES.TXT   1 line "), std::string::npos) << r.screens[0];
    // 3000 letters on one line; no Z in them.
    EXPECT_NE(r.screens[1].find("|>     1  qqqq"), std::string::npos) << r.screens[1];
    EXPECT_NE(r.screens[2].find("not found"), std::string::npos) << r.screens[2];
    EXPECT_NE(r.screens[2].find("|>     1  qqqq"), std::string::npos) << r.screens[2];
    // F3 closed it: the panel is back.
    EXPECT_NE(r.screens[3].find("|D:\\SRC\\GAME.LZH\\DATA "), std::string::npos) << r.screens[3];
    EXPECT_NE(r.screens[4].find("|>00000000  7F 45 4C 46 02 01 00 00"), std::string::npos) << r.screens[4];
    EXPECT_NE(r.screens[4].find("|.ELF....|"), std::string::npos) << r.screens[4];
}

TEST_F(ArchivePanelTest, ADamagedArchiveSaysWhatIsWrongOnTheStatusLineAndShowsNothing) {
    const std::string whole = readFile(dir / "src" / "GAME.ZIP");
    writeFile(dir / "src" / "CUT.ZIP", whole.substr(0, whole.size() - 30));
    const auto r = script("focus 301\npick 301 \"CUT.ZIP\"\nkey Enter\nscreen\n");
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(r.screens.size(), 1u);
    const std::string status = rowWith(r.screens[0], "Row 1 of");
    EXPECT_NE(status.find("CUT.ZIP: not a readable ZIP archive"), std::string::npos) << r.screens[0];
    EXPECT_EQ(r.screens[0].find("README"), std::string::npos) << r.screens[0];
    EXPECT_NE(r.screens[0].find("|D:\\SRC\\CUT.ZIP "), std::string::npos) << r.screens[0];
}

TEST_F(ArchivePanelTest, AHostileArchiveShowsAPathLeavingItsTopAsRefusedAndNamesWithControlsEscaped) {
    tz::arc::test::writeCrafted(tz::arc::test::Format::Zip, dir / "src" / "EVIL.ZIP",
                                {{"../../escape.txt", "out"}, {"bell\x07name\x1b[2J.txt", "ctl"}}, dir);
    const auto r = script(
        "focus 301\npick 301 \"EVIL.ZIP\"\nkey Enter\nkey Down\nscreen\nkey Enter\nkey Down\nscreen\n"
        "key Enter\nkey F3\nresize 140 32\nscreen\n");
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(r.screens.size(), 3u) << r.out;
    // The name with controls under an alias, its real name escaped; the path that leaves, refused.
    EXPECT_NE(rowWith(r.screens[0], "Row 1 of").find("bell^Gname^[[2J.txt"), std::string::npos) << r.screens[0];
    EXPECT_EQ(r.screens[0].find('\x1b'), std::string::npos);
    EXPECT_NE(r.screens[1].find("<REFUSED>"), std::string::npos) << r.screens[1];
    EXPECT_NE(rowWith(r.screens[1], "Row 1 of").find("refused: ../../escape.txt leaves the archive's top"),
              std::string::npos)
        << r.screens[1];
    // Enter on either went nowhere; F3 shows nothing of the refused one.
    EXPECT_NE(r.screens[2].find("|D:\\SRC\\EVIL.ZIP "), std::string::npos) << r.screens[2];
    EXPECT_FALSE(fs::exists(dir / "escape.txt"));
}

TEST_F(ArchivePanelTest, ThePkUnZipPresetTakesTheArchiveUnderTheCaretWhenNothingIsMarked) {
    fs::create_symlink(tz::test::recorderProgram(), dir / "bin" / "pkunzip");
    const std::vector<std::string> env = {"RECORDER_LOG=" + (dir / "log.txt").string(),
                                          "PATH=" + (dir / "bin").string() + ":/usr/bin:/bin"};
    struct Case {
        std::string keys, archive;
    } cases[] = {
        {"key Down\nkey Down\n", "GAME.ZIP"},                        // the caret's file
        {"key Down\nkey Space\nkey Down\n", "GAME.LZH"},             // a mark wins
        {"key Down\nkey Space\nkey Space\nkey Down\n", "GAME.ZIP"},  // a mark taken back
        {"", "tmp"},                                                 // ".." is no selection
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        fs::remove(dir / "log.txt");
        const auto r =
            script("focus 301\n" + c.keys + "click 1361\nexpect \"Setup PKUnZip\"\nkey Enter\nwait\nscreen\n", env);
        ASSERT_EQ(r.status, 0) << r.out;
        const auto records = tz::test::readRecorderLog(dir / "log.txt");
        ASSERT_EQ(records.size(), 1u) << r.out;
        EXPECT_EQ(records[0].envValue("TAZLE_COMMAND_LINE"), "pkunzip D:\\SRC\\" + c.archive + " D:\\DST");
        // The lent selection is taken back: no mark is left where there was none.
        ASSERT_EQ(r.screens.size(), 1u);
        EXPECT_EQ(rowWith(r.screens[0], "*GAME.ZIP"), "") << r.screens[0];
    }
}

}  // namespace
