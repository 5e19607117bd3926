// tazle as a person or a script runs it: options, scripts, and the host contract end to end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dos/dos_path.h"
#include "host/settings.h"
#include "platform/dos_temp_dir.h"
#include "support/module_dir.h"
#include "tools/recorder_log.h"

namespace {

namespace fs = std::filesystem;

// Runs the built tazle as a child process, feeds it a script of keys and clicks, and judges it by
// its exit status, its output and the files it leaves. TazleTest builds a fresh tree with source,
// destination, module links and a PATH on which the archivers' names lead to a recorder; what the
// recorder logs shows which command was started, and where. Settings written before a run are read
// by it, and those it saves can be read by the test or by a second run. HostScreenTest cuts the
// printed screens into rows and checks the layout.
struct TazleRun {
    int status = -1;
    std::string out;
};

// Runs tazle with the arguments (no shell: the words go to execv as they are).
// `as`, when given, is the program and its words that run tazle (setpriv, to run it as another user).
TazleRun runTazle(const std::vector<std::string>& args, const fs::path& cwd, const std::vector<std::string>& env = {},
                  const std::vector<std::string>& as = {}) {
    int pipefd[2];
    if (pipe(pipefd) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipefd[1], 1);
        dup2(pipefd[1], 2);
        close(pipefd[0]);
        close(pipefd[1]);
        if (chdir(cwd.c_str()) != 0)
            _exit(127);
        for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
        // Unlocked global blocks move, so that a stale pointer in the host or a front-end is caught.
        std::vector<std::string> all = as;
        all.push_back(std::string(TAZLE_BIN_DIR) + "/tazle");
        all.push_back("--check-memory");
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipefd[1]);
    TazleRun r;
    std::array<char, 4096> buf;
    for (ssize_t n; (n = read(pipefd[0], buf.data(), buf.size())) > 0;)
        r.out.append(buf.data(), static_cast<std::size_t>(n));
    close(pipefd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class TazleTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tz-host-XXXXXX").string();
        // mkdtemp fills in the X's in place. The root is set only after it succeeds, so after a
        // failure TearDown finds an empty root and removes nothing.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // The front-ends' settings files land beside these links, never beside the build's modules.
        modules = root / "modules";
        tz::test::linkModules(TAZLE_MODULE_DIR, modules);
        fs::create_directories(root / "src");
        fs::create_directories(root / "dst");
        fs::create_directories(root / "bin");
        std::ofstream(root / "src" / "LETTER.TXT") << "dear";
        std::ofstream(root / "src" / "MEMO.TXT") << "note";
        for (const char* p : {"pkzip", "pkunzip", "lharc"})
            fs::create_symlink(tz::test::recorderProgram(), root / "bin" / p);
        log = root / "log.txt";
    }
    void TearDown() override {
        if (!root.empty())
            fs::remove_all(root);
    }

    TazleRun script(const std::string& text, std::vector<std::string> extra = {},
                    const std::vector<std::string>& as = {}) {
        std::ofstream(root / "script.txt") << text;
        std::vector<std::string> args = {
            "--headless",         "--script",   (root / "script.txt").string(), "--drive",
            "D=" + root.string(), "--settings", (root / "tazle.ini").string(),  "--modules",
            modules.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        if (extra.empty()) {
            args.push_back("D:\\SRC");
            args.push_back("D:\\DST");
        }
        return runTazle(args, root,
                        {"RECORDER_LOG=" + log.string(), "PATH=" + (root / "bin").string() + ":/usr/bin:/bin"}, as);
    }

    // One front-end run from tazle: the host's settings file (none when empty), the script, and
    // the one archiver start expected, its command line to the byte and the directory below the
    // root it runs in. A failure names the case.
    struct RunCase {
        std::string name;
        std::string settings;
        std::string script;
        std::string command;
        std::string cwd;
    };
    void checkRun(const RunCase& c) {
        SCOPED_TRACE(c.name + ": " + c.settings + c.script);
        // An old log would add its records to the count of one below. The settings file is not
        // removed: with empty settings, one that is already there stays in use.
        fs::remove(log);
        if (!c.settings.empty())
            std::ofstream(root / "tazle.ini") << c.settings;
        auto r = script(c.script);
        ASSERT_EQ(r.status, 0) << r.out;
        auto records = tz::test::readRecorderLog(log);
        ASSERT_EQ(records.size(), 1u) << r.out;
        // The command line is compared as one string, not as split arguments, so a trailing blank
        // such as the one after "D:\DST\tmp" has to match too.
        EXPECT_EQ(records[0].envValue("TAZLE_COMMAND_LINE"), c.command);
        EXPECT_EQ(fs::path(records[0].cwd), root / c.cwd);
    }

    fs::path root, log, modules;
};

TEST(TazleOptions, HelpListsEveryOptionAndBadInputGetsAClearMessage) {
    auto help = runTazle({"--help"}, fs::temp_directory_path());
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--drive", "--headless", "--script", "--settings", "--modules", "--help"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;

    // A failing status alone could have many causes; the message shows that the option itself was
    // refused.
    auto bad = runTazle({"--frobnicate"}, fs::temp_directory_path());
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.out.find("unknown option --frobnicate"), std::string::npos);

