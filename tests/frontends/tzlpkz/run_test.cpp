// TZLPKZ end to end: a test host hands over the paths and starts the real module; the test works
// its dialog by control ids; the recorder on PATH stands for pkzip and logs how it was started.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dos/dos_directory.h"
#include "dos_listing_kept.h"
#include "pkzip_run.h"

namespace {

namespace fs = std::filesystem;
using tzfe::ActiveCaption;
using tzfe::FileBytes;
using tzfe::ItemText;
using tzfe::WriteBytes;

// Opens the real dialog, works it by control ids and then checks what came of it: the command line
// and the recorder's log after OK, or the messages, lists, buttons and settings bytes. Paths and
// files have to be prepared before Open, because the dialog starts from them. OK and Cancel end
// the dialog, so its controls must be read first. The runtime gathers message boxes and started
// programs over the whole test, which is why tests compare counts as well as contents.
constexpr const char* kCaption = tzfe::kPkzipCaption;
constexpr const char* kMsgCaption = "Tazle! Application Message";

class PkzipRun : public tzfe::PkzipFrontend {
protected:
    // Starts the front-end and returns its open dialog.
    HWND Open() {
        EXPECT_TRUE(open(kCaption)) << ActiveCaption();
        return GetActiveWindow();
    }
    void AddMask(int field, int add, const char* mask) {
        ASSERT_TRUE(driver_->set(field, mask)) << driver_->error();
        ASSERT_TRUE(driver_->click(add)) << driver_->error();
    }
    LRESULT Count(HWND dlg, int list) { return SendDlgItemMessage(dlg, list, LB_GETCOUNT, 0, 0); }
    std::string ListItem(HWND dlg, int list, int i) {
        char buf[128] = "";
        SendDlgItemMessage(dlg, list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
        return buf;
    }
    // OK, then the command pkzip was started with, checked against the recorder's log.
    std::string OkAndCommand() {
        EXPECT_TRUE(driver_->click(IDOK)) << driver_->error();
        runtime_->waitForPrograms();
        EXPECT_FALSE(runtime_->anyTaskAlive());
        EXPECT_TRUE(runtime_->messageBoxes().empty());
        if (runtime_->startedPrograms().size() != 1) {
            ADD_FAILURE() << "started " << runtime_->startedPrograms().size() << " programs";
            return "";
        }
        const tz::ProgramRecord& p = runtime_->startedPrograms()[0];
        auto recs = records();
        EXPECT_EQ(recs.size(), 1u);
        if (!recs.empty()) {
            EXPECT_EQ(recs[0].envValue("TAZLE_COMMAND_LINE"), p.commandLine);
            EXPECT_EQ(fs::path(recs[0].cwd), fs::canonical(tree_.work));  // started in the source directory
            EXPECT_EQ(fs::path(recs[0].argv[0]).filename(), "pkzip");
        }
        return p.commandLine;
    }
    fs::path configFile() const override { return settingsFile("tzlpkz.cfg"); }
    fs::path CfgFile() const { return configFile(); }
};

// The record is six 16-bit numbers, low byte first: 0, 0, 100, 120, 110, 0. They are the ids of
// the buttons marked by default, with the on/off fields at 0.
const std::vector<unsigned char> kDefaultBytes = {0, 0, 0, 0, 0x64, 0, 0x78, 0, 0x6E, 0, 0, 0};

TEST_F(PkzipRun, FirstRunCreatesTheSettingsAndOpensWithTheDefaults) {
    ASSERT_FALSE(fs::exists(CfgFile()));
    HWND dlg = Open();
    EXPECT_EQ(FileBytes(CfgFile()), kDefaultBytes);
    for (int id : {100, 110, 120}) EXPECT_EQ(IsDlgButtonChecked(dlg, id), 1u) << id;
    for (int id : {101, 102, 111, 112, 121, 123, 130, 132, 133}) EXPECT_EQ(IsDlgButtonChecked(dlg, id), 0u) << id;
    EXPECT_EQ(ItemText(dlg, 140), "tmp");
    EXPECT_EQ(ItemText(dlg, 131), "");
    EXPECT_EQ(Count(dlg, 152), 0);
    EXPECT_EQ(Count(dlg, 163), 0);
}

TEST_F(PkzipRun, AStartAfterTheFirstReadsNoDirectoryFromTheDisk) {
    // The first start writes the settings file beside the module; once the directories on the
    // way have not changed for a while, a start takes them all from the kept listings.
    Open();
    choose(IDCANCEL);
    for (const fs::path& dir : {tree_.c, moduleDir_, tree_.work, tree_.d})
        ASSERT_TRUE(tz::test::waitUntilListingKept(dir)) << dir;
    const std::size_t before = tz::dos::dosDirectoryReads();
    Open();
    EXPECT_EQ(tz::dos::dosDirectoryReads(), before);
    choose(IDCANCEL);
    EXPECT_EQ(tz::dos::dosDirectoryReads(), before);
}

TEST_F(PkzipRun, FirstWorkedExampleToTheByte) {
    paths("C:\\WORK", "C:\\ARCHIVE");
    HWND dlg = Open();
    driver_->click(132);  // Store Path Names
    driver_->click(101);  // Add Changed
    driver_->click(121);  // Use Latest Date
    driver_->click(112);  // Maximal
    AddMask(153, 151, "OLD.DOC");
    AddMask(153, 151, "TEMP.BAK");
    AddMask(160, 162, "LETTER.TXT");
    AddMask(160, 162, "MEMO.TXT");
    driver_->set(140, "BACKUP");
    EXPECT_EQ(Count(dlg, 152), 2);
    EXPECT_EQ(OkAndCommand(), "pkzip -p -i -o -ex -xOLD.DOC -xTEMP.BAK C:\\ARCHIVE\\BACKUP LETTER.TXT MEMO.TXT  ");
    EXPECT_EQ(FileBytes(CfgFile()), kDefaultBytes);  // OK does not save
}

class PkzipWorked : public PkzipRun, public ::testing::WithParamInterface<tzfe::RunCase> {};

TEST_P(PkzipWorked, StartsTheCommandToTheByteInTheSourceDirectory) {
    checkRun(GetParam());
}

// 130 scramble, 131 the password, 140 the archive name.
INSTANTIATE_TEST_SUITE_P(
    Runs, PkzipWorked,
    ::testing::Values(
        tzfe::RunCase{"SecondWorkedExampleToTheByte", "click 1\n", "pkzip -a -k D:\\tmp ", "C:\\WORK", "D:\\"},
        tzfe::RunCase{"ScrambleWithAPasswordStandsBeforeTheArchive", "click 130\nset 131 \"abcde\"\nclick 1\n",
                      "pkzip -a -k -sabcde D:\\tmp ", "C:\\WORK", "D:\\"},
        // the field loses the focus: the password is taken
        tzfe::RunCase{"PasswordWithoutScrambleWritesNoSwitch", "focus 131\ntype \"secret\"\nfocus 140\nclick 1\n",
                      "pkzip -a -k D:\\tmp ", "C:\\WORK", "D:\\"},
        // OK from the keyboard: the field never lost the focus
        tzfe::RunCase{"ThePasswordTheFieldShowsAtOkIsUsed", "click 130\nfocus 131\ntype \"abcde\"\nkey Enter\n",
                      "pkzip -a -k -sabcde D:\\tmp ", "C:\\WORK", "D:\\"}),
    tzfe::RunCaseName);

TEST_F(PkzipRun, APasswordWithABlankIsRefusedAtOkWithoutShowingIt) {
    Open();
    driver_->click(130);
    driver_->set(131, "open sesame");
    driver_->click(IDOK);
    ASSERT_EQ(runtime_->messageBoxes().size(), 1u);
    EXPECT_EQ(runtime_->messageBoxes()[0].caption, kMsgCaption);
    EXPECT_EQ(runtime_->messageBoxes()[0].text,
              "The password holds a blank, which the archiver would take as the end of the password, so the "
              "command was not run. Choose a password without blanks.");
    EXPECT_EQ(runtime_->messageBoxes()[0].text.find("sesame"), std::string::npos);
    driver_->key("enter");
    runtime_->waitForPrograms();
    EXPECT_FALSE(runtime_->anyTaskAlive());
    EXPECT_TRUE(runtime_->startedPrograms().empty());
    EXPECT_TRUE(records().empty());
}

TEST_F(PkzipRun, ScrambleWithAnEmptyPasswordIsRefusedAtOkAndTheDialogStays) {
    HWND dlg = Open();
    driver_->click(130);
    driver_->set(140, "CLEAR");
    driver_->click(IDOK);
    ASSERT_EQ(runtime_->messageBoxes().size(), 1u);
    EXPECT_EQ(runtime_->messageBoxes()[0].caption, kMsgCaption);
    EXPECT_EQ(runtime_->messageBoxes()[0].text,
              "Scramble is on, but the password is empty, so the archive would not be scrambled and the command "
              "was not run. Type a password or turn Scramble off.");
    EXPECT_EQ(runtime_->messageBoxes()[0].type, MB_OK);
    driver_->key("enter");
    ASSERT_EQ(ActiveCaption(), kCaption);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 131));  // back in the password field
    EXPECT_TRUE(runtime_->startedPrograms().empty());
    EXPECT_EQ(IsDlgButtonChecked(dlg, 130), 1u);
    EXPECT_EQ(ItemText(dlg, 140), "CLEAR");
    // Scramble off, the same OK runs in the clear, as asked.
    driver_->click(130);
    driver_->click(IDOK);
    runtime_->waitForPrograms();
    ASSERT_EQ(runtime_->startedPrograms().size(), 1u);
    EXPECT_EQ(runtime_->startedPrograms()[0].commandLine, "pkzip -a -k D:\\CLEAR ");
    EXPECT_EQ(runtime_->messageBoxes().size(), 1u);
}

