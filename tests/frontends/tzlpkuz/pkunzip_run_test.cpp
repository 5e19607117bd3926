// TZLPKUZ end to end: the host's list box and paths, the dialog worked by control ids, and the
// recorder standing for pkunzip.
#include <spawn.h>
#include <sys/wait.h>

#include <ostream>
#include <string>
#include <vector>

#include "dos/dos_directory.h"
#include "frontend_run.h"
#include "tzwin.h"

namespace {

using tzfe::HostList;
using tzfe::PresetCase;

constexpr int kName = 111, kPassword = 110, kUnscramble = 100, kDirs = 101, kNewer = 102, kOverwrite = 103;
constexpr int kLoad = 4, kSave = 5, kAbout = 3;
const char kCaption[] = "Setup PKUnZip";

class PkunzipRun : public tzfe::FrontendRun {
protected:
    const char* moduleFile() const override { return "tzlpkuz.exe"; }
    const char* moduleName() const override { return "TZLPKUZ"; }
    const char* caption() const override { return kCaption; }
    std::filesystem::path configFile() const override { return settingsFile("tzlpkuz.cfg", "tzlcfg"); }

    void SetUp() override {
        FrontendRun::SetUp();
        std::filesystem::create_directories(moduleDir_ / "tzlcfg");
    }
};

class PkunzipWorked : public PkunzipRun, public ::testing::WithParamInterface<tzfe::RunCase> {};

TEST_P(PkunzipWorked, StartsTheCommandToTheByteInTheSourceDirectory) {
    checkRun(GetParam());
    EXPECT_NE(GetParam().command.back(), ' ');
}

// Boxes: 100 unscramble, 101 directories, 102 newer, 103 overwrite; 110 the password, 111 the
// name. The host's first item is selected.
INSTANTIATE_TEST_SUITE_P(
    Runs, PkunzipWorked,
    ::testing::Values(tzfe::RunCase{"DirectoriesAndOverwrite",
                                    "click 101\nclick 103\nclick 1\n",
                                    "pkunzip -d -o C:\\DOWNLOAD\\FILES.ZIP C:\\WORK",
                                    "C:\\DOWNLOAD",
                                    "C:\\WORK",
                                    {},
                                    HostList::Multiple,
                                    {"files.zip\t1024\t01-02-91"}},
                      tzfe::RunCase{"NoBoxes",
                                    "click 1\n",
                                    "pkunzip C:\\DOWNLOAD\\FILES.ZIP C:\\WORK",
                                    "C:\\DOWNLOAD",
                                    "C:\\WORK",
                                    {},
                                    HostList::Multiple,
                                    {"files.zip\t1024\t01-02-91"}},
                      tzfe::RunCase{"NewerFromTheRoot",
                                    "click 102\nclick 1\n",
                                    "pkunzip -n C:\\tmp D:\\",
                                    "C:\\",
                                    "D:\\",
                                    {},
                                    HostList::Multiple},
                      tzfe::RunCase{"NothingSelected",
                                    "click 1\n",
                                    "pkunzip C:\\DL\\tmp D:\\WORK",
                                    "C:\\DL",
                                    "D:\\WORK",
                                    {},
                                    HostList::Multiple},
                      // 19 characters, the most the field keeps (a longer name is refused at OK)
                      tzfe::RunCase{"TypedNameKeepsItsCase",
                                    "set 111 \"MixedCaseArchive_Na\"\nclick 1\n",
                                    "pkunzip C:\\DL\\MixedCaseArchive_Na D:\\WORK",
                                    "C:\\DL",
                                    "D:\\WORK",
                                    {},
                                    HostList::Multiple,
                                    {"files.zip\t1"}},
                      tzfe::RunCase{"PasswordWithoutUnscrambleWritesNoSwitch",
                                    "focus 110\ntype \"secret\"\nfocus 111\nclick 1\n",
                                    "pkunzip C:\\DL\\A.ZIP D:\\WORK",
                                    "C:\\DL",
                                    "D:\\WORK",
                                    {},
                                    HostList::Multiple,
                                    {"a.zip\t1"}},
                      tzfe::RunCase{"PasswordTakenWhenTheFieldLosesTheFocus",
                                    "click 101\nclick 103\nclick 100\nfocus 110\ntype \"abcde\"\nfocus 111\nclick 1\n",
                                    "pkunzip -d -o -sabcde C:\\DOWNLOAD\\FILES.ZIP C:\\WORK",
                                    "C:\\DOWNLOAD",
                                    "C:\\WORK",
                                    {},
                                    HostList::Multiple,
                                    {"files.zip\t1"}},
                      // Enter in the password field ends the dialog without the field losing the focus first.
                      tzfe::RunCase{"PasswordStillInItsFieldAtOkIsTaken",
                                    "click 100\nfocus 110\ntype \"abcde\"\nkey Enter\n",
                                    "pkunzip -sabcde C:\\DL\\A.ZIP D:\\WORK",
                                    "C:\\DL",
                                    "D:\\WORK",
                                    {},
                                    HostList::Multiple,
                                    {"a.zip\t1"}}),
    tzfe::RunCaseName);

// Runs a program by its full path and gives its exit status.
int RunProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string FileText(const std::filesystem::path& p) {
    const auto bytes = tzfe::FileBytes(p);
    return {bytes.begin(), bytes.end()};
}

// The real pkunzip behind the dialog, with an archive that holds links out of the target and a
// member that would go through one: the file outside stays as it was, the rest comes out.
TEST_F(PkunzipRun, TheRealPkunzipKeepsAHostileArchiveInsideTheTarget) {
    std::filesystem::remove(root_ / "bin" / "pkunzip");
    std::filesystem::create_symlink(std::filesystem::path(TAZLE_BIN_DIR) / "pkunzip", root_ / "bin" / "pkunzip");
    std::filesystem::create_symlink("/usr/bin/unzip", root_ / "bin" / "unzip");
    const auto outside = root_ / "outside";
    std::filesystem::create_directories(outside);
    tzfe::WriteBytes(outside / "victim.txt", {'s', 'e', 'c', 'r', 'e', 't'});
    const auto archive = hostDir("C:\\DL") / "EVIL.ZIP";
    const char* script =
        "import sys, stat, zipfile\n"
        "def put(z, name, data, kind):\n"
        "    info = zipfile.ZipInfo(name, (2020, 1, 2, 3, 4, 6))\n"
        "    info.create_system = 3\n"
        "    info.external_attr = (kind | 0o644) << 16\n"
        "    z.writestr(info, data)\n"
        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
        "    put(z, 'evil', sys.argv[2] + '/victim.txt', stat.S_IFLNK)\n"
        "    put(z, 'd', sys.argv[2], stat.S_IFLNK)\n"
        "    put(z, 'd/victim.txt', 'HACKED', stat.S_IFREG)\n"
        "    put(z, 'readme.txt', 'hello', stat.S_IFREG)\n";
    ASSERT_EQ(RunProgram({"/usr/bin/python3", "-c", script, archive.string(), outside.string()}), 0);

    openWith("C:\\DL", "D:\\WORK", HostList::Multiple, {"evil.zip\t1"}, {0});
    for (int id : {kDirs, kOverwrite}) ASSERT_TRUE(driver().click(id)) << driver().error();
    choose(IDOK);

    EXPECT_EQ(onlyCommand(), "pkunzip -d -o C:\\DL\\EVIL.ZIP D:\\WORK");
    EXPECT_TRUE(messageBoxes().empty());
    EXPECT_EQ(FileText(outside / "victim.txt"), "secret");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside), std::filesystem::directory_iterator()), 1);
    const auto target = hostDir("D:\\WORK");
    EXPECT_EQ(FileText(target / "readme.txt"), "hello");
    EXPECT_EQ(FileText(target / "d" / "victim.txt"), "HACKED");
    EXPECT_FALSE(std::filesystem::is_symlink(target / "d"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(target / "evil")));
}