    // An empty script of its own: a device such as /dev/null is no script.
    tz::test::TempDir tmp;
    const fs::path& dir = tmp.path();
    std::ofstream(dir / "empty.txt").close();
    // Script and settings path are usable here, which leaves the missing directory as the one
    // thing to complain about.
    auto missing = runTazle({"--headless", "--script", (dir / "empty.txt").string(), "--settings",
                             (dir / "tazle.ini").string(), "/no/such/dir"},
                            dir);
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.out.find("no such directory: /no/such/dir"), std::string::npos) << missing.out;

    auto noScript = runTazle({"--headless"}, fs::temp_directory_path());
    EXPECT_NE(noScript.status, 0);
    EXPECT_NE(noScript.out.find("--headless needs --script"), std::string::npos);
}

TEST_F(TazleTest, ABadScriptLineNamesItsLineAndFails) {
    // Both lines are well formed, and the second fails only because no such control exists. The
    // unknown word "jump" below ends with status 2, the status that unreadable files get as well.
    auto r = script("key F5\nclick 9999\n");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("line 2: no control 9999 in the active window"), std::string::npos) << r.out;
    auto p = script("jump 3\n");
    EXPECT_EQ(p.status, 2);
    EXPECT_NE(p.out.find("line 1: unknown command \"jump\""), std::string::npos) << p.out;
}