TEST_F(PkzipRun, ScrambleWithAPasswordTypedAfterTheRefusalRuns) {
    Open();
    driver_->click(130);
    driver_->click(IDOK);
    ASSERT_EQ(runtime_->messageBoxes().size(), 1u);
    driver_->key("enter");
    driver_->set(131, "pw");
    driver_->click(IDOK);
    runtime_->waitForPrograms();
    ASSERT_EQ(runtime_->startedPrograms().size(), 1u);
    EXPECT_EQ(runtime_->startedPrograms()[0].commandLine, "pkzip -a -k -spw D:\\tmp ");
    EXPECT_EQ(runtime_->messageBoxes().size(), 1u);
}

TEST_F(PkzipRun, APasswordLongerThanTheFieldKeepsIsRefusedAtOkWithScrambleOn) {
    HWND dlg = Open();
    driver_->click(130);
    driver_->set(131, "ABCDEFGHIJKLMNOPQRST");  // 20 characters: the field keeps 19
    driver_->click(IDOK);
    ASSERT_EQ(runtime_->messageBoxes().size(), 1u);
    EXPECT_EQ(runtime_->messageBoxes()[0].text,
              "The password is longer than 19 characters, which is all the password field keeps, so the command "
              "was not run. Choose a shorter password.");
    EXPECT_EQ(runtime_->messageBoxes()[0].text.find("ABCDEF"), std::string::npos);
    driver_->key("enter");
    ASSERT_EQ(ActiveCaption(), kCaption);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 131));
    EXPECT_TRUE(runtime_->startedPrograms().empty());
    driver_->set(131, "ABCDEFGHIJKLMNOPQRS");
    driver_->click(IDOK);
    runtime_->waitForPrograms();
    ASSERT_EQ(runtime_->startedPrograms().size(), 1u);
    EXPECT_EQ(runtime_->startedPrograms()[0].commandLine, "pkzip -a -k -sABCDEFGHIJKLMNOPQRS D:\\tmp ");
}