// The real pkunzip, trusted as tazle trusts its own, behind a dialog whose archive field holds
// the alias the host showed ("My Documents.zip" as MYDOCU~1.ZIP). Another program saves "My
// Document.zip", which sorts first, while the dialog is open: OK extracts the archive shown.
// With the directories watched for changes, and by their times alone.
class PkunzipKeptAlias : public PkunzipRun, public ::testing::WithParamInterface<bool> {
protected:
    void adjustOptions(tz::RuntimeOptions& options) const override {
        options.trustedPrograms = {root_ / "bin" / "pkunzip"};
    }
    void SetUp() override {
        tz::dos::setChangeNoticesForTests(GetParam());
        PkunzipRun::SetUp();
    }
    void TearDown() override {
        PkunzipRun::TearDown();
        tz::dos::setChangeNoticesForTests(true);
    }
};

INSTANTIATE_TEST_SUITE_P(WatchedOrByTimes, PkunzipKeptAlias, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Watched" : "ByTimes"; });

TEST_P(PkunzipKeptAlias, OkExtractsTheArchiveTheDialogShows) {
    std::filesystem::remove(root_ / "bin" / "pkunzip");
    std::filesystem::create_symlink(std::filesystem::path(TAZLE_BIN_DIR) / "pkunzip", root_ / "bin" / "pkunzip");
    std::filesystem::create_symlink("/usr/bin/unzip", root_ / "bin" / "unzip");
    const auto dir = hostDir("C:\\DL");
    const auto zip = [&](const std::string& archive, const std::string& member, const std::string& text) {
        const auto from = root_ / "from" / member;
        std::filesystem::create_directories(from);
        tzfe::WriteBytes(from / member, std::vector<unsigned char>(text.begin(), text.end()));
        ASSERT_EQ(RunProgram({"/usr/bin/zip", "-q", "-j", (dir / archive).string(), (from / member).string()}), 0);
    };
    zip("My Documents.zip", "documents.txt", "the documents");
    // The name the host lists, from this process's DOS view.
    const auto shown = tz::dos::dosNameOf(dir, "My Documents.zip");
    ASSERT_EQ(shown, "MYDOCU~1.ZIP");
    openWith("C:\\DL", "D:\\WORK", HostList::Multiple, {*shown + "\t1\tMy Documents.zip"}, {0});
    ASSERT_EQ(text(kName), "MYDOCU~1.ZIP");

    zip("My Document.zip", "document.txt", "the other one");  // by another process
    choose(IDOK);

    EXPECT_EQ(onlyCommand(), "pkunzip C:\\DL\\MYDOCU~1.ZIP D:\\WORK");
    EXPECT_TRUE(messageBoxes().empty());
    const auto target = hostDir("D:\\WORK");
    EXPECT_EQ(FileText(target / "documents.txt"), "the documents");
    EXPECT_FALSE(std::filesystem::exists(target / "document.txt"));
    // The fresh rule, as a program that is not the runtime's own would list it.
    const auto fresh = tz::dos::readDosDirectory(dir);
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(fresh[0].hostName + "=" + fresh[0].dosName, "My Document.zip=MYDOCU~1.ZIP");
}

TEST_F(PkunzipRun, FirstRunShowsClearBoxesAndTmpAndMakesTheSettingsFile) {
    openWith("C:\\DL", "D:\\WORK", HostList::Multiple, {"a.zip\t1", "b.zip\t2"});
    for (int id : {kUnscramble, kDirs, kNewer, kOverwrite}) EXPECT_EQ(checked(id), 0u) << id;
    EXPECT_EQ(text(kName), "tmp");
    EXPECT_EQ(text(kPassword), "");
    EXPECT_EQ(readBytes(settingsFile("tzlpkuz.cfg", "tzlcfg")), std::vector<unsigned char>(8, 0));
}

class PkunzipPreset : public PkunzipRun, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(PkunzipPreset, FieldShowsTheNameOfTheFirstSelectedItem) {
    const PresetCase& p = GetParam();
    openWith("C:\\DL", "D:\\WORK", p.kind, p.items, p.selected);
    EXPECT_EQ(text(kName), p.preset);
}

INSTANTIATE_TEST_SUITE_P(
    HostLists, PkunzipPreset,
    ::testing::Values(
        PresetCase{HostList::Multiple, {"files.zip\t1024\t01-02-91"}, {0}, "FILES.ZIP"},
        PresetCase{HostList::Multiple, {"A.ZIP\t"}, {0}, "A.ZIP"},
        PresetCase{HostList::Multiple, {"DOCUMENTS123.ZIP"}, {0}, "DOCUMENTS123"},
        PresetCase{HostList::Multiple, {"files.zip\t1"}, {}, "tmp"}, PresetCase{HostList::Multiple, {}, {}, "tmp"},
        // several selected: the lowest index gives the name
        PresetCase{
            HostList::Multiple, {"..\t<UP>", "alpha.zip\t1", "beta.zip\t2", "gamma.zip\t3"}, {3, 1, 2}, "ALPHA.ZIP"},
        // a list of one selection answers the count with an error and gives its selected item
        PresetCase{HostList::Single, {"one.zip\t1", "two.zip\t2"}, {1}, "TWO.ZIP"},
        PresetCase{HostList::Single, {"one.zip\t1", "two.zip\t2"}, {}, "tmp"},
        PresetCase{HostList::None, {}, {}, "tmp"},
        // an item longer than the scratch buffer: its head gives the name, nothing is overrun
        PresetCase{HostList::Multiple, {"verylongname.zip" + std::string(300, 'x')}, {0}, "VERYLONGNAME"},
        PresetCase{HostList::Multiple, {std::string(200, 'q') + "\tcolumns"}, {0}, "QQQQQQQQQQQQ"}));

TEST_F(PkunzipRun, UnscrambleWithoutAPasswordWritesNoSwitch) {
    openWith("C:\\DL", "D:\\WORK", HostList::Multiple, {"a.zip\t1"}, {0});
    ASSERT_TRUE(driver().click(kUnscramble));
    EXPECT_EQ(checked(kUnscramble), 1u);
    choose(IDOK);
    EXPECT_EQ(onlyCommand(), "pkunzip C:\\DL\\A.ZIP D:\\WORK");
}

TEST_F(PkunzipRun, APasswordLongerThanTheFieldKeepsIsRefusedAtOkWithUnscrambleOn) {
    openWith("C:\\DL", "D:\\WORK", HostList::Multiple, {"a.zip\t1"}, {0});
    ASSERT_TRUE(driver().click(kUnscramble));
    ASSERT_TRUE(driver().set(kPassword, "ABCDEFGHIJKLMNOPQRSTUVWXY"));
    ASSERT_TRUE(driver().click(IDOK));
    ASSERT_EQ(messageBoxes().size(), 1u);
    EXPECT_EQ(messageBoxes()[0].caption, "Tazle! Application Message");
    EXPECT_EQ(messageBoxes()[0].text,
              "The password is longer than 19 characters, which is all the password field keeps, so the command "
              "was not run. Choose a shorter password.");
    ASSERT_TRUE(driver().key("enter"));
    EXPECT_EQ(tzfe::ActiveCaption(), kCaption);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg(), kPassword));
    EXPECT_TRUE(commands().empty());
    ASSERT_TRUE(driver().set(kPassword, "ABCDEFGHIJKLMNOPQRS"));
    choose(IDOK);
    EXPECT_EQ(commands(), std::vector<std::string>{"pkunzip -sABCDEFGHIJKLMNOPQRS C:\\DL\\A.ZIP D:\\WORK"});
}