TEST_F(TazleTest, TheHostShowsBothPanelsAsDosPaths) {
    auto r = script("expect \"D:\\SRC\"\nexpect \"D:\\DST\"\nexpect \"LETTER.TXT\"\nexpect \"MEMO.TXT\"\nscreen\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("PKZip"), std::string::npos) << r.out;
}

// Button 1360 starts entry 0 of the row on show, 1361 entry 1, and so on. Enter accepts the dialog
// as it stands, and the wait comes last so that the archiver's record is there when the test reads
// the log.
const char kPkzipFromTheRow[] = "pick 301 \"MEMO\"\nclick 1360\nexpect \"Setup PKZip\"\nkey Enter\nwait\n";

TEST_F(TazleTest, AFrontEndStartedFromTheButtonRowGetsBothPathsAndRunsInTheSource) {
    checkRun({"ButtonRow", "", kPkzipFromTheRow, "pkzip -a -k D:\\DST\\tmp ", "src"});
    // Its settings file, made at its first start, lies beside its module in the test's directory.
    EXPECT_EQ(fs::file_size(modules / "tzlpkz.cfg"), 12u);
}

TEST_F(TazleTest, AFrontEndReadsTheSettingsFileBesideItsModuleInTheModuleDirectory) {
    // Paths and subdirectories on, the rest as the defaults.
    const unsigned char settings[] = {1, 0, 1, 0, 0x64, 0, 0x78, 0, 0x6E, 0, 0, 0};
    std::ofstream(modules / "tzlpkz.cfg", std::ios::binary)
        .write(reinterpret_cast<const char*>(settings), sizeof settings);
    checkRun({"SettingsBesideTheModule", "", kPkzipFromTheRow, "pkzip -p -r -a -k D:\\DST\\tmp ", "src"});
}

TEST_F(TazleTest, EscInAFrontEndsDialogStartsNothing) {
    auto r = script("click 1360\nexpect \"Setup PKZip\"\nkey Esc\nwait\nexpect \"Tazle\"\n");
    EXPECT_EQ(r.status, 0) << r.out;
    // The tree is new and no earlier run has written the log, so any record would come from this
    // dialog.
    EXPECT_TRUE(tz::test::readRecorderLog(log).empty());
}

TEST_F(TazleTest, ADirectoryIsEnteredAndLeftWithEnter) {
    fs::create_directories(root / "src" / "SUB");
    std::ofstream(root / "src" / "SUB" / "INNER.DAT") << "x";
    // The caret starts on "..": Down goes to SUB; inside, Down goes to INNER.DAT, where Enter stays,
    // and Enter on ".." goes back up.
    auto r = script(
        "focus 301\nkey Down\nkey Enter\nexpect \"D:\\SRC\\SUB\"\nkey Down\nkey Enter\nexpect \"INNER.DAT\"\n"
        "key Home\nkey Enter\nexpect \"LETTER.TXT\"\nkey Down\nkey Enter\nkey Enter\nexpect \"LETTER.TXT\"\n");
    EXPECT_EQ(r.status, 0) << r.out;
}

// A directory tazle may not read says so on the status line, and ".." still leads out of it. Tests
// run as root, who reads every directory: tazle runs without root's capabilities then, through
// setpriv.
TEST_F(TazleTest, AnUnreadableDirectorySaysWhyAndDotDotLeadsOut) {
    std::vector<std::string> as;
    if (::geteuid() == 0) {
        // Root without its capabilities: the locked directory is locked for it too, while the
        // build (wherever it lies, whatever its modes) stays its own.
        if (::access("/usr/bin/setpriv", X_OK) != 0)
            GTEST_SKIP() << "setpriv is not installed";
        as = {"/usr/bin/setpriv", "--inh-caps=-all", "--bounding-set=-all", "--"};
    }
    fs::create_directories(root / "src" / "LOCKED");
    std::ofstream(root / "src" / "LOCKED" / "SECRET.TXT") << "s";
    fs::permissions(root / "src" / "LOCKED", fs::perms::none);
    auto r = script(
        "expect \"cannot read D:\\\\SRC\\\\LOCKED: Permission denied\"\nscreen\nfocus 301\nkey Enter\n"
        "expect \"LETTER.TXT\"\nscreen\n",
        {"D:\\SRC\\LOCKED", "D:\\DST"}, as);
    fs::permissions(root / "src" / "LOCKED", fs::perms::owner_all);
    EXPECT_EQ(r.status, 0) << r.out;
    // Out of it, the status line no longer names it.
    const std::size_t second = r.out.rfind("LETTER.TXT");
    ASSERT_NE(second, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("cannot read", r.out.rfind("Tazle", second)), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("SECRET"), std::string::npos) << r.out;
}

// What a person may name where a file belongs: each ends at once with its reason and a failing
// status, and nothing is written over it.
TEST_F(TazleTest, AScriptOrSettingsThatIsNoPlainFileIsRefusedWithItsReason) {
    fs::create_directories(root / "dir");
    ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);
    std::ofstream(root / "script.txt") << "screen\n";
    const std::string script = (root / "script.txt").string();
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--script", (root / "dir").string()}, "cannot read the script "},
        {{"--script", (root / "fifo").string()}, "cannot read the script "},
        {{"--settings", "/dev/zero", "--script", script},
         "cannot read the settings /dev/zero: it is not a regular file"},
        {{"--settings", (root / "fifo").string(), "--script", script}, "it is not a regular file"},
        {{"--settings", (root / "dir").string(), "--script", script}, "it is a directory"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--headless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(root.string());
        auto r = runTazle(args, root);
        EXPECT_EQ(r.status, 2) << c.args[1] << ": " << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args[1] << ": " << r.out;
        EXPECT_EQ(r.out.find("--- screen"), std::string::npos) << "nothing is run: " << r.out;
    }
    auto r = runTazle({"--headless", "--script", (root / "dir").string(), root.string()}, root);
    EXPECT_NE(r.out.find("it is a directory"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::is_directory(root / "dir"));
    EXPECT_TRUE(fs::is_fifo(root / "fifo"));
}

// A line tazle cannot read neither stops it nor costs a single entry: it is named with its line
// at the start, and a hot key save writes it back as it stands, with every other line.
TEST_F(TazleTest, ABadSettingsLineIsReportedAndKeptWithEveryEntryAcrossAHotKeySave) {
    const std::string lines[] = {
        "# my own hot keys",
        "rows 2",
        "entry 0 0 1 116 0 \"PKZip\" TZLPKZ   # F5",
        "entry 0 1 0 0 0 \"PKUnZip\" TZLPKUZ",
        "hotkeys everywhere please",
        "entry 1 3 1 118 4 \"Record\" lharc from-hotkey",
        "entry 1 4 1 999 0 \"Bad key\" lharc",
    };
    {
        std::ofstream out(root / "tazle.ini");
        for (const auto& line : lines) out << line << "\n";
    }
    auto r = script(
        "expect \"tazle.ini line 5\"\n"
        "click 1381\nclick 1361\nexpect \"Program Hot Keys\"\npress ctrl\nkey F6\nrelease ctrl\n"
        "expect \"Ctl F6\"\nclick 1\nexpect \"Ctl F6\"\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("tazle.ini: line 5: unknown line \"hotkeys\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("tazle.ini: line 7: "), std::string::npos) << r.out;

    std::ifstream in(root / "tazle.ini");
    std::vector<std::string> saved;
    for (std::string line; std::getline(in, line);) saved.push_back(line);
    ASSERT_EQ(saved.size(), std::size(lines)) << "one line for one line";
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (i != 3) {
            EXPECT_EQ(saved[i], lines[i]) << "line " << i + 1 << " as it stood";
        }
    }
    EXPECT_EQ(saved[3], "entry 0 1 1 117 4 \"PKUnZip\" TZLPKUZ") << "the entry programmed, in its place";

    std::string error;
    auto again = tz::host::loadSettings(root / "tazle.ini", &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->rows[0][0].key, 116);
    EXPECT_EQ(again->rows[1][3].command, "lharc from-hotkey");
    ASSERT_EQ(again->problems.size(), 2u);
    EXPECT_EQ(again->problems[0].line, 5);
    EXPECT_EQ(again->problems[1].line, 7);
}

TEST(HostSettings, TheFileFormatRoundTrips) {
    auto s = tz::host::HostSettings::defaults();
    // The label holds quotes of its own, which format() has to write so that parse() does not take
    // the first of them for the label's end.
    s.rows[1][3] = {true, 116, 4, "Zip \"it\"", "TZLPKZ"};
    auto again = tz::host::HostSettings::parse(s.format());
    EXPECT_TRUE(again.problems.empty());
    EXPECT_EQ(again.rows.size(), s.rows.size());
    EXPECT_EQ(again.rows[1][3].label, "Zip \"it\"");
    EXPECT_EQ(again.rows[1][3].key, 116);
    EXPECT_EQ(again.rows[1][3].flags, 4);
    EXPECT_TRUE(again.rows[1][3].inUse);
    EXPECT_EQ(again.rows[0][0].command, "TZLPKZ");
    auto bad = tz::host::HostSettings::parse("entry 0 12 1 65 0 \"x\" Y\n");
    ASSERT_EQ(bad.problems.size(), 1u);
    EXPECT_EQ(bad.problems[0].text(), "line 1: an entry is ROW ENTRY INUSE KEY FLAGS \"LABEL\" COMMAND");
    bad = tz::host::HostSettings::parse("rows 101\n");
    ASSERT_EQ(bad.problems.size(), 1u);
    EXPECT_EQ(bad.problems[0].text(), "line 1: rows must be 1 to 100");
}

}  // namespace