TEST_F(PkzipRun, ALongPasswordWithScrambleOffIsNotUsedAndNotRefused) {
    Open();
    driver_->set(131, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(OkAndCommand(), "pkzip -a -k D:\\tmp ");
}

TEST_F(PkzipRun, MasksReachTheCommandInSortedOrder) {
    HWND dlg = Open();
    AddMask(153, 151, "TEMP.BAK");
    AddMask(153, 151, "OLD.DOC");
    EXPECT_EQ(ListItem(dlg, 152, 0), "OLD.DOC");
    EXPECT_EQ(ItemText(dlg, 153), "");  // the field is emptied after Add
    EXPECT_EQ(OkAndCommand(), "pkzip -a -k -xOLD.DOC -xTEMP.BAK D:\\tmp ");
}

TEST_F(PkzipRun, TheSameMaskTwiceGivesTwoSwitches) {
    HWND dlg = Open();
    AddMask(153, 151, "A.B");
    AddMask(153, 151, "A.B");
    EXPECT_EQ(Count(dlg, 152), 2);
    EXPECT_EQ(OkAndCommand(), "pkzip -a -k -xA.B -xA.B D:\\tmp ");
}

TEST_F(PkzipRun, DelRemovesTheFirstItemThatBeginsWithTheText) {
    HWND dlg = Open();
    AddMask(153, 151, "DATA.BAS");
    AddMask(153, 151, "DATA.BAK");
    AddMask(153, 151, "DATA.BA");  // keep the list honest: an item equal to the text also matches
    driver_->click(150);           // the field is empty after Add: Del removes nothing
    EXPECT_EQ(Count(dlg, 152), 3);
    driver_->set(153, "DATA.BA");
    driver_->click(150);
    ASSERT_EQ(Count(dlg, 152), 2);
    EXPECT_EQ(ListItem(dlg, 152, 0), "DATA.BAK");
    EXPECT_EQ(ListItem(dlg, 152, 1), "DATA.BAS");
    driver_->set(153, "DATA.BA");
    driver_->click(150);
    ASSERT_EQ(Count(dlg, 152), 1);
    EXPECT_EQ(ListItem(dlg, 152, 0), "DATA.BAS");
    driver_->set(153, "data.bas");  // without regard to case
    driver_->click(150);
    EXPECT_EQ(Count(dlg, 152), 0);
    EXPECT_EQ(ItemText(dlg, 153), "");
}

TEST_F(PkzipRun, DelWithTextNoItemBeginsWithKeepsListAndField) {
    HWND dlg = Open();
    AddMask(160, 162, "LETTER.TXT");
    driver_->set(160, "MEMO");
    driver_->click(161);
    EXPECT_EQ(Count(dlg, 163), 1);
    EXPECT_EQ(ItemText(dlg, 160), "MEMO");
}

TEST_F(PkzipRun, ChoosingAnItemShowsItAndDelRemovesIt) {
    HWND dlg = Open();
    AddMask(160, 162, "B.TXT");
    AddMask(160, 162, "A.TXT");
    ASSERT_TRUE(driver_->pick(163, "B.TXT")) << driver_->error();
    EXPECT_EQ(ItemText(dlg, 160), "B.TXT");
    driver_->click(161);
    ASSERT_EQ(Count(dlg, 163), 1);
    EXPECT_EQ(ListItem(dlg, 163, 0), "A.TXT");
    EXPECT_EQ(OkAndCommand(), "pkzip -a -k D:\\tmp A.TXT  ");
}

TEST_F(PkzipRun, AMaskOf25CharactersIsAddedAsItsFirst19) {
    HWND dlg = Open();
    AddMask(153, 151, "ABCDEFGHIJKLMNOPQRSTUVWXY");
    ASSERT_EQ(Count(dlg, 152), 1);
    EXPECT_EQ(ListItem(dlg, 152, 0), "ABCDEFGHIJKLMNOPQRS");
}

TEST_F(PkzipRun, AddWithAnEmptyFieldDoesNothing) {
    HWND dlg = Open();
    driver_->click(151);
    driver_->click(162);
    EXPECT_EQ(Count(dlg, 152), 0);
    EXPECT_EQ(Count(dlg, 163), 0);
}

TEST_F(PkzipRun, AnExclusionMaskThatWouldNotFitIsRefusedWithAMessage) {
    HWND dlg = Open();
    // Each 19-character exclusion mask takes 22 characters: five fit in 127, a sixth does not.
    const char* masks[] = {"AAAAAAAAAAAAAAAAAA1", "AAAAAAAAAAAAAAAAAA2", "AAAAAAAAAAAAAAAAAA3", "AAAAAAAAAAAAAAAAAA4",
                           "AAAAAAAAAAAAAAAAAA5"};
    for (const char* m : masks) AddMask(153, 151, m);
    EXPECT_EQ(Count(dlg, 152), 5);
    EXPECT_TRUE(runtime_->messageBoxes().empty());
    AddMask(153, 151, "AAAAAAAAAAAAAAAAAA6");
    ASSERT_EQ(runtime_->messageBoxes().size(), 1u);
    EXPECT_EQ(runtime_->messageBoxes()[0].caption, kMsgCaption);
    EXPECT_NE(runtime_->messageBoxes()[0].text.find("exclusion masks"), std::string::npos);
    EXPECT_EQ(runtime_->messageBoxes()[0].type, MB_OK);
    driver_->key("enter");  // close the message
    ASSERT_EQ(ActiveCaption(), kCaption);
    EXPECT_EQ(Count(dlg, 152), 5);
    EXPECT_EQ(ItemText(dlg, 153), "AAAAAAAAAAAAAAAAAA6");  // the refused mask stays in its field
    // A short one still fits: 5 * 22 + 4 = 114.
    AddMask(153, 151, "B");
    EXPECT_EQ(Count(dlg, 152), 6);
}

TEST_F(PkzipRun, AnInclusionMaskThatWouldNotFitIsRefusedWithAMessage) {
    HWND dlg = Open();
    // Each 19-character inclusion mask takes 20 characters: six fit in 127, and then only 7 more.
    for (int i = 0; i < 6; i++) AddMask(160, 162, (std::string(18, 'I') + char('0' + i)).c_str());
    AddMask(160, 162, "ABCDEF");  // 6 + 1 = 7: exactly 127
    EXPECT_EQ(Count(dlg, 163), 7);
    EXPECT_TRUE(runtime_->messageBoxes().empty());
    AddMask(160, 162, "Z");
    ASSERT_EQ(runtime_->messageBoxes().size(), 1u);
    EXPECT_NE(runtime_->messageBoxes()[0].text.find("inclusion masks"), std::string::npos);
    driver_->key("enter");
    EXPECT_EQ(Count(dlg, 163), 7);
}

TEST_F(PkzipRun, ACommandThatWouldNotFitIsNotStartedAndTheUserIsTold) {
    // A destination of 100 characters and masks that fit their own texts but not the command.
    std::string deep = "D:\\" + std::string(8, 'A');
    for (int i = 0; i < 10; i++) deep += "\\" + std::string(8, 'B');
    paths("C:\\WORK", deep);
    Open();
    AddMask(160, 162, "LETTER.TXT");
    AddMask(153, 151, "OLD.DOC");
    driver_->click(IDOK);
    ASSERT_EQ(runtime_->messageBoxes().size(), 1u);
    EXPECT_EQ(runtime_->messageBoxes()[0].caption, kMsgCaption);
    EXPECT_NE(runtime_->messageBoxes()[0].text.find("longer than 127 characters"), std::string::npos);
    EXPECT_EQ(runtime_->messageBoxes()[0].type, MB_OK);
    driver_->key("enter");
    runtime_->waitForPrograms();
    EXPECT_TRUE(runtime_->startedPrograms().empty());
    EXPECT_TRUE(records().empty());
    EXPECT_FALSE(runtime_->anyTaskAlive());
}

TEST_F(PkzipRun, LoadConfigRestoresTheMarksAndKeepsNamePasswordAndLists) {
    HWND dlg = Open();
    driver_->set(140, "KEEP");
    driver_->set(131, "pw");
    AddMask(153, 151, "X.X");
    AddMask(160, 162, "Y.Y");
    driver_->click(102);
    driver_->click(111);
    driver_->click(123);
    driver_->click(130);
    driver_->click(132);
    driver_->click(133);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 100), 0u);
    driver_->click(4);
    for (int id : {100, 110, 120}) EXPECT_EQ(IsDlgButtonChecked(dlg, id), 1u) << id;
    for (int id : {101, 102, 111, 112, 121, 123, 130, 132, 133}) EXPECT_EQ(IsDlgButtonChecked(dlg, id), 0u) << id;
    EXPECT_EQ(ItemText(dlg, 140), "KEEP");
    EXPECT_EQ(ItemText(dlg, 131), "pw");
    EXPECT_EQ(Count(dlg, 152), 1);
    EXPECT_EQ(Count(dlg, 163), 1);
    // The record went back too: the command has the file's switches.
    EXPECT_EQ(OkAndCommand(), "pkzip -a -k -xX.X D:\\KEEP Y.Y  ");
}

