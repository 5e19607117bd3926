// TZLLHA end to end: the paths from a small host, the dialog worked by control ids, and the
// recorder standing for lharc.
#include <ostream>
#include <string>
#include <vector>

#include "frontend_run.h"
#include "tzwin.h"

namespace {

constexpr int kAdd = 100, kFreshen = 101, kUpdate = 102, kMove = 103, kSelfx = 110, kRecur = 111, kName = 130;
constexpr int kAbout = 3, kLoad = 4, kSave = 5;
const char kCaption[] = "Setup LHarc";

class LharcRun : public tzfe::FrontendRun {
protected:
    const char* moduleFile() const override { return "tzllha.exe"; }
    const char* moduleName() const override { return "TZLLHA"; }
    const char* caption() const override { return kCaption; }

    std::filesystem::path configFile() const override { return settingsFile("tzllha.cfg"); }
    std::filesystem::path cfg() const { return configFile(); }

    std::vector<UINT> radioMarks() const {
        return {checked(kAdd), checked(kFreshen), checked(kUpdate), checked(kMove)};
    }
};

class LharcWorked : public LharcRun, public ::testing::WithParamInterface<tzfe::RunCase> {};

TEST_P(LharcWorked, StartsTheCommandToTheByteInTheSourceDirectory) {
    checkRun(GetParam());
}

// The settings are recur, selfx, files, as the file holds them.
INSTANTIATE_TEST_SUITE_P(
    Runs, LharcWorked,
    ::testing::Values(
        tzfe::RunCase{
            "AddToTmp", "set 130 \"tmp\"\nclick 1\n", "lharc a D:\\ARC\\tmp ", "C:\\DOCS", "D:\\ARC", {0, 0, 100}},
        tzfe::RunCase{"FreshenRecursive",
                      "set 130 \"BACKUP\"\nclick 1\n",
                      "lharc f /r D:\\ARC\\BACKUP ",
                      "C:\\DOCS",
                      "D:\\ARC",
                      {1, 0, 101}},
        tzfe::RunCase{
            "UpdateInTheRoot", "set 130 \"tmp\"\nclick 1\n", "lharc u D:\\tmp ", "C:\\DOCS", "D:\\", {0, 1, 102}},
        tzfe::RunCase{"MoveRecursive",
                      "set 130 \"old.lzh\"\nclick 1\n",
                      "lharc m /r D:\\ARC\\old.lzh ",
                      "C:\\DOCS",
                      "D:\\ARC",
                      {1, 1, 103}},
        tzfe::RunCase{
            "NoModeWord", "set 130 \"tmp\"\nclick 1\n", "lharc D:\\ARC\\tmp ", "C:\\DOCS", "D:\\ARC", {0, 0, 0}},
        tzfe::RunCase{"EmptyName", "set 130 \"\"\nclick 1\n", "lharc a D:\\ARC\\ ", "C:\\DOCS", "D:\\ARC", {0, 0, 100}},
        tzfe::RunCase{"FirstRunDefaultGivesAddToTmp", "click 1\n", "lharc a D:\\ARC\\tmp ", "C:\\DOCS", "D:\\ARC"},
        // 19 characters, the most the field keeps (a longer name is refused at OK)
        tzfe::RunCase{"TypedNameOfNineteen", "set 130 \"ABCDEFGHIJKLMNOPQRS\"\nclick 1\n",
                      "lharc a D:\\ARC\\ABCDEFGHIJKLMNOPQRS ", "C:\\DOCS", "D:\\ARC"}),
    tzfe::RunCaseName);

TEST_F(LharcRun, ChoicesMadeInTheDialogGiveTheWorkedCommands) {
    // The fourth example, set by hand from a first run's defaults.
    openWith("C:\\DOCS", "D:\\ARC");
    EXPECT_EQ(radioMarks(), (std::vector<UINT>{1, 0, 0, 0}));
    EXPECT_EQ(checked(kRecur), 0u);
    EXPECT_EQ(checked(kSelfx), 0u);
    EXPECT_EQ(text(kName), "tmp");
    EXPECT_EQ(readBytes(cfg()), (std::vector<unsigned char>{0, 0, 0, 0, 100, 0}));
    ASSERT_TRUE(driver().click(kMove));
    ASSERT_TRUE(driver().click(kRecur));
    ASSERT_TRUE(driver().click(kSelfx));
    EXPECT_EQ(radioMarks(), (std::vector<UINT>{0, 0, 0, 1}));
    ASSERT_TRUE(driver().focus(kName));
    ASSERT_TRUE(driver().set(kName, "old.lzh"));
    choose(IDOK);
    EXPECT_EQ(onlyCommand(), "lharc m /r D:\\ARC\\old.lzh ");
}

TEST_F(LharcRun, FilesModeOutsideTheGroupMarksNoButtonAndWritesNoModeWord) {
    std::filesystem::create_directories(moduleDir_);
    writeSettings(cfg(), {0, 0, 105});
    openWith("C:\\DOCS", "D:\\ARC");
    EXPECT_EQ(radioMarks(), (std::vector<UINT>{0, 0, 0, 0}));
    choose(IDOK);
    EXPECT_EQ(onlyCommand(), "lharc D:\\ARC\\tmp ");
}

TEST_F(LharcRun, ChoosingARadioButtonSetsAnOutsideModeAgain) {
    std::filesystem::create_directories(moduleDir_);
    writeSettings(cfg(), {0, 0, 105});
    openWith("C:\\DOCS", "D:\\ARC");
    ASSERT_TRUE(driver().click(kUpdate));
    EXPECT_EQ(radioMarks(), (std::vector<UINT>{0, 0, 1, 0}));
    ASSERT_TRUE(driver().click(kSave));
    EXPECT_EQ(readBytes(cfg()), (std::vector<unsigned char>{0, 0, 0, 0, 102, 0}));
    choose(IDOK);
    EXPECT_EQ(onlyCommand(), "lharc u D:\\ARC\\tmp ");
}

TEST_F(LharcRun, RecursionTwoFromTheFileWritesTheSwitchAndOneClickTurnsItOff) {
    std::filesystem::create_directories(moduleDir_);
    writeSettings(cfg(), {2, 0, 100});
    openWith("C:\\DOCS", "D:\\ARC");
    EXPECT_NE(checked(kRecur), 0u);
    choose(IDOK);
    ASSERT_EQ(commands().size(), 1u);
    EXPECT_EQ(commands()[0], "lharc a /r D:\\ARC\\tmp ");

    ASSERT_TRUE(open(kCaption));  // the file still holds 2
    ASSERT_TRUE(driver().click(kRecur));
    EXPECT_EQ(checked(kRecur), 0u);
    ASSERT_TRUE(driver().click(kSave));
    EXPECT_EQ(readBytes(cfg()), (std::vector<unsigned char>{0, 0, 0, 0, 100, 0}));
    choose(IDOK);
    ASSERT_EQ(commands().size(), 2u);
    EXPECT_EQ(commands()[1], "lharc a D:\\ARC\\tmp ");
}

TEST_F(LharcRun, SelfExtractingIsShownToggledSavedAndLoadedButLeavesTheCommand) {
    openWith("C:\\DOCS", "D:\\ARC");
    ASSERT_TRUE(driver().click(kSelfx));
    EXPECT_EQ(checked(kSelfx), 1u);
    ASSERT_TRUE(driver().click(kSave));
    EXPECT_EQ(readBytes(cfg()), (std::vector<unsigned char>{0, 0, 1, 0, 100, 0}));
    ASSERT_TRUE(driver().click(kSelfx));
    EXPECT_EQ(checked(kSelfx), 0u);
    ASSERT_TRUE(driver().click(kLoad));
    EXPECT_EQ(checked(kSelfx), 1u);
    choose(IDOK);
    EXPECT_EQ(onlyCommand(), "lharc a D:\\ARC\\tmp ");
}

TEST_F(LharcRun, LoadConfigRestoresTheMarksAndKeepsTheTypedName) {
    std::filesystem::create_directories(moduleDir_);
    writeSettings(cfg(), {1, 0, 101});
    openWith("C:\\DOCS", "D:\\ARC");
    ASSERT_TRUE(driver().click(kMove));
    ASSERT_TRUE(driver().click(kRecur));
    ASSERT_TRUE(driver().click(kSelfx));
    ASSERT_TRUE(driver().set(kName, "Typed"));
    ASSERT_TRUE(driver().click(kLoad));
    EXPECT_EQ(radioMarks(), (std::vector<UINT>{0, 1, 0, 0}));
    EXPECT_EQ(checked(kRecur), 1u);
    EXPECT_EQ(checked(kSelfx), 0u);
    EXPECT_EQ(text(kName), "Typed");
    choose(IDOK);
    EXPECT_EQ(onlyCommand(), "lharc f /r D:\\ARC\\Typed ");
}

TEST_F(LharcRun, AboutChangesNothingAndTheDialogStaysOpen) {
    openWith("C:\\DOCS", "D:\\ARC");
    HWND before = dlg();
    ASSERT_TRUE(driver().click(kAbout));
    EXPECT_EQ(dlg(), before);
    EXPECT_EQ(radioMarks(), (std::vector<UINT>{1, 0, 0, 0}));
    EXPECT_TRUE(commands().empty());
    EXPECT_TRUE(messageBoxes().empty());
}

TEST_F(LharcRun, CancelStartsNothingAndWritesNoSettings) {
    std::filesystem::create_directories(moduleDir_);
    writeSettings(cfg(), {0, 0, 100});
    openWith("C:\\DOCS", "D:\\ARC");
    ASSERT_TRUE(driver().click(kRecur));
    choose(IDCANCEL);
    EXPECT_TRUE(commands().empty());
    EXPECT_TRUE(records().empty());
    EXPECT_TRUE(messageBoxes().empty());
    EXPECT_EQ(readBytes(cfg()), (std::vector<unsigned char>{0, 0, 0, 0, 100, 0}));
    EXPECT_FALSE(frontendRunning());
}

TEST_F(LharcRun, EmptyDestinationIsRefusedWithAMessage) {
    openWith("C:\\DOCS", "");
    choose(IDOK);
    EXPECT_TRUE(commands().empty());
    ASSERT_EQ(messageBoxes().size(), 1u);
    EXPECT_EQ(messageBoxes()[0].text, "The destination path is empty, so the command was not run.");
    EXPECT_EQ(messageBoxes()[0].caption, "Tazle! Application Message");
}

TEST_F(LharcRun, DestinationTooLongIsRefusedWithAMessage) {
    // With "a ", "/r " and a 19-character name a destination of 96 characters does not fit.
    std::filesystem::create_directories(moduleDir_);
    writeSettings(cfg(), {1, 0, 100});
    openWith("C:\\DOCS", "D:\\" + std::string(93, 'D'));
    ASSERT_TRUE(driver().set(kName, "ABCDEFGHIJKLMNOPQRS"));
    choose(IDOK);
    EXPECT_TRUE(commands().empty());
    ASSERT_EQ(messageBoxes().size(), 1u);
    EXPECT_NE(messageBoxes()[0].text.find("longer than 127 characters"), std::string::npos);
}

TEST_F(LharcRun, FailedStartIsReported) {
    std::filesystem::remove(root_ / "bin" / "lharc");
    openWith("C:\\DOCS", "D:\\ARC");
    choose(IDOK);
    ASSERT_EQ(messageBoxes().size(), 1u);
    EXPECT_EQ(messageBoxes()[0].text, "Could NOT run file lharc a D:\\ARC\\tmp ");
    EXPECT_TRUE(records().empty());
}

}  // namespace