namespace {

TEST_F(TazleTest, AProgrammedKeyReleasedAnywhereStartsItsEntryEvenInAFrontEndsDialog) {
    std::ofstream(root / "tazle.ini") << "rows 2\n"
                                         "entry 0 0 0 0 0 \"PKZip\" TZLPKZ\n"
                                         "entry 1 5 1 118 4 \"Record\" lharc from-hotkey\n";  // ctrl+F7
    auto r = script("click 1360\nexpect \"Setup PKZip\"\nkey ctrl+F7\nwait\nexpect \"Setup PKZip\"\nkey Esc\nwait\n");
    ASSERT_EQ(r.status, 0) << r.out;
    auto records = tz::test::readRecorderLog(log);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].args(), (std::vector<std::string>{"from-hotkey"}));
    EXPECT_EQ(fs::path(records[0].cwd), root / "src");
}

TEST_F(TazleTest, AProgramThatCannotStartIsReportedWithItsPasswordAsAsterisks) {
    std::ofstream(root / "tazle.ini") << "rows 1\n"
                                         "entry 0 4 0 0 0 \"Missing\" nosuch -a -sSECRET7 D:\\DST\\X\n";
    auto r = script(
        "click 1364\nexpect \"Could not start nosuch -a -s******* D:\\\\DST\\\\X (error 2)\"\nscreen\n"
        "key Enter\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("--- screen"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("SECRET7"), std::string::npos) << r.out;
}

TEST_F(TazleTest, AHotKeyProgrammedThroughTheDialogWorksAfterARestart) {
    auto first = script(
        "click 1381\nclick 1361\nexpect \"Program Hot Keys\"\npress ctrl\nkey F6\nrelease ctrl\n"
        "expect \"Ctl F6\"\nclick 1\nexpect \"Ctl F6\"\n");
    ASSERT_EQ(first.status, 0) << first.out;
    std::string error;
    auto saved = tz::host::loadSettings(root / "tazle.ini", &error);
    ASSERT_TRUE(saved) << error;
    EXPECT_TRUE(saved->rows[0][1].inUse);
    EXPECT_EQ(saved->rows[0][1].key, 117);
    EXPECT_EQ(saved->rows[0][1].flags, 4);

    auto second = script("key ctrl+F6\nexpect \"Setup PKUnZip\"\nkey Esc\n");
    EXPECT_EQ(second.status, 0) << second.out;
}

// A settings file that the user keeps as a link to a file elsewhere stays a link across a save.
TEST_F(TazleTest, ASettingsFileKeptAsALinkStaysALinkAndItsFileGetsTheSave) {
    fs::create_directories(root / "dotfiles");
    const fs::path real = root / "dotfiles" / "tazle.ini";
    std::ofstream(real) << "# mine\nrows 4\n";
    fs::create_symlink("dotfiles/tazle.ini", root / "tazle.ini");
    auto r = script(
        "click 1381\nclick 1361\nexpect \"Program Hot Keys\"\npress ctrl\nkey F6\nrelease ctrl\n"
        "expect \"Ctl F6\"\nclick 1\nexpect \"Ctl F6\"\n");
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_TRUE(fs::is_symlink(fs::symlink_status(root / "tazle.ini")));
    EXPECT_EQ(fs::read_symlink(root / "tazle.ini"), "dotfiles/tazle.ini");
    std::string error;
    auto saved = tz::host::loadSettings(real, &error);
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(saved->rows[0][1].key, 117);
    std::ifstream in(real);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "# mine");
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "dotfiles"), fs::directory_iterator()), 1)
        << "no temporary file left";
}

}  // namespace