TEST_F(PkzipRun, LoadConfigAfterTheFileWasDeletedGoesBackToTheDefaultsAndMakesItAgain) {
    HWND dlg = Open();
    driver_->click(102);
    fs::remove(CfgFile());
    driver_->click(4);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 100), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 102), 0u);
    EXPECT_EQ(FileBytes(CfgFile()), kDefaultBytes);
}

TEST_F(PkzipRun, SaveConfigWritesEveryFieldAndKeepsTheSize) {
    Open();
    driver_->click(133);
    driver_->click(5);
    EXPECT_EQ(FileBytes(CfgFile()), (std::vector<unsigned char>{0, 0, 1, 0, 0x64, 0, 0x78, 0, 0x6E, 0, 0, 0}));
    driver_->click(132);
    driver_->click(101);
    driver_->click(123);
    driver_->click(111);
    driver_->click(130);
    driver_->click(5);
    driver_->click(5);
    EXPECT_EQ(FileBytes(CfgFile()), (std::vector<unsigned char>{1, 0, 1, 0, 0x65, 0, 0x7B, 0, 0x6F, 0, 1, 0}));
}

TEST_F(PkzipRun, TheSavedChoicesOpenTheNextRun) {
    Open();
    driver_->click(102);
    driver_->click(121);
    driver_->click(112);
    driver_->click(5);
    driver_->click(IDCANCEL);
    HWND dlg = Open();
    EXPECT_EQ(IsDlgButtonChecked(dlg, 102), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 121), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 112), 1u);
    EXPECT_EQ(OkAndCommand(), "pkzip -u -o -ex D:\\tmp ");
}