TEST_F(PkunzipRun, PasswordIsMaskedInTheFailureReport) {
    std::filesystem::remove(root_ / "bin" / "pkunzip");  // no pkunzip to start
    openWith("C:\\DL", "D:\\WORK", HostList::Multiple, {"a.zip\t1"}, {0});
    ASSERT_TRUE(driver().click(kUnscramble));
    ASSERT_TRUE(driver().set(kPassword, "abcde"));
    ASSERT_TRUE(driver().key("enter"));
    ASSERT_EQ(messageBoxes().size(), 1u);
    EXPECT_EQ(messageBoxes()[0].caption, "Tazle! Application Message");
    EXPECT_EQ(messageBoxes()[0].text, "Could NOT run file pkunzip -s***** C:\\DL\\A.ZIP D:\\WORK");
    EXPECT_EQ(messageBoxes()[0].type, MB_OK);
    EXPECT_TRUE(driver().click(IDOK));
    EXPECT_TRUE(records().empty());
}

TEST_F(PkunzipRun, WithoutTheSettingsDirectoryEveryRunStartsClearAndNothingIsReported) {
    std::filesystem::remove(moduleDir_ / "tzlcfg");
    for (int run = 0; run < 2; ++run) {
        openWith("C:\\DL", "D:\\WORK", HostList::Multiple, {"a.zip\t1"}, {0});
        for (int id : {kUnscramble, kDirs, kNewer, kOverwrite})
            EXPECT_EQ(checked(id), 0u) << "run " << run << " box " << id;
        for (int id : {kDirs, kNewer, kOverwrite}) ASSERT_TRUE(driver().click(id));
        ASSERT_TRUE(driver().click(kSave));
        ASSERT_TRUE(driver().click(kLoad));  // a file that cannot be made: back to the defaults
        for (int id : {kDirs, kNewer, kOverwrite}) EXPECT_EQ(checked(id), 0u) << "run " << run << " box " << id;
        choose(IDCANCEL);
    }
    EXPECT_FALSE(std::filesystem::exists(moduleDir_ / "tzlcfg"));
    EXPECT_TRUE(messageBoxes().empty());
    EXPECT_TRUE(commands().empty());
}