namespace {

TEST_F(TazleTest, AFrontEndOnADirectoryWithABlankMakesACommandWhoseArgumentsAllResolve) {
    fs::create_directories(root / "My Files");
    std::ofstream(root / "My Files" / "Big Archive.zip") << "PK";
    auto r = script("pick 301 \"BIGARC\"\nclick 1361\nexpect \"Setup PKUnZip\"\nkey Enter\nwait\n",
                    {"D:\\MYFILE~1", "D:\\DST"});
    ASSERT_EQ(r.status, 0) << r.out;
    auto records = tz::test::readRecorderLog(log);
    ASSERT_EQ(records.size(), 1u) << r.out;
    auto args = records[0].args();
    ASSERT_EQ(args.size(), 2u);
    for (const auto& a : args) EXPECT_EQ(a.find(' '), std::string::npos) << a;
    auto drives = tz::dos::DriveTable::fromEnvironment(*records[0].envValue("TAZLE_DRIVES"));
    ASSERT_TRUE(drives);
    EXPECT_EQ(tz::dos::resolve(*drives, args[0]), root / "My Files" / "Big Archive.zip") << args[0];
    EXPECT_EQ(tz::dos::resolve(*drives, args[1]), root / "dst") << args[1];
    EXPECT_EQ(fs::path(records[0].cwd), root / "My Files");
}

}  // namespace