TEST_F(PkzipRun, AFileModeOffTheListIsLoadedUnchangedAndMarksNoButton) {
    WriteBytes(CfgFile(), {0, 0, 0, 0, 105, 0, 0x78, 0, 0x6E, 0, 0, 0});
    HWND dlg = Open();
    for (int id : {100, 101, 102}) EXPECT_EQ(IsDlgButtonChecked(dlg, id), 0u) << id;
    driver_->click(5);
    EXPECT_EQ(FileBytes(CfgFile())[4], 105);
    EXPECT_EQ(OkAndCommand(), "pkzip -k D:\\tmp ");
}

TEST_F(PkzipRun, TheDateButtonsAreOneGroup) {
    HWND dlg = Open();
    for (int chosen : {123, 121, 120}) {
        driver_->click(chosen);
        for (int id : {120, 121, 123})
            EXPECT_EQ(IsDlgButtonChecked(dlg, id), id == chosen ? 1u : 0u) << "chose " << chosen << ", button " << id;
    }
}

TEST_F(PkzipRun, AboutDoesNothingAndTheDialogStays) {
    Open();
    driver_->click(3);
    EXPECT_EQ(ActiveCaption(), kCaption);
    EXPECT_TRUE(runtime_->messageBoxes().empty());
    EXPECT_TRUE(runtime_->anyTaskAlive());
}

