// TZLULHA end to end: the host's list box and paths, the dialog worked by control ids, and the
// recorder standing for lharc.
#include <ostream>
#include <string>
#include <vector>

#include "frontend_run.h"
#include "tzwin.h"

namespace {

using tzfe::HostList;
using tzfe::PresetCase;

// Works the dialog by control id and reads back what it shows, what it saves and which command it
// starts. UnlharcRun tells the shared runner which module, caption and settings file to use. A
// test writes settings before openWith, because the dialog takes them up as it opens, then changes
// controls and ends with choose. The parameterized classes repeat this for finished commands and
// for the name preset from the host's list.
constexpr int kDirs = 111, kName = 130, kAbout = 3, kSetIni = 4, kLoadIni = 5;
const char kCaption[] = "Setup UnLHarc";

class UnlharcRun : public tzfe::FrontendRun {
protected:
    const char* moduleFile() const override { return "tzlulha.exe"; }
    const char* moduleName() const override { return "TZLULHA"; }
    const char* caption() const override { return kCaption; }

    std::filesystem::path configFile() const override { return settingsFile("tzlulha.cfg"); }
    std::filesystem::path cfg() const { return configFile(); }
};

// Only the parameter interface is added here, because UnlharcRun already brings in the GoogleTest
// fixture base; TestWithParam would bring in a second one.
class UnlharcWorked : public UnlharcRun, public ::testing::WithParamInterface<tzfe::RunCase> {};

TEST_P(UnlharcWorked, StartsTheCommandToTheByteInTheSourceDirectory) {
    checkRun(GetParam());
}

// The settings hold the directories switch; the host's first item is selected.
INSTANTIATE_TEST_SUITE_P(Runs, UnlharcWorked,
                         ::testing::Values(tzfe::RunCase{"FromTheSelectedItem",
                                                         "click 1\n",
                                                         "lharc e -x -p C:\\DL\\GAME.LZH D:\\WORK\\",
                                                         "C:\\DL",
                                                         "D:\\WORK",
                                                         {0},
                                                         HostList::Multiple,
                                                         {"game.lzh\t2048\t01-02-91"}},
                                           tzfe::RunCase{"WithDirectories",
                                                         "click 1\n",
                                                         "lharc e /r -x -p C:\\DL\\GAME.LZH D:\\WORK\\",
                                                         "C:\\DL",
                                                         "D:\\WORK",
                                                         {1},
                                                         HostList::Multiple,
                                                         {"game.lzh\t2048\t01-02-91"}},
                                           tzfe::RunCase{"FromTheRoot",
                                                         "click 1\n",
                                                         "lharc e -x -p C:\\TOOLS.LZH D:\\WORK\\",
                                                         "C:\\",
                                                         "D:\\WORK",
                                                         {0},
                                                         HostList::Multiple,
                                                         {"TOOLS.LZH\t999"}},
                                           tzfe::RunCase{"NothingSelected",
                                                         "click 1\n",
                                                         "lharc e -x -p C:\\DL\\tmp D:\\WORK\\",
                                                         "C:\\DL",
                                                         "D:\\WORK",
                                                         {0},
                                                         HostList::Multiple},
                                           // a root destination gets a second backslash
                                           tzfe::RunCase{"ToTheRoot",
                                                         "click 1\n",
                                                         "lharc e -x -p C:\\DL\\GAME.LZH D:\\\\",
                                                         "C:\\DL",
                                                         "D:\\",
                                                         {0},
                                                         HostList::Multiple,
                                                         {"game.lzh\t1"}},
                                           // any non-zero setting from the file adds the switch
                                           tzfe::RunCase{"AnyNonZeroSetting",
                                                         "click 1\n",
                                                         "lharc e /r -x -p C:\\DL\\GAME.LZH D:\\WORK\\",
                                                         "C:\\DL",
                                                         "D:\\WORK",
                                                         {2},
                                                         HostList::Multiple,
                                                         {"game.lzh\t1"}},
                                           // the field gives up the focus: its text is taken
                                           // 19 characters, the most the field keeps (a longer name is refused at OK)
                                           tzfe::RunCase{
                                               "TypedNameKeepsItsCase",
                                               "focus 130\nset 130 \"MixedCaseArchive_Na\"\nfocus 111\nclick 1\n",
                                               "lharc e -x -p C:\\DL\\MixedCaseArchive_Na D:\\WORK\\",
                                               "C:\\DL",
                                               "D:\\WORK",
                                               {},
                                               HostList::Multiple,
                                               {"game.lzh\t1"}}),
                         tzfe::RunCaseName);

TEST_F(UnlharcRun, FirstRunShowsAClearBoxAndTmp) {
    openWith("C:\\DL", "D:\\WORK", HostList::Multiple, {"a.lzh\t1"});
    EXPECT_EQ(checked(kDirs), 0u);
    EXPECT_EQ(text(kName), "tmp");
    EXPECT_EQ(readBytes(cfg()), (std::vector<unsigned char>{0, 0}));
    choose(IDOK);
    EXPECT_EQ(onlyCommand(), "lharc e -x -p C:\\DL\\tmp D:\\WORK\\");
}

TEST_F(UnlharcRun, CreateDirectoriesSetInTheDialogStandsRightAfterTheCommandWord) {
    openWith("C:\\DL", "D:\\WORK", HostList::Multiple, {"game.lzh\t1"}, {0});
    ASSERT_TRUE(driver().click(kDirs));
    EXPECT_EQ(checked(kDirs), 1u);
    choose(IDOK);
    std::string cmd = onlyCommand();
    EXPECT_EQ(cmd.rfind("lharc e /r -x ", 0), 0u) << cmd;
    EXPECT_EQ(cmd, "lharc e /r -x -p C:\\DL\\GAME.LZH D:\\WORK\\");
}

TEST_F(UnlharcRun, DirsTwoFromTheFileIsOnAndOneClickTurnsItOff) {
    writeSettings(cfg(), {2});
    openWith("C:\\DL", "D:\\WORK", HostList::Multiple, {"game.lzh\t1"}, {0});
    EXPECT_NE(checked(kDirs), 0u);
    ASSERT_TRUE(driver().click(kDirs));
    EXPECT_EQ(checked(kDirs), 0u);
    ASSERT_TRUE(driver().click(kLoadIni));  // "Load Tazle.INI" writes the file
    EXPECT_EQ(readBytes(cfg()), (std::vector<unsigned char>{0, 0}));
    choose(IDOK);
    EXPECT_EQ(onlyCommand(), "lharc e -x -p C:\\DL\\GAME.LZH D:\\WORK\\");
}

TEST_F(UnlharcRun, SettingsButtonsKeepTheirTextsAndActions) {
    openWith("C:\\DL", "D:\\WORK", HostList::Multiple, {"game.lzh\t1"}, {0});
    EXPECT_EQ(text(kSetIni), "Set Tazle.INI");
    EXPECT_EQ(text(kLoadIni), "Load Tazle.INI");
    ASSERT_TRUE(driver().click(kDirs));
    ASSERT_TRUE(driver().click(kLoadIni));  // writes
    EXPECT_EQ(readBytes(cfg()), (std::vector<unsigned char>{1, 0}));
    ASSERT_TRUE(driver().click(kDirs));
    EXPECT_EQ(checked(kDirs), 0u);
    ASSERT_TRUE(driver().set(kName, "Typed.lzh"));
    ASSERT_TRUE(driver().click(kSetIni));  // reads back, keeps the name
    EXPECT_EQ(checked(kDirs), 1u);
    EXPECT_EQ(text(kName), "Typed.lzh");
    choose(IDOK);
    EXPECT_EQ(onlyCommand(), "lharc e /r -x -p C:\\DL\\Typed.lzh D:\\WORK\\");
}

class UnlharcPreset : public UnlharcRun, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(UnlharcPreset, FieldShowsTheNameOfTheFirstSelectedItem) {
    const PresetCase& p = GetParam();
    openWith("C:\\DL", "D:\\WORK", p.kind, p.items, p.selected);
    EXPECT_EQ(text(kName), p.preset);
}

// The preset is the item's text up to the tab, in capitals and cut to 12 characters, the length of
// an 8.3 name: "LONGARCHIVE1.LZH" gives "LONGARCHIVE1". With items 2 and 1 selected the lower
// index wins, whatever order they were picked in, so the field shows "B.LZH".
INSTANTIATE_TEST_SUITE_P(
    HostLists, UnlharcPreset,
    ::testing::Values(
        PresetCase{HostList::Multiple, {"game.lzh\t2048\t01-02-91"}, {0}, "GAME.LZH"},
        PresetCase{HostList::Multiple, {"LONGARCHIVE1.LZH"}, {0}, "LONGARCHIVE1"},
        PresetCase{HostList::Multiple, {"game.lzh\t1"}, {}, "tmp"},
        PresetCase{HostList::Multiple, {"a.lzh\t1", "b.lzh\t2", "c.lzh\t3"}, {2, 1}, "B.LZH"},
        PresetCase{HostList::Single, {"one.lzh\t1", "two.lzh\t2"}, {0}, "ONE.LZH"},
        // one selection allowed and none made: the count is an error value, no item reads as
        // selected, and the walk ends past the last item
        PresetCase{HostList::Single, {"one.lzh\t1", "two.lzh\t2"}, {}, "tmp"},
        PresetCase{HostList::None, {}, {}, "tmp"},
        PresetCase{HostList::Multiple, {"longarchive1.lzh" + std::string(200, 'z') + "\t1"}, {0}, "LONGARCHIVE1"}));

TEST_F(UnlharcRun, AboutChangesNothingAndTheDialogStaysOpen) {
    openWith("C:\\DL", "D:\\WORK", HostList::Multiple, {"game.lzh\t1"}, {0});
    HWND before = dlg();
    ASSERT_TRUE(driver().click(kAbout));
    EXPECT_EQ(dlg(), before);
    EXPECT_EQ(text(kName), "GAME.LZH");
    EXPECT_TRUE(commands().empty());
    EXPECT_TRUE(messageBoxes().empty());
}

TEST_F(UnlharcRun, CancelStartsNothingAndWritesNoSettings) {
    writeSettings(cfg(), {0});
    openWith("C:\\DL", "D:\\WORK", HostList::Multiple, {"game.lzh\t1"}, {0});
    ASSERT_TRUE(driver().click(kDirs));
    choose(IDCANCEL);
    EXPECT_TRUE(commands().empty());
    EXPECT_TRUE(records().empty());
    EXPECT_TRUE(messageBoxes().empty());
    EXPECT_EQ(readBytes(cfg()), (std::vector<unsigned char>{0, 0}));
    EXPECT_FALSE(frontendRunning());
}

TEST_F(UnlharcRun, EmptySourceIsRefusedWithAMessage) {
    openWith("", "D:\\WORK", HostList::Multiple, {"game.lzh\t1"}, {0});
    choose(IDOK);
    EXPECT_TRUE(commands().empty());
    ASSERT_EQ(messageBoxes().size(), 1u);
    EXPECT_EQ(messageBoxes()[0].text, "The source path is empty, so the command was not run.");
    EXPECT_EQ(messageBoxes()[0].caption, "Tazle! Application Message");
}

TEST_F(UnlharcRun, PathsTooLongTogetherAreRefusedWithAMessage) {
    writeSettings(cfg(), {1});
    openWith("C:\\" + std::string(41, 'S'), "D:\\" + std::string(42, 'D'), HostList::Multiple, {"game.lzh\t1"}, {0});
    ASSERT_TRUE(driver().set(kName, "ABCDEFGHIJKLMNOPQRS"));
    choose(IDOK);
    EXPECT_TRUE(commands().empty());
    ASSERT_EQ(messageBoxes().size(), 1u);
    EXPECT_NE(messageBoxes()[0].text.find("longer than 127 characters"), std::string::npos);
}

}  // namespace