namespace {

// With the real archiver stand-ins (tazle's own directory on PATH, no recorder in front of it).
TEST_F(TazleTest, ARoundTripMakesAnArchiveOfTheMarkedFilesAndExtractsItElsewhere) {
    fs::create_directories(root / "out");
    std::ofstream(root / "script.txt")
        << "pick 301 \"LETTER\"\npick 301 \"MEMO\"\n"
           "click 1360\nset 140 \"PAIR\"\nkey Enter\nwait\n"
           "click 1385\nexpect \"PAIR.ZIP\"\n"
           "pick 311 \"..\"\nkey Enter\npick 311 \"OUT\"\nkey Enter\nexpect \"D:\\out\"\n"
           "pick 301 \"PAIR.ZIP\"\nclick 1361\nexpect \"Setup PKUnZip\"\nkey Enter\nwait\n";
    auto r =
        runTazle({"--headless", "--script", (root / "script.txt").string(), "--drive", "D=" + root.string(),
                  "--settings", (root / "tazle.ini").string(), "--modules", modules.string(), "D:\\SRC", "D:\\DST"},
                 root, {"PATH=/usr/bin:/bin"});
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_TRUE(fs::exists(root / "dst" / "PAIR.ZIP")) << r.out;
    for (const char* name : {"LETTER.TXT", "MEMO.TXT"}) {
        std::ifstream original(root / "src" / name), copy(root / "out" / name);
        ASSERT_TRUE(copy) << name;
        std::string a((std::istreambuf_iterator<char>(original)), {}), b((std::istreambuf_iterator<char>(copy)), {});
        EXPECT_EQ(a, b) << name;
    }
}

}  // namespace

namespace {

// The host as a person at a terminal of any size uses it.
class HostScreenTest : public TazleTest {
protected:
    TazleRun run(const std::string& text) { return script(text); }
    // The screens a script printed, each as its rows.
    static std::vector<std::vector<std::string>> screens(const std::string& out) {
        // Rows count only between "--- screen" and "---", so messages printed around a screen are
        // left out. Screens come in the order they were printed, which lets a test address them by
        // index.
        std::vector<std::vector<std::string>> all;
        std::istringstream in(out);
        bool inside = false;
        for (std::string line; std::getline(in, line);) {
            if (line == "--- screen") {
                all.emplace_back();
                inside = true;
            } else if (line == "---") {
                inside = false;
            } else if (inside) {
                all.back().push_back(line);
            }
        }
        return all;
    }
    // Gives the first row that holds the text, or -1. The result has to be checked before it is
    // used as an index, since -1 cast to size_t is far out of range.
    static int rowWith(const std::vector<std::string>& rows, const std::string& text) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].find(text) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    }
};