TEST_F(PkunzipRun, SavedSettingsComeBackAtTheNextRun) {
    openWith("C:\\DL", "D:\\WORK", HostList::Multiple, {"a.zip\t1"}, {0});
    ASSERT_TRUE(driver().click(kNewer));
    ASSERT_TRUE(driver().click(kUnscramble));
    ASSERT_TRUE(driver().click(kSave));
    choose(IDCANCEL);
    EXPECT_EQ(readBytes(settingsFile("tzlpkuz.cfg", "tzlcfg")), (std::vector<unsigned char>{0, 0, 1, 0, 0, 0, 1, 0}));

    openWith("C:\\DL", "D:\\WORK", HostList::Multiple, {"a.zip\t1"}, {0});
    EXPECT_EQ(checked(kNewer), 1u);
    EXPECT_EQ(checked(kUnscramble), 1u);
    EXPECT_EQ(checked(kDirs), 0u);
    EXPECT_EQ(text(kPassword), "");  // never stored
}

TEST_F(PkunzipRun, LoadConfigRestoresTheMarksAndKeepsNameAndPassword) {
    openWith("C:\\DL", "D:\\WORK", HostList::Multiple, {"a.zip\t1"}, {0});
    ASSERT_TRUE(driver().click(kDirs));
    ASSERT_TRUE(driver().click(kUnscramble));
    ASSERT_TRUE(driver().set(kName, "Typed.zip"));
    ASSERT_TRUE(driver().focus(kPassword));
    driver().type("pw");
    ASSERT_TRUE(driver().focus(kName));
    ASSERT_TRUE(driver().click(kLoad));
    EXPECT_EQ(checked(kDirs), 0u);
    EXPECT_EQ(checked(kUnscramble), 0u);
    EXPECT_EQ(text(kName), "Typed.zip");
    ASSERT_TRUE(driver().click(kUnscramble));
    choose(IDOK);
    EXPECT_EQ(onlyCommand(), "pkunzip -spw C:\\DL\\Typed.zip D:\\WORK");
}