TEST_F(PkzipRun, CancelAfterChangesStartsNothingAndWritesNoFile) {
    Open();
    auto before = FileBytes(CfgFile());
    auto stamp = fs::last_write_time(CfgFile());
    driver_->click(102);
    driver_->click(133);
    AddMask(153, 151, "OLD.DOC");
    driver_->click(IDCANCEL);
    runtime_->waitForPrograms();
    EXPECT_FALSE(runtime_->anyTaskAlive());
    EXPECT_TRUE(runtime_->startedPrograms().empty());
    EXPECT_TRUE(runtime_->messageBoxes().empty());
    EXPECT_TRUE(records().empty());
    EXPECT_EQ(FileBytes(CfgFile()), before);
    EXPECT_EQ(fs::last_write_time(CfgFile()), stamp);
}

TEST_F(PkzipRun, ASecondStartReturnsAtOnceAndLeavesTheFirstAlone) {
    HWND dlg = Open();
    driver_->click(102);
    EXPECT_GE(WinExec("TZLPKZ 620 516", SW_SHOW), 32u);
    runtime_->runUntilIdle();
    EXPECT_EQ(GetActiveWindow(), dlg);
    EXPECT_TRUE(runtime_->messageBoxes().empty());
    EXPECT_EQ(IsDlgButtonChecked(dlg, 102), 1u);
    EXPECT_EQ(OkAndCommand(), "pkzip -u -k D:\\tmp ");
}