TEST_F(HostScreenTest, ThePanelsAndButtonsCoverTheWholeScreenAtEverySize) {
    auto r = run("screen\nresize 120 40\nscreen\nresize 80 24\nscreen\nresize 30 8\nscreen\n");
    ASSERT_EQ(r.status, 0) << r.out;
    auto all = screens(r.out);
    ASSERT_EQ(all.size(), 4u) << r.out;
    struct {
        std::size_t screen;
        int width, height;
    } cases[] = {{0, 80, 32}, {1, 120, 40}, {2, 80, 24}};
    for (const auto& c : cases) {
        const auto& rows = all[c.screen];
        ASSERT_EQ(static_cast<int>(rows.size()), c.height) << c.width;
        EXPECT_EQ(static_cast<int>(rows[0].size()), c.width) << c.width;
        EXPECT_EQ(rows.back().substr(0, 1), "+") << c.width;
        EXPECT_EQ(rows.back().substr(static_cast<std::size_t>(c.width - 1)), "+") << c.width;
        // Quit at the right edge, the destination panel from the middle, the buttons at the bottom.
        const int quit = rowWith(rows, "[  Quit  ]");
        ASSERT_GE(quit, 0) << c.width;
        EXPECT_EQ(rows[static_cast<std::size_t>(quit)].find("[  Quit  ]"), static_cast<std::size_t>(c.width - 11))
            << c.width;
        EXPECT_EQ(quit, c.height - 6) << c.width;
        EXPECT_EQ(rows[1].find("D:\\DST"), static_cast<std::size_t>(1 + (c.width - 2) / 2 + 1)) << c.width;
        const int buttons = rowWith(rows, "PKZip");
        EXPECT_EQ(buttons, c.height - 5) << c.width;
        EXPECT_EQ(rows[static_cast<std::size_t>(buttons)].substr(static_cast<std::size_t>(c.width - 2), 1), "]")
            << c.width;
    }
    // Smaller than the host can lay out in: it keeps its smallest size, and the screen grows past it.
    const auto& tiny = all[3];
    EXPECT_EQ(static_cast<int>(tiny.size()), 12);
    EXPECT_EQ(static_cast<int>(tiny[0].size()), 62);
}

TEST_F(HostScreenTest, TheStatusLineNamesTheFileUnderTheCaretByItsRealName) {
    std::ofstream(root / "src" / "file number 001.txt") << "1";
    std::ofstream(root / "src" / "file number 002.txt") << "2";
    // The items come in the host's order: LETTER.TXT, MEMO.TXT, then the two aliased names.
    auto r = run(
        "focus 301\nscreen\nkey Down\nscreen\nkey Down\nkey Down\nscreen\nkey Down\nscreen\nresize 120 32\nscreen\n");
    ASSERT_EQ(r.status, 0) << r.out;
    auto all = screens(r.out);
    ASSERT_EQ(all.size(), 5u) << r.out;
    const int status = rowWith(all[1], "Row 1 of");
    ASSERT_GE(status, 0) << r.out;
    auto statusOf = [&](std::size_t screen) { return all[screen][static_cast<std::size_t>(status)]; };
    // The caret starts on "..", which names nothing.
    EXPECT_EQ(statusOf(0).substr(0, 20), "|Row 1 of 4         ") << r.out;
    EXPECT_NE(statusOf(1).find("Row 1 of 4   LETTER.TXT"), std::string::npos) << r.out;
    EXPECT_NE(statusOf(2).find("Row 1 of 4   file number 001.txt"), std::string::npos) << r.out;
    EXPECT_NE(statusOf(3).find("Row 1 of 4   file number 002.txt"), std::string::npos) << r.out;
    // At 80 columns the real name has no room in the panel; at 120 it has a column of its own.
    EXPECT_EQ(rowWith(all[2], "file number 001.txt"), status) << r.out;
    const auto& wide = all[4];
    const int alias = rowWith(wide, "FILENU~1.TXT");
    ASSERT_GE(alias, 0) << r.out;
    EXPECT_EQ(wide[static_cast<std::size_t>(alias)].find("file number 001.txt"), std::size_t{1 + 1 + 37}) << r.out;
    // The columns line up whatever the name's length.
    const int letter = rowWith(wide, "LETTER.TXT");
    EXPECT_EQ(wide[static_cast<std::size_t>(letter)].find("4  "), wide[static_cast<std::size_t>(alias)].find("1  "))
        << r.out;
}