TEST_F(PkunzipRun, AboutChangesNothingAndTheDialogStaysOpen) {
    openWith("C:\\DL", "D:\\WORK", HostList::Multiple, {"a.zip\t1"}, {0});
    HWND before = dlg();
    ASSERT_TRUE(driver().click(kAbout));
    EXPECT_EQ(dlg(), before);
    EXPECT_EQ(text(kName), "A.ZIP");
    EXPECT_TRUE(messageBoxes().empty());
    EXPECT_TRUE(commands().empty());
}

TEST_F(PkunzipRun, CancelStartsNothingAndWritesNoSettings) {
    openWith("C:\\DL", "D:\\WORK", HostList::Multiple, {"a.zip\t1"}, {0});
    auto before = readBytes(settingsFile("tzlpkuz.cfg", "tzlcfg"));
    ASSERT_TRUE(driver().click(kDirs));
    choose(IDCANCEL);
    EXPECT_TRUE(commands().empty());
    EXPECT_TRUE(messageBoxes().empty());
    EXPECT_EQ(readBytes(settingsFile("tzlpkuz.cfg", "tzlcfg")), before);
    EXPECT_FALSE(frontendRunning());
}

TEST_F(PkunzipRun, EmptySourceIsRefusedWithAMessage) {
    openWith("", "D:\\WORK", HostList::Multiple, {"a.zip\t1"}, {0});
    choose(IDOK);
    EXPECT_TRUE(commands().empty());
    ASSERT_EQ(messageBoxes().size(), 1u);
    EXPECT_EQ(messageBoxes()[0].text, "The source path is empty, so the command was not run.");
    EXPECT_EQ(messageBoxes()[0].caption, "Tazle! Application Message");
}

TEST_F(PkunzipRun, APasswordWithABlankIsRefusedAtOkWithoutShowingIt) {
    openWith("C:\\DL", "D:\\WORK", HostList::Multiple, {"a.zip\t1"}, {0});
    ASSERT_TRUE(driver().click(kUnscramble));
    ASSERT_TRUE(driver().set(kPassword, "open sesame"));
    choose(IDOK);
    EXPECT_TRUE(commands().empty());
    ASSERT_EQ(messageBoxes().size(), 1u);
    EXPECT_EQ(messageBoxes()[0].caption, "Tazle! Application Message");
    EXPECT_EQ(messageBoxes()[0].text,
              "The password holds a blank, which the archiver would take as the end of the password, so the "
              "command was not run. Choose a password without blanks.");
}

TEST_F(PkunzipRun, CommandTooLongIsRefusedWithAMessage) {
    std::string src = "C:\\" + std::string(60, 'S');
    std::string dst = "D:\\" + std::string(60, 'D');
    openWith(src, dst, HostList::Multiple, {"a.zip\t1"}, {0});
    choose(IDOK);
    EXPECT_TRUE(commands().empty());
    ASSERT_EQ(messageBoxes().size(), 1u);
    EXPECT_NE(messageBoxes()[0].text.find("longer than 127 characters"), std::string::npos);
}

}  // namespace