TEST_F(PkzipRun, AFailedStartShowsTheCommandWithThePasswordAsAsterisks) {
    fs::remove(tree_.bin / "pkzip");
    Open();
    driver_->click(130);
    driver_->set(131, "abcde");
    driver_->click(IDOK);
    ASSERT_EQ(runtime_->messageBoxes().size(), 1u);
    const tz::MessageBoxRecord& m = runtime_->messageBoxes()[0];
    EXPECT_EQ(m.caption, kMsgCaption);
    EXPECT_EQ(m.text, "Could NOT run file pkzip -a -k -s***** D:\\tmp ");
    EXPECT_EQ(m.type, MB_OK);
    ASSERT_EQ(runtime_->startedPrograms().size(), 1u);
    EXPECT_EQ(runtime_->startedPrograms()[0].commandLine, "pkzip -a -k -sabcde D:\\tmp ");  // tried unchanged
    EXPECT_EQ(runtime_->startedPrograms()[0].result, EXEC_FILE_NOT_FOUND);
    EXPECT_TRUE(runtime_->anyTaskAlive());  // until the user closes the message
    driver_->key("enter");
    EXPECT_FALSE(runtime_->anyTaskAlive());
    EXPECT_EQ(runtime_->messageBoxes().size(), 1u);  // nothing retried
}

TEST_F(PkzipRun, AFailedStartOfALongCommandShowsAllOfIt) {
    fs::remove(tree_.bin / "pkzip");
    std::string deep = "D:";
    for (int i = 0; i < 11; i++) deep += "\\" + std::string(8, 'B');  // 101 characters
    paths("C:\\WORK", deep);
    Open();
    driver_->set(140, "ABCDEFGHIJKL");
    driver_->click(IDOK);
    ASSERT_EQ(runtime_->messageBoxes().size(), 1u);
    std::string cmd = "pkzip -a -k " + deep + "\\ABCDEFGHIJKL ";
    ASSERT_EQ(cmd.size(), 127u);  // a full command line: 146 characters with the message
    EXPECT_EQ(runtime_->messageBoxes()[0].text, "Could NOT run file " + cmd);
    driver_->key("enter");
}

TEST_F(PkzipRun, AnEmptyDestinationIsRefusedWithAMessage) {
    paths("C:\\WORK", "");
    Open();
    AddMask(160, 162, "LETTER.TXT");
    driver_->click(IDOK);
    ASSERT_EQ(runtime_->messageBoxes().size(), 1u);
    EXPECT_EQ(runtime_->messageBoxes()[0].caption, kMsgCaption);
    EXPECT_EQ(runtime_->messageBoxes()[0].text, "The destination path is empty, so the command was not run.");
    EXPECT_EQ(runtime_->messageBoxes()[0].type, MB_OK);
    EXPECT_TRUE(runtime_->anyTaskAlive());  // until the user closes the message
    driver_->key("enter");
    runtime_->waitForPrograms();
    EXPECT_FALSE(runtime_->anyTaskAlive());
    EXPECT_TRUE(runtime_->startedPrograms().empty());
    EXPECT_TRUE(records().empty());
    EXPECT_EQ(runtime_->messageBoxes().size(), 1u);
}

TEST_F(PkzipRun, AChangeIntoAMissingSourceGoesUnnoticed) {
    paths("C:\\NOSUCH", "D:\\", MakeDirs::No);
    Open();
    EXPECT_EQ(driver_->click(IDOK), true);
    runtime_->waitForPrograms();
    ASSERT_EQ(runtime_->startedPrograms().size(), 1u);
    EXPECT_EQ(runtime_->startedPrograms()[0].commandLine, "pkzip -a -k D:\\tmp ");
    EXPECT_TRUE(runtime_->messageBoxes().empty());
}

}  // namespace