TEST_F(HostScreenTest, EnterPressesAFocusedButtonAndADoubleClickEntersADirectory) {
    fs::create_directories(root / "src" / "SUB");
    std::ofstream(root / "src" / "SUB" / "INNER.DAT") << "x";
    auto r =
        run("focus 1361\nkey Enter\nexpect \"Setup PKUnZip\"\nkey Esc\n"
            "dblpick 301 \"SUB\"\nexpect \"D:\\SRC\\SUB\"\nexpect \"INNER.DAT\"\nscreen\n"
            "dblpick 301 \"..\"\nexpect \"LETTER.TXT\"\n");
    ASSERT_EQ(r.status, 0) << r.out;
    // The double click marked nothing: the first click's mark on SUB went with the old list.
    auto all = screens(r.out);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(rowWith(all[0], "*"), -1) << r.out;
}

TEST_F(HostScreenTest, EveryDialogShowsItsLabelsWholeAndItsGroupFramesClosed) {
    struct {
        int button;
        const char* caption;
        std::vector<const char*> labels;
    } cases[] = {
        {1360,
         "Setup PKZip",
         {"Exclusion Masks", "Inclusion Masks", "Store Path Names", "Recurse SubDirs", "Keep Same Date"}},
        {1361, "Setup PKUnZip", {"[ ] Create Directories", "[ ] Overwrite Existing", "Unscramble"}},
        {1362, "Setup LHarc", {"[ ] Recurse SubDirs", "[ ] Self Extracting", "Move New"}},
        {1363, "Setup UnLHarc", {"[ ] Create Directories", "Archive Name"}},
    };
    for (const auto& c : cases) {
        auto r = run("click " + std::to_string(c.button) + "\nexpect \"" + c.caption + "\"\nscreen\nkey Esc\n");
        ASSERT_EQ(r.status, 0) << c.caption << "\n" << r.out;
        auto all = screens(r.out);
        ASSERT_EQ(all.size(), 1u);
        const auto& rows = all[0];
        for (const char* label : c.labels)
            EXPECT_GE(rowWith(rows, label), 0) << c.caption << ": " << label << "\n" << r.out;
        // Every group box's bottom frame is one unbroken line: no list box runs over it.
        for (std::size_t top = 0; top < rows.size(); ++top)
            for (std::size_t at = rows[top].find("+"); at != std::string::npos; at = rows[top].find("+", at + 1)) {
                if (at + 1 >= rows[top].size() || !std::isalpha(static_cast<unsigned char>(rows[top][at + 1])))
                    continue;  // a group box's title follows its corner
                std::size_t bottom = top + 1;
                while (bottom < rows.size() && rows[bottom][at] == '|') ++bottom;
                ASSERT_LT(bottom, rows.size()) << c.caption;
                const std::size_t end = rows[bottom].find('+', at + 1);
                ASSERT_NE(end, std::string::npos) << c.caption << " row " << bottom << "\n" << r.out;
                EXPECT_EQ(rows[bottom].substr(at + 1, end - at - 1).find_first_not_of('-'), std::string::npos)
                    << c.caption << " row " << bottom << "\n"
                    << r.out;
            }
    }
}

// The parameter is the command exactly as a person might write it in the settings file.
class HostFrontEndNamed : public TazleTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HostFrontEndNamed, AFrontEndNamedByAPathOrInAnyCaseGetsTheHostsNumbersAndBothPaths) {
    // All spellings must give the same dialog and the same command line. An entry whose command
    // was taken for an ordinary program would not open "Setup LHarc", and the expect would not
    // find it.
    checkRun({GetParam(), std::string("rows 1\nentry 0 0 0 0 0 \"LHarc\" ") + GetParam() + "\n",
              "click 1360\nexpect \"Setup LHarc\"\nkey Enter\nwait\n", "lharc a D:\\DST\\tmp ", "src"});
}

// The spellings differ in case, in the directory before the name and in whether ".EXE" is there,
// so neither the directory nor the extension may decide which front-end is meant.
INSTANTIATE_TEST_SUITE_P(Commands, HostFrontEndNamed,
                         ::testing::Values("M:\\TZLLHA.EXE", "M:\\tzllha", "/opt/tazle/TzlLha.Exe", "tzllha.exe"));

}  // namespace
